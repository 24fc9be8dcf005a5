// A sync process killed while it applies the server's notes: the next run
// finishes the work with nothing lost and nothing twice, on the device and on
// the service.
#include "FakeNoteService.h"
#include "StoreTestSupport.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/StoreStartup.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <set>
#include <string>

namespace {

// The three cut runs in the test wait for 4, 5 and 3 getNote calls, 12 in all and half of these
// notes, so a child still has notes left to fetch when it is killed. Raising those counts or
// lowering this number risks a child that finishes first.
constexpr int kServiceNotes = 24;
constexpr int kLocalNotes = 4;

// SetUp fills the service and the local store, then each run is a separate child process working
// on that store, so a kill ends a real sync while the service lives on in the test process. The
// store is open here only during SetUp and inside localTitles, never while a child runs.
class SyncKillTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        token = service.issueToken();
        {
            // The running service shares the account, so it is touched only under its mutex.
            std::lock_guard<std::mutex> lock(service.account().mutex());
            edam::Notebook b;
            b.__set_name("[Quilo] Inbox");
            const std::string inbox = service.account().createNotebook(b).guid;
            for (int i = 0; i < kServiceNotes; ++i) {
                edam::Note n;
                n.__set_title("served " + std::to_string(i));
                n.__set_notebookGuid(inbox);
                n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>body " + std::to_string(i) +
                                "</en-note>");
                service.account().createNote(n);
            }
        }
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        // The totals checked at the end count every row of the note table, so it has to start
        // empty.
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")));
        Data_SyncUser user;
        user.setUsername(QStringLiteral("first"));
        user.setUseridx(1);
        user.setSyncsite(SyncSite::NoteService);
        ASSERT_TRUE(gDBAccess->insertSyncUser(user));
        ASSERT_TRUE(gDBAccess->syncEvernoteAllData(user));
        for (int i = 0; i < kLocalNotes; ++i) {
            Data_Note n;
            n.setTitle(QStringLiteral("local %1").arg(i));
            n.setSettitle(1);
            n.setRegdate(Clock::now());
            ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(n, n.title(), n.title()));
        }
        // Closed before the first child starts, since the child opens the same store from the home
        // folder.
        destroySharedStore();
    }

    // Starts the child; kills it once the service has seen `calls` more
    // getNote calls (with the call after them stalled when stall is set).
    void runAndKill(int calls, bool stall)
    {
        // The service's count carries on from one child to the next, so each wait is measured from
        // here.
        const int base = service.callCount("getNote");
        if (stall) {
            FakeNoteService::FaultPlan plan;
            plan.fault = FakeNoteService::Fault::Stall;
            plan.seconds = 4;
            service.injectFault("getNote", calls + 1, plan);
        }
        QProcess child;
        child.start(SYNC_KILL_CHILD, arguments());
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // With 3 calls and a stall, the loop waits for base + 4: the fourth call has arrived and
        // is held for four seconds, which leaves time to kill the child in mid-download. Without a
        // stall the kill lands wherever the child has got to since the last poll.
        while (service.callCount("getNote") < base + calls + (stall ? 1 : 0) && waited.elapsed() < 60000 &&
               child.state() == QProcess::Running)
            QThread::msleep(2);
        // A child that ended by itself was not interrupted, and the run would prove nothing.
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        child.kill();
        // The killed process must be gone before the next child opens the store.
        ASSERT_TRUE(child.waitForFinished());
    }

    void runToTheEnd()
    {
        QProcess child;
        child.start(SYNC_KILL_CHILD, arguments());
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }

    QStringList arguments() const
    {
        return {home->path(), service.host(), service.noteStoreUrl(), QString::fromStdString(token)};
    }

    // Titles of the local notes, each once; false when one is there twice.
    bool localTitles(std::multiset<std::string>* titles)
    {
        QString error;
        // False comes back only when the store can't be opened; a title held twice shows as a
        // count of 2 in the multiset.
        if (!createSharedStore(&error))
            return false;
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT title FROM note"));
        while (st.next())
            titles->insert(st.columnText(0).toStdString());
        destroySharedStore();
        return true;
    }

    FakeNoteService service;
    std::string token;
};

TEST_F(SyncKillTest, KilledWhileApplyingTheServerNotesLosesNothingAndDuplicatesNothing)
{
    // Killed while a note's download waits, then anywhere after some notes.
    ASSERT_NO_FATAL_FAILURE(runAndKill(3, true));
    ASSERT_NO_FATAL_FAILURE(runAndKill(5, false));
    ASSERT_NO_FATAL_FAILURE(runAndKill(2, true));
    ASSERT_NO_FATAL_FAILURE(runToTheEnd());

    std::multiset<std::string> local;
    ASSERT_TRUE(localTitles(&local));
    for (int i = 0; i < kServiceNotes; ++i)
        EXPECT_EQ(local.count("served " + std::to_string(i)), 1u) << i;
    for (int i = 0; i < kLocalNotes; ++i)
        EXPECT_EQ(local.count("local " + std::to_string(i)), 1u) << i;
    // The total, 24 + 4 = 28, also catches a note under a title the loops don't ask for.
    EXPECT_EQ(local.size(), size_t(kServiceNotes + kLocalNotes));

    std::multiset<std::string> served;
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        // The sync keeps a settings note of its own on the service, left out by its title's start.
        for (const auto& [guid, n] : service.account().notes())
            if (n.title.rfind("Settings", 0) != 0)
                served.insert(n.title);
    }
    for (int i = 0; i < kLocalNotes; ++i)
        EXPECT_EQ(served.count("local " + std::to_string(i)), 1u) << i;
    // A served note sent back up as a new one would make this 29.
    EXPECT_EQ(served.size(), size_t(kServiceNotes + kLocalNotes));
}

} // namespace
