// The note-service export against the fake service: the quota on the third
// of five, a note sent twice making two copies, the title and picture rules,
// refused notes named while the rest go on, the account's own size limits,
// the rate limit without a wait (skipped and named), a refused sign-in, and
// the list that leaves out folders that do not sync.

#include "IoFixture.h"

#include "evernote/io/EvernoteExportJob.h"
#include "evernote/io/EvernoteExportList.h"
#include "store/ports/NoteServiceStore.h"

namespace {

// The export over the test's store.
OneWayResult exportNotes(NoteServiceClient& client, const std::vector<int>& noteIdx, OneWayProgress& progress,
                         const FunctionText& text)
{
    // The export reads notes through this port. It is made for each call over whichever store is
    // open at that moment.
    NoteServiceStore store(*gDBAccess);
    return EvernoteExport::exportNotes(store, client, noteIdx, progress, text);
}

// Adds to the shared fixture a way to make numbered notes and a snapshot of the sync bookkeeping,
// which an export must leave alone.
class ExportJobTest : public IoFixture {
protected:
    // Makes "Note 1" to "Note n" and returns their idx in that order. The export sends them in the
    // order given, so the k-th createNote call belongs to "Note k" as long as none is held back.
    std::vector<int> addNotes(int n)
    {
        std::vector<int> out;
        for (int i = 1; i <= n; ++i)
            out.push_back(addLocalNote({QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i), 0}));
        return out;
    }
    // All sync rows as one string of note id and pending flag, so a single comparison shows
    // whether a row was added, removed or marked.
    QString syncRows() { return scalar("SELECT group_concat(localnoteid || ':' || belocalupdated) FROM syncnote_ever"); }
};

TEST_F(ExportJobTest, QuotaOnTheThirdOfFiveKeepsTwoAndSaysQuota)
{
    const std::vector<int> notes = addNotes(5);
    // The first two calls go through and the third is refused. A used-up quota would stop the
    // remaining notes too, so it ends the whole export instead of skipping one note.
    service.injectFault("createNote", 3,
                        faultOf(FakeNoteService::Fault::UserException, 7 /* QUOTA_REACHED */, "Accounting.uploadLimit"));
    OneWayProgress progress;
    const OneWayResult r = exportNotes(*client, notes, progress, text);
    EXPECT_EQ(r.ending, OneWayEnding::QuotaReached);
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(progress.uploadError(), EvernoteExport::kQuotaReached);
    // The position includes the note that failed, so it stands at 3 while done counts the 2 that
    // arrived.
    EXPECT_EQ(progress.current(), 3);
    EXPECT_EQ(progress.total(), 5);
    const auto created = serviceNotes();
    ASSERT_EQ(created.size(), size_t(2));
    QStringList titles;
    for (const auto& n : created)
        titles << QString::fromStdString(n.title);
    // Sorted so that the comparison does not depend on the order in which the service hands its
    // notes back.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Note 1", "Note 2"}));
}

TEST_F(ExportJobTest, ANoteSentTwiceMakesTwoCopiesAndNoBookkeeping)
{
    // The note carries a tag on purpose; otherwise the check below that no tags are sent would
    // pass by itself.
    const int idx = addLocalNote({"Twice", "body", 0, {}, {}, {}, {}, "00000|home"});
    const QString rowsBefore = syncRows();
    OneWayProgress first, second;
    ASSERT_EQ(exportNotes(*client, {idx}, first, text).ending, OneWayEnding::Finished);
    // The first export leaves no link behind, so the second has no way to know of it and creates
    // another note.
    ASSERT_EQ(exportNotes(*client, {idx}, second, text).ending, OneWayEnding::Finished);
    const auto created = serviceNotes();
    ASSERT_EQ(created.size(), size_t(2));
    EXPECT_NE(created[0].guid, created[1].guid);
    for (const auto& n : created) {
        EXPECT_EQ(n.title, "Twice");
        EXPECT_EQ(n.notebookGuid, notebook) << "the default notebook";
        EXPECT_TRUE(n.tagGuids.empty()) << "no tags go with an export";
    }
    EXPECT_EQ(syncRows(), rowsBefore) << "the local note stays unlinked";
}

TEST_F(ExportJobTest, TitlesAndAnUnreadablePictureGoAsTheSyncUploadWouldSendThem)
{
    // Only the second of the two listed pictures is written to disk; the first stays missing.
    ASSERT_TRUE(writePicture(picturePath("image", "good.jpg"), pictureData(Qt::red)));
    const int withPictures =
        addLocalNote({"  First line\nsecond line", "ab", 0x1, "missing.jpg|good.jpg", {}, {}, "IMAGE|0|IMAGE|1"});
    // An empty title goes up as "no title" and is not filled from the text.
    const int untitled = addLocalNote({"", "The text is not the title", 0});
    OneWayProgress progress;
    ASSERT_EQ(exportNotes(*client, {withPictures, untitled}, progress, text).ending, OneWayEnding::Finished);

    std::map<std::string, edam::Note> byTitle;
    for (const auto& n : serviceNotes())
        byTitle[n.title] = n;
    // The title ends at the line break and loses its leading spaces: "  First line\nsecond line"
    // becomes "First line".
    ASSERT_EQ(byTitle.count("First line"), size_t(1));
    ASSERT_EQ(byTitle.count("no title"), size_t(1));
    const edam::Note& pictured = byTitle["First line"];
    ASSERT_EQ(pictured.resources.size(), size_t(1)) << "the missing file is left out";
    // The picture must arrive byte for byte as it is on disk.
    EXPECT_EQ(pictured.resources[0].data.body, readAll(picturePath("image", "good.jpg")).toStdString());
    EXPECT_NE(pictured.content.find("<br/><div><en-media"), std::string::npos) << "a newline before the picture";
}

// A note over the account's size limit is refused before it is sent, one the
// service refuses is refused after; both are named and the others go, a title
// too long for the service among them (cut as the sync upload cuts it).
TEST_F(ExportJobTest, RefusedNotesAreNamedAndTheRestAreExported)
{
    // Real picture data with padding behind it: the file still begins as a picture but is over
    // 27,262,976 bytes long, against a limit of 26,214,400.
    QByteArray big = pictureData(Qt::red);
    big.append(QByteArray(26 * 1024 * 1024, 'p'));   // past the free accounts' 25 MB
    ASSERT_TRUE(writePicture(picturePath("image", "big.jpg"), big));
    // 300 characters and two trailing spaces, which must arrive as the first 255.
    const QString longTitle = QString(300, QLatin1Char('t')) + QStringLiteral("  ");
    const std::vector<int> notes = {
        addLocalNote({"Before", "one", 0}),
        addLocalNote({"Too large", "ab", 0x1, "big.jpg", {}, {}, "IMAGE|1"}),
        addLocalNote({longTitle, "three", 0}),
        addLocalNote({"Refused by the service", "four", 0}),
        addLocalNote({"After", "five", 0}),
    };
    // The third call is the fourth note: "Too large" is held back before any call, so the calls
    // are "Before", the long title, "Refused by the service" and "After".
    service.injectFault("createNote", 3, faultOf(FakeNoteService::Fault::UserException, 5, "Note.content"));
    OneWayProgress progress;
    const OneWayResult r = exportNotes(*client, notes, progress, text);
    EXPECT_EQ(r.ending, OneWayEnding::Finished);
    EXPECT_EQ(r.done, 3);
    // Named in the order of the export, whether the note was held back here or refused by the
    // service.
    EXPECT_EQ(r.refusedTitles, (QStringList{"Too large", "Refused by the service"}));
    EXPECT_EQ(progress.uploadError(), 0);
    // Refused notes move the progress on as well, so it reaches 5 although 3 were exported.
    EXPECT_EQ(progress.current(), 5);
    EXPECT_EQ(service.callCount("createNote"), 4) << "the note too large is never sent";
    QStringList titles;
    for (const auto& n : serviceNotes())
        titles << QString::fromStdString(n.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"After", "Before", QString(255, QLatin1Char('t'))}));
}

// A premium account's own limits (User.accountLimits) take a note the free
// accounts' limit refuses.
TEST_F(ExportJobTest, APremiumAccountExportsANoteOverTheFreeLimit)
{
    // The same oversized picture as in the test before, so only the account's limits make the
    // difference.
    QByteArray big = pictureData(Qt::red);
    big.append(QByteArray(26 * 1024 * 1024, 'p'));
    ASSERT_TRUE(writePicture(picturePath("image", "big.jpg"), big));
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        // Both limits have to rise: the picture is measured as a resource and again as part of the
        // note. At 26 MB and a little more it fits under 40 MB either way.
        service.account().setNoteSizeMax(40ll * 1024 * 1024);
        service.account().setResourceSizeMax(40ll * 1024 * 1024);
    }
    const int idx = addLocalNote({"Large", "ab", 0x1, "big.jpg", {}, {}, "IMAGE|1"});
    OneWayProgress progress;
    const OneWayResult r = exportNotes(*client, {idx}, progress, text);
    EXPECT_EQ(r.ending, OneWayEnding::Finished);
    EXPECT_TRUE(r.refusedTitles.isEmpty());
    EXPECT_EQ(r.done, 1);
    const auto created = serviceNotes();
    ASSERT_EQ(created.size(), size_t(1));
    ASSERT_EQ(created[0].resources.size(), size_t(1));
    EXPECT_EQ(created[0].resources[0].data.body.size(), size_t(big.size()));
}

// The service's rate limit without a duration (RATE_LIMIT_REACHED, nothing
// to wait out): the note is skipped and named, the others go on.
TEST_F(ExportJobTest, ARateLimitWithoutAWaitSkipsTheNoteAndNamesIt)
{
    const std::vector<int> notes = addNotes(3);
    // Hits "Note 2", the second note sent. The fault gives no time to wait, so the export has
    // nothing to wait for and goes on with "Note 3".
    service.injectFault("createNote", 2, faultOf(FakeNoteService::Fault::SystemException, 19, "rate"));
    OneWayProgress progress;
    const OneWayResult r = exportNotes(*client, notes, progress, text);
    EXPECT_EQ(r.ending, OneWayEnding::Finished);
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(r.refusedTitles, (QStringList{"Note 2"})) << "the skipped note is named";
    EXPECT_EQ(progress.uploadError(), 0);
    // One call for each note; a second try for "Note 2" would make it 4.
    EXPECT_EQ(service.callCount("createNote"), 3) << "no second try without a wait";
    QStringList titles;
    for (const auto& n : serviceNotes())
        titles << QString::fromStdString(n.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Note 1", "Note 3"}));
}

// Failures that end the export, each at the step where it occurs. An unreadable reply, an HTTP
// error and a missing notebook still count as answers, a dropped connection does not; the sign-in
// endings leave answered false as well.
TEST_F(ExportJobTest, ARefusedSignInAndOtherFailures)
{
    const std::vector<int> notes = addNotes(1);
    struct Case {
        const char* what;
        std::string method;
        FakeNoteService::FaultPlan fault;
        OneWayEnding ending;
        bool answered;   // the connection held: not said as unreachable
    } cases[] = {
        {"expired sign-in", "listNotebooks", faultOf(FakeNoteService::Fault::UserException, 9, "authenticationToken"),
         OneWayEnding::SignInFailed, false},
        {"invalid sign-in at a note", "createNote",
         faultOf(FakeNoteService::Fault::UserException, 8, "authenticationToken"), OneWayEnding::SignInFailed, false},
        {"notebooks unreadable", "listNotebooks", faultOf(FakeNoteService::Fault::Garbage), OneWayEnding::Failed, true},
        {"notebooks HTTP 500", "listNotebooks", faultOf(FakeNoteService::Fault::HttpStatus, 500), OneWayEnding::Failed,
         true},
        {"connection dropped", "createNote", faultOf(FakeNoteService::Fault::DropConnection), OneWayEnding::Failed,
         false},
        {"note not found", "createNote", faultOf(FakeNoteService::Fault::NotFound, 0, "Note.notebookGuid"),
         OneWayEnding::Failed, true},
    };
    for (const Case& c : cases) {
        // Meant for the next call of the method. Earlier rounds have called the same methods
        // already, so the count must start from the injection.
        service.injectFault(c.method, 1, c.fault);
        OneWayProgress progress;
        const OneWayResult r = exportNotes(*client, notes, progress, text);
        EXPECT_EQ(r.ending, c.ending) << c.what;
        EXPECT_EQ(r.answered, c.answered) << c.what;
        // The progress knows just one code for all of these; what tells them apart is the ending
        // and the answered flag in the result.
        EXPECT_EQ(progress.uploadError(), EvernoteExport::kFailed) << c.what;
        // No round may leave a note behind, which also lets the next one start from an empty
        // account with the same local note.
        EXPECT_TRUE(serviceNotes().empty()) << c.what;
    }
}

TEST(ExportNotebook, TheDefaultNotebookWithAGuid)
{
    auto nb = [](std::string guid, bool isDefault) {
        edam::Notebook n;
        // Left unset when empty, so the case stands for a notebook that came without an id, not
        // one whose id is an empty text.
        if (!guid.empty())
            n.__set_guid(guid);
        n.__set_defaultNotebook(isDefault);
        return n;
    };
    EXPECT_EQ(EvernoteExport::defaultNotebookGuid({nb("a", false), nb("b", true)}), "b");
    // There is no falling back to another notebook: without a default that has an id, the result
    // is empty.
    EXPECT_EQ(EvernoteExport::defaultNotebookGuid({nb("a", false)}), "");
    EXPECT_EQ(EvernoteExport::defaultNotebookGuid({nb("", true)}), "");
    EXPECT_EQ(EvernoteExport::defaultNotebookGuid({}), "");
}

TEST_F(ExportJobTest, TheListLeavesOutFoldersThatDoNotSyncAndTicksCount)
{
    // Apart from the title, the three calls differ in two arguments: the sixth is true for
    // "Locked" alone, and the thirteenth is false for "Private" alone.
    const int syncing = gDBAccess->insertFolderWithTitle("Work", {}, {}, 0, 0, false, 0, 16, 0, 0, 0, 0, true, 0, 0,
                                                         4369);
    const int locked = gDBAccess->insertFolderWithTitle("Locked", {}, {}, 0, 0, true, 0, 16, 0, 0, 0, 0, true, 0, 0,
                                                        4369);
    const int notSyncing = gDBAccess->insertFolderWithTitle("Private", {}, {}, 0, 0, false, 0, 16, 0, 0, 0, 0, false,
                                                            0, 0, 4369);
    ASSERT_GT(notSyncing, 0);
    gDBAccess->reloadFolderList();
    Data_Note inWork, inLocked, inPrivate;
    inWork.setFolderidx(syncing);
    inLocked.setFolderidx(locked);
    inPrivate.setFolderidx(notSyncing);
    addLocalNote({"In work", "a", 0}, inWork);
    addLocalNote({"In locked", "b", 0}, inLocked);
    addLocalNote({"In private", "c", 0}, inPrivate);
    addLocalNote({"No folder", "d", 0});

    EvernoteExportList list;
    list.setNotes(EvernoteExportList::load(NoteServiceStore(*gDBAccess), 1, 0));
    QStringList titles;
    for (int i = 0; i < list.count(); ++i)
        titles << list.note(i).title();
    // A locked folder's note and a note without a folder stay in; only the one in the folder that
    // does not sync is left out.
    EXPECT_EQ(titles, (QStringList{"In locked", "In work", "No folder"}));

    EXPECT_FALSE(list.canExport());
    // Ticked from the bottom up, so the check below shows that the ticked notes come back in list
    // order, not in the order of ticking.
    list.flipTick(2);
    list.flipTick(0);
    EXPECT_TRUE(list.canExport());
    EXPECT_EQ(list.tickedIdx(), (std::vector<int>{list.note(0).idx(), list.note(2).idx()}));
    list.flipTick(0);
    list.flipTick(2);
    EXPECT_FALSE(list.canExport()) << "unticking the last one disables the export";
    // Gives setNotes a tick to clear; with none set, the count of 0 after it would prove nothing.
    list.flipTick(1);
    list.setNotes(EvernoteExportList::load(NoteServiceStore(*gDBAccess), 1, 1));
    EXPECT_EQ(list.tickedCount(), 0) << "a new order clears the ticks";
    // "No folder" was last under the first order and is first under this one, so the last argument
    // of load really changes the sorting.
    EXPECT_EQ(list.note(0).title(), "No folder");
}

} // namespace
