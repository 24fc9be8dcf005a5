// Two devices syncing through one account of the fake service, both ways.
// Every case starts from the same place: device A made the folder "Work" with
// the note "Alpha" ("one") and synced, then device B synced and has them too.
#include "TwoStores.h"

#include "sync/SyncErrorList.h"
#include "evernote/engine/NotebookNames.h"

#include "model/EditingNote.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Declared ahead because Case holds a function taking the fixture by reference, while the fixture
// in turn takes Case as its parameter type.
class TwoStoresTest;
// One row of the table below: the scenario and the name it is reported under. The scenarios are
// lambdas and not members of the fixture, so whatever they use of it has to be public.
struct Case {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
    // just letters, digits and underscores.
    const char* name;
    std::function<void(TwoStoresTest&)> run;
};

// Adds the common starting point to the two-device base. When a scenario begins, both devices hold
// "Work" and "Alpha", nobody has edited since, and B, the last to sync, has its store open.
class TwoStoresTest : public TwoStores, public ::testing::WithParamInterface<Case> {
public:
    // Builds the starting point through real runs. The order matters: A has to upload before B
    // syncs, or B would find nothing to take in.
    void SetUp() override
    {
        TwoStores::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone, so without
        // this check the code below would go on with a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        const int work = makeFolder("Work");
        ASSERT_GT(work, 0);
        ASSERT_GT(makeNote(work, "Alpha", "one"), 0);
        SYNC_OK(A);
        advance(60);
        // Read after the clock has moved 60 s past A's run and before B's starts. The clock is
        // pinned, so this is exactly the time at which B downloads "Alpha".
        tB0 = Clock::now();
        SYNC_OK(B);
        advance(60);
    }
    // The service's id of "Alpha", or an empty string when the account has no such note. The
    // content is not asked for, since the id alone is wanted.
    std::string alphaGuid()
    {
        auto n = serviceNote("Alpha", false);
        return n ? n->guid : std::string();
    }
    // The service's id of the notebook behind "Work", or an empty string. It looks for the name
    // with its mark, so it finds nothing once a scenario has renamed the notebook; such scenarios
    // fetch the id first and keep it.
    std::string workGuid()
    {
        auto b = serviceNotebook("[Quilo] Work");
        return b ? b->guid : std::string();
    }
    // The pinned time of B's first run, in seconds. The conflict scenarios count their edit times
    // from here.
    double tB0 = 0;
};

// The single test body, run once for each row of kCases with a fresh fixture. A fatal assertion in
// a scenario returns from the lambda only, which still ends the test because nothing follows the
// call.
TEST_P(TwoStoresTest, Case)
{
    GetParam().run(*this);
}

// Makes the conflict: A's edit is on the service before B, which has not seen it, edits its own
// copy and syncs. Times are absolute, so bTime may lie before aTime and the clock then steps back
// between the two devices. B's store is open on return, and the caller's next lookups depend on
// that.
void editBothAt(TwoStoresTest& t, double aTime, double bTime)
{
    Clock::setFixed(aTime);
    t.use(TwoStores::A);
    t.edit(t.note("Alpha"), "from A");
    ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
    ASSERT_EQ(t.lastResult, 1);
    // Set before B's edit, so that the edit and the run that meets the conflict both happen at
    // bTime.
    Clock::setFixed(bTime);
    t.use(TwoStores::B);
    t.edit(t.note("Alpha"), "from B");
    ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
    ASSERT_EQ(t.lastResult, 1);
}

// A and then B edit "Alpha" (at 300 s after B's download and the given
// seconds more) and sync; B, the service, and A after its next run, hold winner.
void bothEdited(TwoStoresTest& t, double aLater, double bLater, const QString& winner)
{
    // 300 s keeps both edits well after the download. With aLater 0 and bLater 30, A edits at tB0
    // + 300 and B at tB0 + 330, so B's later edit wins; with 30 and 0 it is A's; with 0 and 0 the
    // service's copy, which is A's, stays.
    const double t1 = t.tB0 + 300;
    ASSERT_NO_FATAL_FAILURE(editBothAt(t, t1 + aLater, t1 + bLater));
    // Read from B's store, right after the run that had to settle the conflict.
    EXPECT_EQ(t.text(t.note("Alpha")), winner);
    auto s = t.serviceNote("Alpha");
    ASSERT_TRUE(s);
    EXPECT_EQ(bodyOf(*s), winner);
    // Counts from B's edit time. Even when A edited 30 s later than B, 60 s more puts this run 30
    // s after A's edit.
    t.advance(60);
    // Closes the circle: when B won, A has to take B's text over its own, and when A won, its text
    // must come through unchanged.
    ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
    EXPECT_EQ(t.text(t.note("Alpha")), winner);
}

// The scenarios, each independent of the others. sync(d) works on d's store, so the lookups that
// follow it read that device until the next use() or sync().
const Case kCases[] = {
    {"CreatedOnAReachesB",
     [](TwoStoresTest& t) {
         // SetUp has already done the work here; the scenario only looks at what B received.
         t.use(TwoStores::B);
         ASSERT_GT(t.note("Alpha"), 0);
         EXPECT_EQ(t.text(t.note("Alpha")), "one");
         // One copy shows that B's first run took the note in without sending it back up as a new
         // one.
         EXPECT_EQ(t.serviceNoteCount("Alpha"), 1);
         EXPECT_TRUE(t.serviceNotebook("[Quilo] Work"));
     }},
    {"CreatedOnBReachesA",
     [](TwoStoresTest& t) {
         t.use(TwoStores::B);
         t.makeNote(t.folder("Work"), "Beta", "from B");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1);
         ASSERT_GT(t.note("Beta"), 0);
         EXPECT_EQ(t.text(t.note("Beta")), "from B");
         EXPECT_EQ(t.serviceNoteCount("Beta"), 1);
         // "Alpha" and "Beta" together: A must neither miss the new note nor gain a second copy of
         // its own.
         EXPECT_EQ(t.noteCount(), 2);
     }},
    {"EditedOnAReachesB",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         t.edit(t.note("Alpha"), "two");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1);
         EXPECT_EQ(t.text(t.note("Alpha")), "two");
         // The edit has to land in B's existing note, not beside it as a new one.
         EXPECT_EQ(t.noteCount(), 1);
     }},
    {"EditedOnBReachesA",
     [](TwoStoresTest& t) {
         t.use(TwoStores::B);
         t.edit(t.note("Alpha"), "three");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.text(t.note("Alpha")), "three");
         EXPECT_EQ(t.serviceNoteCount("Alpha"), 1);
     }},
    {"DeletedOnAGoesFromB",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         auto n = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(n);
         ASSERT_TRUE(gDBAccess->deleteNoteByData(&*n));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         // The lookup also finds notes in the trash, so the assertion on active below tells a
         // trashed note from one that is gone.
         auto s = t.serviceNote("Alpha", false);
         ASSERT_TRUE(s);
         EXPECT_FALSE(s->active);
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.note("Alpha"), -1);
     }},
    {"DeletedOnBGoesFromA",
     [](TwoStoresTest& t) {
         t.use(TwoStores::B);
         auto n = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(n);
         ASSERT_TRUE(gDBAccess->deleteNoteByData(&*n));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.note("Alpha"), -1);
     }},
    {"MovedOnAMovesOnB",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         // The new folder and the note's move go up in the same run. The note can only name its
         // notebook once the service has given that notebook an id, which the guid comparison
         // below checks.
         const int home = t.makeFolder("Home");
         auto n = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(n);
         n->setFolderidx(home);
         n->setRegdate(Clock::now());
         ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1);
         auto s = t.serviceNote("Alpha", false);
         auto b = t.serviceNotebook("[Quilo] Home");
         ASSERT_TRUE(s && b);
         EXPECT_EQ(s->notebookGuid, b->guid);
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         ASSERT_GT(t.folder("Home"), 0);
         auto moved = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(moved);
         // Compared with B's own idx for "Home", not with the variable home: that number belongs
         // to A's store, and each store numbers its folders for itself.
         EXPECT_EQ(moved->folderidx(), t.folder("Home"));
         EXPECT_EQ(t.noteCount(), 1);
     }},
    {"MovedOnBMovesOnA",
     [](TwoStoresTest& t) {
         t.use(TwoStores::B);
         auto n = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(n);
         // Folders that were made have an idx above 0, so 0 takes the note out of "Work" without
         // putting it in another one.
         n->setFolderidx(0);
         n->setRegdate(Clock::now());
         ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         auto moved = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(moved);
         // On the service every note lies in some notebook, so A has to turn the one B used back
         // into 0 instead of making a folder for it.
         EXPECT_EQ(moved->folderidx(), 0);
         EXPECT_EQ(t.serviceNoteCount("Alpha"), 1);
     }},
    {"TagRenamedOnTheServiceKeepsItsNotes",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         auto n = gDBAccess->getNoteWithIdx(t.note("Alpha"));
         ASSERT_TRUE(n);
         n->setTags(gDBAccess->getTagInfoStrFromTagsStr("red"));
         n->setRegdate(Clock::now());
         ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         // Checked before the rename, so that "crimson" at the end can only come from the renamed
         // tag and not from a tag that arrived late.
         ASSERT_EQ(gDBAccess->getTagsFromNote(t.note("Alpha")), QStringList{"red"});
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             // The binding is by value, so tag is a copy. Changing its name does nothing to the
             // account until updateTag stores it.
             for (auto [guid, tag] : t.service.account().tags())
                 if (tag.name == "red") {
                     tag.__set_name("crimson");
                     t.service.account().updateTag(tag);
                 }
         }
         t.advance(60);
         // The note itself was not changed on the service, only the tag it refers to, so B has to
         // pick the new name up from the tag.
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(gDBAccess->getTagsFromNote(t.note("Alpha")), QStringList{"crimson"});
     }},
    // B's side moved 60 s less since its download than the service's copy.
    {"BothEditedAtOneInstantTheServiceCopyIsKept", [](TwoStoresTest& t) { bothEdited(t, 0, 0, "from A"); }},
    {"BothEditedTheLaterEditWinsThoughItsSideMovedLess", [](TwoStoresTest& t) { bothEdited(t, 0, 30, "from B"); }},
    {"BothEditedTheEarlierLocalEditLoses", [](TwoStoresTest& t) { bothEdited(t, 30, 0, "from A"); }},
    {"TrashedWithANewerLocalEditIsRestoredAndUpdated",
     [](TwoStoresTest& t) {
         {
             // Fetched before the lock is taken, because serviceNote looks into the same account
             // and a std::mutex cannot be locked twice by one thread. The block releases the lock
             // before the run needs the service.
             const std::string guid = t.alphaGuid();
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             t.service.account().deleteNote(guid);
         }
         // Edited after the deletion, by more than the whole second the rule asks.
         t.advance(10);
         // B has not synced since the deletion, so it edits a note it still believes to be alive.
         t.use(TwoStores::B);
         t.edit(t.note("Alpha"), "kept");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1);
         auto s = t.serviceNote("Alpha");
         ASSERT_TRUE(s);
         // The edit brings the same note back out of the trash; the body below shows that the new
         // text went up with it.
         EXPECT_TRUE(s->active);
         EXPECT_EQ(bodyOf(*s), "kept");
         EXPECT_EQ(t.text(t.note("Alpha")), "kept");
     }},
    {"TrashedUnchangedIsDeleted",
     [](TwoStoresTest& t) {
         {
             const std::string guid = t.alphaGuid();
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             t.service.account().deleteNote(guid);
         }
         // B has no edit of its own to set against the deletion, so the deletion wins and B's run
         // must not restore the note.
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.note("Alpha"), -1);
         auto s = t.serviceNote("Alpha", false);
         // The note must still be found: taking the deletion in on B leaves the service's trashed
         // copy where it is.
         ASSERT_TRUE(s);
         EXPECT_FALSE(s->active);
     }},
    {"ExpungedUnchangedIsDeleted",
     [](TwoStoresTest& t) {
         {
             const std::string guid = t.alphaGuid();
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             // Unlike deleteNote, which leaves the note in the trash, this removes it altogether;
             // that is why the count at the end is 0 here, with the trash included.
             t.service.account().expungeNote(guid);
         }
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.note("Alpha"), -1);
         EXPECT_EQ(t.serviceNoteCount("Alpha"), 0);
     }},
    {"ExpungedWithLocalEditsGoesUpAgain",
     [](TwoStoresTest& t) {
         {
             const std::string guid = t.alphaGuid();
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             t.service.account().expungeNote(guid);
         }
         t.use(TwoStores::B);
         // The service no longer has a note to update, so keeping this text means sending it up as
         // a new note.
         t.edit(t.note("Alpha"), "mine");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1);
         ASSERT_GT(t.note("Alpha"), 0);
         EXPECT_EQ(t.text(t.note("Alpha")), "mine");
         // Exactly one: the text went up once, and the expunged note did not come back beside it.
         EXPECT_EQ(t.serviceNoteCount("Alpha"), 1);
         auto s = t.serviceNote("Alpha");
         ASSERT_TRUE(s);
         EXPECT_EQ(bodyOf(*s), "mine");
     }},
    {"NotebookSwitchedOffAndBackIsMergedWhole",
     [](TwoStoresTest& t) {
         // Kept for the whole scenario, since workGuid looks for the marked name and would find
         // nothing after the first rename.
         const std::string work = t.workGuid();
         t.renameNotebook(work, "[Quilo Sync Off] Work");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         auto f = gDBAccess->getFolderWithIdx(t.folder("Work"));
         ASSERT_TRUE(f);
         // The mark in the notebook's name carries the folder's sync setting, so a rename on the
         // service switches the folder off on B while the folder itself stays.
         EXPECT_FALSE(f->sync());
         // A note arrives while the folder is off: not taken in.
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             edam::Note n;
             n.__set_title("Gamma");
             n.__set_notebookGuid(work);
             n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>three</en-note>");
             t.service.account().createNote(n);
         }
         t.advance(60);
         // This run passes the point at which "Gamma" was made. After the notebook is switched
         // back on, asking merely for newer changes would therefore miss the note, and the whole
         // notebook has to be merged.
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.note("Gamma"), -1);
         t.renameNotebook(work, "[Quilo] Work");
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1);
         f = gDBAccess->getFolderWithIdx(t.folder("Work"));
         ASSERT_TRUE(f);
         EXPECT_TRUE(f->sync());
         ASSERT_GT(t.note("Gamma"), 0);
         EXPECT_EQ(gDBAccess->getNoteWithIdx(t.note("Gamma"))->folderidx(), t.folder("Work"));
         // "Alpha" was here all along and is merged with its service copy, not added again;
         // "Gamma" is the second note.
         EXPECT_EQ(t.noteCount(), 2);
     }},
    {"NotebookLosingItsMarkIsGone",
     [](TwoStoresTest& t) {
         // A notebook without the mark is treated as none of this program's, so B drops the folder
         // together with its note, though the notebook still exists on the service.
         t.renameNotebook(t.workGuid(), "Work");
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.folder("Work"), -1);
         EXPECT_EQ(t.note("Alpha"), -1);
     }},
    {"FolderDeletedWhileSyncOffKeepsItsNotebookUnderTheDeletedName",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         auto f = gDBAccess->getFolderWithIdx(t.folder("Work"));
         ASSERT_TRUE(f);
         f->setSync(false);
         ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(*f));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         // The setting travels as the mark in the name, so the notebook has to be renamed by this
         // run before the folder is deleted below.
         EXPECT_TRUE(t.serviceNotebook("[Quilo Sync Off] Work"));
         f = gDBAccess->getFolderWithIdx(t.folder("Work"));
         ASSERT_TRUE(gDBAccess->deleteFolderByData(f.get(), true));
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1);
         EXPECT_TRUE(t.serviceNotebook("[Quilo Deleted] Work")) << t.notebookNames();
         // The count covers active and trashed notes alike, so this shows that the note still
         // exists, not which of the two it is.
         EXPECT_EQ(t.serviceNoteCount("Alpha"), 1);
     }},
    {"ATagAndASyncedFolderDeletedHereAreReportedOnceAndKeptOnTheService",
     [](TwoStoresTest& t) {
         // Only the service's own applications may remove a tag or a notebook.
         std::string travel;
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             edam::Tag tag;
             tag.__set_name("travel");
             travel = t.service.account().createTag(tag).guid;
         }
         // Taken while the name still has its mark; the checks at the end find the notebook by
         // this id after its name has changed.
         const std::string work = t.workGuid();
         ASSERT_FALSE(work.empty());
         // Brings the new tag down to A. The assertion after it makes sure A has linked the tag to
         // its service id, without which deleting it here would give the service nothing to
         // refuse.
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         ASSERT_TRUE(gDBAccess->getTagFromSyncDBByServerTagGuid(QString::fromStdString(travel), 1));
         ASSERT_TRUE(gDBAccess->deleteTag(QStringLiteral("travel"), true));
         DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(t.folder("Work"));
         ASSERT_TRUE(f);
         ASSERT_TRUE(gDBAccess->deleteFolderByData(f.get(), true));
         t.advance(60);

         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         // One entry each, with the service's answer.
         int tagEntries = 0, folderEntries = 0;
         for (const auto& list : t.engine->syncErrors) {
             // The list holds errors through a base type; the notebook and tag lists exist only in
             // the note service's own type, so the cast must succeed before they can be read.
             const auto* errors = dynamic_cast<const EvernoteErrorList*>(list.get());
             ASSERT_TRUE(errors);
             // A list that was never filled is an empty optional and counts as no entries.
             for (const SyncError& e : errors->tagList.value_or(QList<SyncError>())) {
                 ++tagEntries;
                 EXPECT_EQ(e.errorCode, 3);
                 EXPECT_EQ(e.extraInfo, "travel");
             }
             for (const SyncError& e : errors->notebookList.value_or(QList<SyncError>())) {
                 ++folderEntries;
                 EXPECT_EQ(e.errorCode, 3);
                 EXPECT_EQ(e.extraInfo, "Work");
             }
         }
         EXPECT_EQ(tagEntries, 1);
         EXPECT_EQ(folderEntries, 1);
         // Together with the two counts above: two error lists in all, holding one tag and one
         // folder.
         EXPECT_EQ(t.engine->syncErrors.size(), 2);
         // The deletions stand here and nothing is left pending.
         EXPECT_EQ(t.folder("Work"), -1);
         EXPECT_EQ(t.note("Alpha"), -1);
         EXPECT_FALSE(gDBAccess->getTagIdx(QStringLiteral("travel")));
         // Refused deletions must leave the lists of pending changes as well, or the next run
         // would send them and report them again.
         EXPECT_TRUE(gDBAccess->getTagListFromWillSyncDB(1).isEmpty());
         EXPECT_TRUE(gDBAccess->getFolderListWillSyncDB(t.account()).isEmpty());
         // Nothing is lost on the service: the tag stays, the notebook stays
         // without its mark, its note in the trash.
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             EXPECT_EQ(t.service.account().tags().count(travel), 1u);
             ASSERT_EQ(t.service.account().notebooks().count(work), 1u);
             EXPECT_EQ(t.service.account().notebooks().at(work).name, "Work");
         }
         auto alpha = t.serviceNote("Alpha", false);
         ASSERT_TRUE(alpha);
         EXPECT_FALSE(alpha->active);

         // The next run neither sends them again nor reports them again.
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1) << t.owner.lines().join(' ').toStdString();
         EXPECT_TRUE(t.engine->syncErrors.isEmpty());
         // The count covers both of A's runs, so 1 means the second run made no further attempt.
         EXPECT_EQ(t.service.callCount("expungeTag"), 1);
         EXPECT_EQ(t.service.callCount("expungeNotebook"), 1);

         // The other device drops the folder and its note too.
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1) << t.owner.lines().join(' ').toStdString();
         EXPECT_EQ(t.folder("Work"), -1);
         EXPECT_EQ(t.note("Alpha"), -1);
     }},
    {"LongFolderTitlesAreCutToWhatANotebookNameCarriesAndStayDistinct",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         // Both titles share their first 120 characters and differ only in the last, so cutting
         // them makes them equal and the second needs something to tell it apart.
         const QString longTitle = QString(120, QLatin1Char('w'));
         const int first = t.makeFolder(longTitle + QLatin1Char('1'));
         const int second = t.makeFolder(longTitle + QLatin1Char('2'));
         ASSERT_GT(t.makeNote(first, "In first", "x"), 0);
         ASSERT_GT(t.makeNote(second, "In second", "y"), 0);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1) << t.owner.lines().join(' ').toStdString();
         const QString cut = QString(NotebookNames::folderTitleMax(), QLatin1Char('w'));
         // Read back from A, since the run shortens the local titles too. Which folder gets the
         // plain title and which the underscore is left open, so the checks only ask that both
         // forms exist.
         const QStringList titles = {gDBAccess->getFolderWithIdx(first)->title(),
                                     gDBAccess->getFolderWithIdx(second)->title()};
         EXPECT_TRUE(titles.contains(cut)) << titles.join(' ').toStdString();
         EXPECT_TRUE(titles.contains(cut + QLatin1Char('_'))) << titles.join(' ').toStdString();
         EXPECT_TRUE(t.serviceNotebook("[Quilo] " + cut.toStdString())) << t.notebookNames();
         EXPECT_TRUE(t.serviceNotebook("[Quilo] " + cut.toStdString() + "_")) << t.notebookNames();
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1) << t.owner.lines().join(' ').toStdString();
         EXPECT_GT(t.folder(cut), 0);
         EXPECT_GT(t.folder(cut + QLatin1Char('_')), 0);
         EXPECT_GT(t.note("In first"), 0);
         EXPECT_GT(t.note("In second"), 0);
     }},
    {"ALongTitleGoesUpCutToTheServicesLimit",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         const QString title = QString(300, QLatin1Char('t'));
         ASSERT_GT(t.makeNote(t.folder("Work"), title, "body"), 0);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1) << t.owner.lines().join(' ').toStdString();
         // Looked up by exactly 255 characters, so a title sent at its full 300, or cut elsewhere,
         // would not be found.
         auto s = t.serviceNote(std::string(255, 't'));
         ASSERT_TRUE(s);
         EXPECT_EQ(bodyOf(*s), "body");
     }},
    {"LocalFolderWhoseNameTheServiceHoldsIsLinked",
     [](TwoStoresTest& t) {
         std::string home;
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             edam::Notebook b;
             b.__set_name("[Quilo] Home");
             // The id the service gave its own "Home"; the local folder has to end up linked to
             // this one and not to a second notebook.
             home = t.service.account().createNotebook(b).guid;
         }
         t.use(TwoStores::B);
         const int folder = t.makeFolder("Home");
         // B already counts the new notebook as seen: only its own folder
         // goes up, and the name is taken.
         ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE syncuserinfo SET lastupdatecount = %1 WHERE useridx = 1")
                                         .arg(t.service.account().updateCount())));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::B));
         EXPECT_EQ(t.lastResult, 1) << t.owner.lines().join(' ').toStdString();
         // The clash of names is settled by linking, so it must not reach the user as an error.
         EXPECT_TRUE(t.engine->syncErrors.isEmpty());
         auto row = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(folder, t.account());
         ASSERT_TRUE(row);
         EXPECT_EQ(row->servfolderid().toStdString(), home);
         // No change is left pending, so the next run has no reason to send the folder again.
         EXPECT_EQ(row->beLUpdated(), 0);
     }},
    {"TheSettingsNoteIsNeverANote",
     [](TwoStoresTest& t) {
         int settings = 0;
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             for (const auto& [g, n] : t.service.account().notes())
                 settings += NotebookNames::isSettingsNote(QString::fromStdString(n.title)) ? 1 : 0;
         }
         // Both devices have synced by now, so one note means that they share it and B did not add
         // its own.
         EXPECT_EQ(settings, 1);
         for (TwoStores::Device d : {TwoStores::A, TwoStores::B}) {
             t.use(d);
             EXPECT_EQ(t.note(NotebookNames::settingsNoteTitle()), -1);
             EXPECT_EQ(t.noteCount(), 1);
         }
     }},
    {"MirrorFoldersAreNeverSent",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         const int mirror = gDBAccess->insertFolderWithTitle("Calendar", QString(), QString(), 1, 1, false, 0, 16, 0,
                                                             0, 0, 0, false, -3, 0, 0x1111);
         ASSERT_GT(mirror, 0);
         Data_SyncFolder row;   // a stray row, as an older store may hold
         row.setLocalfolderid(mirror);
         row.setUseridx(1);
         // Marks the folder as waiting to be created on the service. Without a pending row its
         // absence there would prove little.
         row.setBeLUpdated(SyncBits::Created);
         ASSERT_TRUE(row.insertToDB(SyncSite::NoteService));
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         // Both marks are checked, since a folder goes up under one or the other depending on its
         // sync setting.
         EXPECT_FALSE(t.serviceNotebook("[Quilo] Calendar"));
         EXPECT_FALSE(t.serviceNotebook("[Quilo Sync Off] Calendar"));
     }},
    {"TheOpenNoteIsHeldBackUntilItCloses",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         const int alpha = t.note("Alpha");
         t.edit(alpha, "typing");
         // Tells the engine which note is open in the editor; -1 means none.
         editingNoteIdx = alpha;
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         auto s = t.serviceNote("Alpha");
         ASSERT_TRUE(s);
         EXPECT_EQ(bodyOf(*s), "one");
         // Nothing is edited after this, so the second run can send "typing" only if the first one
         // left the change pending.
         editingNoteIdx = -1;
         t.advance(60);
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         s = t.serviceNote("Alpha");
         ASSERT_TRUE(s);
         EXPECT_EQ(bodyOf(*s), "typing");
     }},
    {"UploadsFollowTheCountWithoutAFurtherRun",
     [](TwoStoresTest& t) {
         t.use(TwoStores::A);
         for (const char* title : {"One", "Two", "Three"})
             t.makeNote(t.folder("Work"), title, title);
         // The owner's lines go back to the runs in SetUp, so the finished runs are counted first
         // and only the difference is judged.
         const qsizetype runs = t.owner.lines().filter("result 1").size();
         ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
         EXPECT_EQ(t.lastResult, 1);
         EXPECT_EQ(t.owner.lines().filter("result 1").size(), runs + 1) << "no further run";
         int serviceCount = 0;
         {
             std::lock_guard<std::mutex> lock(t.service.account().mutex());
             serviceCount = t.service.account().updateCount();
         }
         // The uploads raised the service's change count. The stored count must have followed
         // them, or the device's own changes would look like news from elsewhere at the next run.
         EXPECT_EQ(t.account().lastupdatecount(), serviceCount);
     }},
};

// Each test is named after its row, for example Sync/TwoStoresTest.Case/CreatedOnAReachesB, so one
// scenario can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Sync, TwoStoresTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
