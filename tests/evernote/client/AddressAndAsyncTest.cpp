// Where calls go (https, or plain http on loopback only) and the listings
// that answer on the caller's thread.

#include "ClientFixture.h"
#include "Eventually.h"
#include "ReceiverGoneCheck.h"

#include "evernote/client/NoteServiceAsync.h"

#include "platform/evernotesession/EvernoteSession.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

struct AddressRow {
    const char* host;
    const char* userStore;
};

// A port or IPv6 brackets do not hinder the loopback check, and a scheme or closing slash already
// in the host is not doubled. The last row begins like a loopback address but is an ordinary name,
// so it must get https.
const AddressRow kAddresses[] = {
    {"www.evernote.com", "https://www.evernote.com/edam/user"},
    {"app.yinxiang.com", "https://app.yinxiang.com/edam/user"},
    {"127.0.0.1:8080", "http://127.0.0.1:8080/edam/user"},
    {"localhost:9", "http://localhost:9/edam/user"},
    {"[::1]:8080", "http://[::1]:8080/edam/user"},
    {"https://notes.example.com/", "https://notes.example.com/edam/user"},
    {"127.evil.example.com", "https://127.evil.example.com/edam/user"},
};

TEST(ServiceAddress, HttpsUnlessTheHostIsLoopback)
{
    for (const AddressRow& row : kAddresses)
        EXPECT_EQ(EvernoteSession::userStoreUrl(QString::fromUtf8(row.host)), QString::fromUtf8(row.userStore))
            << row.host;
    EXPECT_TRUE(isLoopbackHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(isLoopbackHost(QStringLiteral("::1")));
    // Host names do not depend on case, so the check must not either.
    EXPECT_TRUE(isLoopbackHost(QStringLiteral("LOCALHOST")));
    EXPECT_FALSE(isLoopbackHost(QStringLiteral("127.evil.example.com")));
    EXPECT_FALSE(isLoopbackHost(QStringLiteral("10.0.0.1")));
}

TEST_F(ClientFixture, AsynchronousListingsAnswerOnTheCallersThread)
{
    NoteServiceClient c = client();
    ASSERT_TRUE(c.createNotebook(notebookNamed("Home")).ok());
    QObject context;
    bool done = false;
    std::vector<edam::Notebook> notebooks;
    QThread* answeredOn = nullptr;
    // The callback writes to locals by reference, which works because the test waits for it below
    // before using them.
    listNotebooksAsync(c, &context, [&](const ServiceResult<std::vector<edam::Notebook>>& r) {
        done = true;
        notebooks = r.value;
        answeredOn = QThread::currentThread();
    });
    ASSERT_EVENTUALLY(done);
    EXPECT_EQ(answeredOn, QThread::currentThread());
    ASSERT_EQ(notebooks.size(), 1u);
    EXPECT_EQ(notebooks[0].name, "Home");

    bool failed = false;
    // A refused token has to come back through the same callback, as an error in the result.
    findNotesMetadataAsync(client("S=s1:U=1:E=9:H=forged"), {}, 0, 10, {}, &context,
                           [&](const ServiceResult<edam::NotesMetadataList>& r) { failed = r.error.refusesSignIn(); });
    ASSERT_EVENTUALLY(failed);
}

TEST_F(ClientFixture, NoListingAnswerReachesAContextDeletedWhileTheCallRuns)
{
    // The run with the context kept is the control: it shows that the answer does arrive when
    // nothing is deleted.
    for (const bool deleteContext : {false, true}) {
        SCOPED_TRACE(deleteContext ? "context deleted" : "context kept");
        // The call waits in its transfer until let go.
        auto gate = std::make_shared<QSemaphore>();
        // Shared pointers, copied into the abort test, keep the semaphores alive for as long as
        // the call may still use them.
        auto entered = std::make_shared<QSemaphore>();
        auto held = std::make_shared<std::atomic<bool>>(false);
        NoteServiceClient c = client();
        c.setAbortTest([gate, entered, held] {
            // The abort test may be asked more than once. Just the first time waits; a second
            // acquire would block for good, since the gate is released once.
            if (!held->exchange(true)) {
                entered->release();
                gate->acquire();
            }
            return false;
        });
        auto* context = new AnswerReceiver;
        auto answers = std::make_shared<std::atomic<int>>(0);
        listNotebooksAsync(c, context, [context, answers](const ServiceResult<std::vector<edam::Notebook>>&) {
            ++context->answers;   // freed memory, should the context be gone
            ++*answers;
        });
        // Waits until the call is really under way, so the delete below falls in the middle of it
        // and not before its start.
        ASSERT_TRUE(entered->tryAcquire(1, kEventuallyMs));
        if (deleteContext)
            delete context;
        // Comes after the delete, so the call can finish only when the context is already gone.
        gate->release();
        (void)QTest::qWaitFor([] { return Background::pending() == 0; }, kEventuallyMs);
        // Finished background work may still have left its answer in this thread's event queue;
        // these rounds deliver it before the count is read.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(answers->load(), deleteContext ? 0 : 1);
        if (!deleteContext)
            delete context;
    }
}

} // namespace
