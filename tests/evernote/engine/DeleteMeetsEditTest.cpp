// A note deleted on one device while the other edits or moves it (or moved on
// one while edited on the other), in both orders: afterwards both devices and
// the service hold what the later of the two left, once, and no run is
// refused anything or ends with an error.
//
// Device B acts first in sync order: it makes its change and syncs. Device A
// makes its own change either before B's (and syncs only after B) or after
// B's sync; then A syncs, and both sync again until nothing moves.
//
// A step that fails changes nothing on either side in that run: a note
// deleted here whose later copy there cannot come down stays deleted here
// and live there, and comes down at the next run. A note moved and then
// deleted on B never comes back on A by the move.
#include "TwoStores.h"

#include "sync/SyncErrorList.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

namespace {

enum class Act { Edit, Move, Delete };

struct Case {
    Act onB;         // synced first
    Act onA;         // synced after B's sync
    bool aIsLater;   // A's change made after B's (else before it)
};

const char* word(Act a)
{
    switch (a) {
    case Act::Edit: return "Edited";
    case Act::Move: return "Moved";
    case Act::Delete: return "Deleted";
    }
    return "";
}

std::string caseName(const Case& c)
{
    const std::string b = std::string(word(c.onB)) + "OnB";
    const std::string a = std::string(word(c.onA)) + "OnA";
    return c.aIsLater ? b + "Then" + a : a + "Then" + b;
}

class DeleteMeetsEdit : public TwoStores {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const int work = makeFolder("Work");
        ASSERT_GT(work, 0);
        ASSERT_GT(makeFolder("Home"), 0);
        ASSERT_GT(makeNote(work, "Alpha", "one"), 0);
        SYNC_OK(A);
        advance(60);
        SYNC_OK(B);
        advance(60);
        use(B);
        ASSERT_GT(note("Alpha"), 0);
        ASSERT_GT(folder("Home"), 0);
    }

    // The change on the open device, made at the pinned clock.
    void act(Act a, Device d)
    {
        use(d);
        const int idx = note("Alpha");
        ASSERT_GT(idx, 0);
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(n);
        switch (a) {
        case Act::Edit:
            ASSERT_NO_FATAL_FAILURE(edit(idx, d == A ? "edited on A" : "edited on B"));
            break;
        case Act::Move:
            n->setFolderidx(folder("Home"));
            n->setRegdate(Clock::now());
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
            break;
        case Act::Delete:
            ASSERT_TRUE(gDBAccess->deleteNoteByData(&*n));
            break;
        }
    }

    // The open device holds the expected note (or none).
    void expectDevice(Device d, bool gone, const QString& text, const QString& folderTitle)
    {
        use(d);
        const char* who = d == A ? "device A" : "device B";
        if (gone) {
            EXPECT_EQ(note("Alpha"), -1) << who;
            EXPECT_EQ(noteCount(), 0) << who;
            return;
        }
        EXPECT_EQ(noteCount(), 1) << who;
        const int idx = note("Alpha");
        ASSERT_GT(idx, 0) << who;
        EXPECT_EQ(this->text(idx), text) << who;
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->folderidx(), folder(folderTitle)) << who << " holds it outside " << folderTitle.toStdString();
    }
};

class DeleteMeetsEditTest : public DeleteMeetsEdit, public ::testing::WithParamInterface<Case> {};

TEST_P(DeleteMeetsEditTest, TheLaterChangeHoldsOnBothDevicesAndTheService)
{
    const Case c = GetParam();
    const double early = Clock::now() + 300;
    const double late = early + 300;
    if (c.aIsLater) {
        Clock::setFixed(early);
        ASSERT_NO_FATAL_FAILURE(act(c.onB, B));
        Clock::setFixed(early + 10);
        SYNC_OK(B);
        Clock::setFixed(late);
        ASSERT_NO_FATAL_FAILURE(act(c.onA, A));
    } else {
        Clock::setFixed(early);
        ASSERT_NO_FATAL_FAILURE(act(c.onA, A));
        Clock::setFixed(late);
        ASSERT_NO_FATAL_FAILURE(act(c.onB, B));
        Clock::setFixed(late + 10);
        SYNC_OK(B);
    }
    Clock::setFixed(late + 20);
    // Every run ends without an error: nothing is refused.
    SYNC_OK(A);
    for (Device d : {B, A, B, A}) {
        advance(60);
        SYNC_OK(d);
    }

    const Act winner = c.aIsLater ? c.onA : c.onB;
    const bool gone = winner == Act::Delete;
    const QString text = winner == Act::Edit ? (c.aIsLater ? "edited on A" : "edited on B") : "one";
    const QString folderTitle = winner == Act::Move ? "Home" : "Work";
    ASSERT_NO_FATAL_FAILURE(expectDevice(A, gone, text, folderTitle));
    ASSERT_NO_FATAL_FAILURE(expectDevice(B, gone, text, folderTitle));

    // The service: one copy, active unless the deletion won.
    int active = 0;
    std::optional<edam::Note> live;
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        for (const auto& [guid, n] : service.account().notes())
            if (n.title == "Alpha" && n.active) {
                ++active;
                live = service.account().note(guid, true, false, false, false);
            }
    }
    if (gone) {
        EXPECT_EQ(active, 0);
        return;
    }
    ASSERT_EQ(active, 1);
    EXPECT_EQ(bodyOf(*live), text);
    const std::optional<edam::Notebook> notebook = serviceNotebook("[Quilo] " + folderTitle.toStdString());
    ASSERT_TRUE(notebook) << notebookNames();
    EXPECT_EQ(live->notebookGuid, notebook->guid);
    EXPECT_FALSE(live->__isset.deleted);
}

INSTANTIATE_TEST_SUITE_P(
    EitherOrder, DeleteMeetsEditTest,
    ::testing::Values(Case{Act::Delete, Act::Edit, true}, Case{Act::Delete, Act::Edit, false},
                      Case{Act::Delete, Act::Move, true}, Case{Act::Delete, Act::Move, false},
                      Case{Act::Edit, Act::Delete, true}, Case{Act::Edit, Act::Delete, false},
                      Case{Act::Move, Act::Delete, true}, Case{Act::Move, Act::Delete, false},
                      Case{Act::Edit, Act::Move, true}, Case{Act::Edit, Act::Move, false},
                      Case{Act::Move, Act::Edit, true}, Case{Act::Move, Act::Edit, false}),
    [](const auto& info) { return caseName(info.param); });

// The service refuses taking the note out of its trash: the run says so,
// naming the note, and the next run restores it.
TEST_F(DeleteMeetsEdit, ARefusedRestoreIsToldAndTriedAgain)
{
    ASSERT_NO_FATAL_FAILURE(act(Act::Delete, B));
    SYNC_OK(B);
    advance(60);
    ASSERT_NO_FATAL_FAILURE(act(Act::Edit, A));
    advance(10);
    FakeNoteService::FaultPlan refused;
    refused.code = 10;
    refused.parameter = "Note.deleted";
    service.injectFault("updateNote", 1, refused);
    ASSERT_NO_FATAL_FAILURE(sync(A));
    EXPECT_EQ(lastResult, 2);
    int entries = 0;
    for (const auto& list : engine->syncErrors) {
        const auto* errors = dynamic_cast<const EvernoteErrorList*>(list.get());
        ASSERT_TRUE(errors);
        for (const SyncError& e : errors->noteList.value_or(QList<SyncError>())) {
            ++entries;
            EXPECT_EQ(e.errorCode, 10);
            EXPECT_EQ(e.extraInfo, "Alpha");
        }
    }
    EXPECT_EQ(entries, 1);
    advance(60);
    SYNC_OK(A);
    advance(60);
    SYNC_OK(B);
    ASSERT_NO_FATAL_FAILURE(expectDevice(A, false, "edited on A", "Work"));
    ASSERT_NO_FATAL_FAILURE(expectDevice(B, false, "edited on A", "Work"));
}

// ---- A restore that fails ----------------------------------------------------

enum class Fault { Content, Picture };
enum class Order { DeletedHereThenEditedThere, EditedThereThenDeletedHere };

struct FailedCase {
    Fault fault;
    Order order;
};

std::string failedName(const FailedCase& c)
{
    const std::string fault = c.fault == Fault::Content ? "ContentFails" : "PictureFails";
    const std::string order =
        c.order == Order::DeletedHereThenEditedThere ? "DeletedHereThenEditedThere" : "EditedThereThenDeletedHere";
    return fault + order;
}

std::string jpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.toStdString();
}

class FailedRestoreTest : public DeleteMeetsEdit, public ::testing::WithParamInterface<FailedCase> {
protected:
    // Another program gives the service's copy a new line and a picture.
    void editThereWithPicture()
    {
        std::optional<edam::Note> n = serviceNote("Alpha");
        ASSERT_TRUE(n);
        edam::Resource r;
        r.data.__set_body(jpeg());
        r.__isset.data = true;
        r.__set_mime("image/jpeg");
        const std::string hash = QCryptographicHash::hash(QByteArray::fromStdString(r.data.body),
                                                          QCryptographicHash::Md5)
                                     .toHex()
                                     .toStdString();
        n->__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>two<div><en-media type=\"image/jpeg\" "
                         "hash=\""
                         + hash + "\"/></div></en-note>");
        n->__set_resources({r});
        n->__isset.updated = false;   // the service stamps the change
        std::lock_guard<std::mutex> lock(service.account().mutex());
        service.account().updateNote(*n);
    }
    // The service's copy: live (not in the trash) or not, and its text.
    std::pair<bool, QString> there()
    {
        const std::optional<edam::Note> n = serviceNote("Alpha");
        if (!n)
            return {false, QString()};
        return {n->active, bodyOf(*n)};
    }
    QStringList namedNotes()
    {
        QStringList out;
        for (const auto& list : engine->syncErrors)
            if (list->noteList)
                for (const SyncError& e : *list->noteList)
                    out << e.extraInfo;
        return out;
    }
};

TEST_P(FailedRestoreTest, NeitherSideChangesUntilTheNoteComesDown)
{
    const FailedCase c = GetParam();
    const bool restores = c.order == Order::DeletedHereThenEditedThere;
    if (restores) {
        ASSERT_NO_FATAL_FAILURE(act(Act::Delete, A));
        advance(60);
        ASSERT_NO_FATAL_FAILURE(editThereWithPicture());
    } else {
        ASSERT_NO_FATAL_FAILURE(editThereWithPicture());
        advance(60);
        ASSERT_NO_FATAL_FAILURE(act(Act::Delete, A));
    }
    advance(60);
    const std::optional<edam::Note> copy = serviceNote("Alpha", false);
    ASSERT_TRUE(copy);
    FakeNoteService::FaultPlan status;
    status.fault = FakeNoteService::Fault::HttpStatus;
    status.code = 500;
    service.failNoteCalls(c.fault == Fault::Content ? "getNote" : "getResourceByHash", copy->guid, status);

    ASSERT_NO_FATAL_FAILURE(sync(A));
    if (restores) {
        EXPECT_EQ(lastResult, 2) << "a note not synced fails the run";
        EXPECT_EQ(namedNotes(), QStringList{QStringLiteral("Alpha")});
        EXPECT_EQ(noteCount(), 0) << "not here yet";
        const auto [live, text] = there();
        EXPECT_TRUE(live) << "the later edit stays live there";
        EXPECT_TRUE(text.startsWith(QStringLiteral("two"))) << text.toStdString();
    } else {
        // The deletion is the later change: it needs nothing that fails.
        EXPECT_EQ(lastResult, 1);
        EXPECT_FALSE(there().first);
    }

    // The fault gone, the next runs bring the later side to both devices.
    service.clearNoteFaults();
    for (Device d : {A, B, A, B}) {
        advance(60);
        SYNC_OK(d);
    }
    for (Device d : {A, B}) {
        use(d);
        const char* who = d == A ? "device A" : "device B";
        if (!restores) {
            EXPECT_EQ(noteCount(), 0) << who;
            continue;
        }
        ASSERT_EQ(noteCount(), 1) << who;
        const int idx = note("Alpha");
        ASSERT_GT(idx, 0) << who;
        EXPECT_TRUE(text(idx).startsWith(QStringLiteral("two"))) << who << ": " << text(idx).toStdString();
        EXPECT_FALSE(gDBAccess->getNoteAttachImage(idx).isEmpty()) << who << " has the picture";
    }
    const auto [live, text] = there();
    EXPECT_EQ(serviceNoteCount("Alpha"), 1) << "one copy, live or in the trash";
    EXPECT_EQ(live, restores);
    if (restores)
        EXPECT_TRUE(text.startsWith(QStringLiteral("two"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedRestoreTest,
    ::testing::Values(FailedCase{Fault::Content, Order::DeletedHereThenEditedThere},
                      FailedCase{Fault::Content, Order::EditedThereThenDeletedHere},
                      FailedCase{Fault::Picture, Order::DeletedHereThenEditedThere},
                      FailedCase{Fault::Picture, Order::EditedThereThenDeletedHere}),
    [](const auto& info) { return failedName(info.param); });

// ---- Moved, then deleted, on the other device ------------------------------------

enum class Here { Deleted, Edited, Unchanged };

struct MovedCase {
    Here here;
    bool hereIsLater;   // A's change made after B's deletion (else before B's move)
};

std::string movedName(const MovedCase& c)
{
    const char* what = c.here == Here::Deleted ? "Deleted" : c.here == Here::Edited ? "Edited" : "Unchanged";
    if (c.here == Here::Unchanged)
        return "UnchangedHere";
    return std::string(what) + (c.hereIsLater ? "HereAfterMoveAndDeleteThere" : "HereBeforeMoveAndDeleteThere");
}

class MovedThenDeletedTest : public DeleteMeetsEdit, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedThenDeletedTest, TheLaterSideHoldsAndTheMoveBringsNothingBack)
{
    const MovedCase c = GetParam();
    auto actHere = [&] {
        if (c.here == Here::Deleted)
            act(Act::Delete, A);
        else if (c.here == Here::Edited)
            act(Act::Edit, A);
    };
    if (!c.hereIsLater) {
        ASSERT_NO_FATAL_FAILURE(actHere());
        advance(60);
    }
    ASSERT_NO_FATAL_FAILURE(act(Act::Move, B));
    advance(10);
    SYNC_OK(B);
    advance(60);
    ASSERT_NO_FATAL_FAILURE(act(Act::Delete, B));
    advance(10);
    SYNC_OK(B);
    advance(60);
    if (c.hereIsLater) {
        ASSERT_NO_FATAL_FAILURE(actHere());
        advance(60);
    }
    SYNC_OK(A);
    for (Device d : {B, A, B, A}) {
        advance(60);
        SYNC_OK(d);
    }

    const bool live = c.here == Here::Edited && c.hereIsLater;
    ASSERT_NO_FATAL_FAILURE(expectDevice(A, !live, "edited on A", "Work"));
    ASSERT_NO_FATAL_FAILURE(expectDevice(B, !live, "edited on A", "Work"));
    int active = 0;
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        for (const auto& [guid, n] : service.account().notes())
            active += n.title == "Alpha" && n.active ? 1 : 0;
    }
    EXPECT_EQ(active, live ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothOrders, MovedThenDeletedTest,
    ::testing::Values(MovedCase{Here::Deleted, false}, MovedCase{Here::Deleted, true}, MovedCase{Here::Unchanged, false},
                      MovedCase{Here::Edited, false}, MovedCase{Here::Edited, true}),
    [](const auto& info) { return movedName(info.param); });

} // namespace
