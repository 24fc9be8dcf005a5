// The note-service import against the fake service: the listing page by
// page (a failure says so), drawings and maps arriving with their entries,
// the footer's clamps, the notes landing in folder 0 as new notes for every
// sync account, and failures and stops that lose nothing and leave no files.

#include "IoFixture.h"

#include "evernote/io/EvernoteImportJob.h"
#include "sync/oneway/OneWayRunner.h"

#include "store/NoteAttachColumns.h"

#include "Eventually.h"

namespace {

using EvernoteImport::importNotes;
using EvernoteImport::listAllNotes;

// Both helpers take their notes from a real listing, so the import tests hand importNotes the same
// entries the import screen would, guids included, and not ones built by hand.
class ImportJobTest : public IoFixture {
protected:
    // Uses EXPECT because gtest's ASSERT macros return without a value and so can't stand in a
    // function that returns one. After a failed listing the test is marked failed but still runs
    // on with whatever notes came back.
    std::vector<EvernoteImportList::Note> listed()
    {
        const auto listing = listAllNotes(*client, [] { return false; });
        EXPECT_TRUE(listing.ok) << listing.error.describe().toStdString();
        return listing.notes;
    }
    // The listed notes with these titles, in the order given.
    std::vector<EvernoteImportList::Note> pick(const QStringList& titles)
    {
        // Lists afresh on each call, which adds findNotesMetadata calls to the service. The order
        // of titles sets the order of import, which the tests that fail or stall the n-th call
        // depend on. A title held by no note is skipped without a word, and a title held by two
        // notes yields both.
        const auto all = listed();
        std::vector<EvernoteImportList::Note> out;
        for (const QString& t : titles)
            for (const auto& n : all)
                if (n.title == t)
                    out.push_back(n);
        return out;
    }
};

TEST_F(ImportJobTest, ListingReadsEveryPageAndAFailureSaysSo)
{
    // 260 notes overrun a page of 256 by 4, so a listing that stopped after its first page would
    // come back short.
    for (int i = 0; i < 260; ++i)
        serviceNote(QStringLiteral("n%1").arg(i), "x");
    const auto listing = listAllNotes(*client, [] { return false; });
    ASSERT_TRUE(listing.ok);
    EXPECT_EQ(listing.notes.size(), size_t(260));
    EXPECT_EQ(service.callCount("findNotesMetadata"), 3);   // 256, 4, then an empty page

    // Three calls were already made above, so the 2 has to count from here: the new listing reads
    // its first page of 256 notes and fails on the second.
    service.injectFault("findNotesMetadata", 2, faultOf(FakeNoteService::Fault::Http500));
    const auto failed = listAllNotes(*client, [] { return false; });
    EXPECT_FALSE(failed.ok);
    // The first page did arrive, so an empty result shows that its 256 notes were dropped and not
    // passed on as if they were the whole list.
    EXPECT_TRUE(failed.notes.empty()) << "nothing half-listed";
    EXPECT_FALSE(failed.error.ok());
}

// The listing asks for note metadata only: what the list shows comes back,
// and a note with a picture is known by its largest resource.
TEST_F(ImportJobTest, TheListingShowsTitlesTimesAndWhichNotesHavePictures)
{
    serviceNote(QStringLiteral("plain"), "x", {}, {}, 1750000000);
    serviceNote(QStringLiteral("with a photo"), "x", {ServicePicture{pictureData(Qt::blue)}}, {}, 1760000000);
    const auto notes = listed();
    ASSERT_EQ(notes.size(), size_t(2));
    // Guards the account's notes while held refers into them. It is taken only after listed() has
    // returned, so no request of this test is being answered meanwhile.
    std::lock_guard<std::mutex> lock(service.account().mutex());
    for (const auto& n : notes) {
        // The expected values are read from the service's own copy, so the test need not know how
        // serviceNote turns its seconds into the held times. An unknown guid makes at() throw,
        // which also fails the test.
        const edam::Note& held = service.account().notes().at(n.guid.toStdString());
        EXPECT_EQ(n.title.toStdString(), held.title);
        EXPECT_EQ(n.created, held.created);
        EXPECT_EQ(n.updated, held.updated);
        EXPECT_TRUE(n.active);
        // Checked both ways: true for the note with the photo and false for the plain one.
        EXPECT_EQ(n.hasResources, n.title == QStringLiteral("with a photo"));
    }
}

TEST_F(ImportJobTest, ADrawingAndTwoMapsArriveWithTheirEntriesInFolderZero)
{
    // The marker goes into the picture's EXIF user comment, and it alone tells a drawing or a map
    // from a photo here. The photo below carries none and is expected among the images.
    const QByteArray drawing = marked(Qt::red, "Quilo|DRAW");
    const QByteArray map1 = marked(Qt::green, "Quilo|MAP|37.5|127.25");
    const QByteArray map2 = marked(Qt::blue, "Quilo|MAP|1.5|2.5");
    const QByteArray photo = pictureData(Qt::yellow);
    serviceNote("Trip", "ab", {{drawing}, {map1}, {map2}, {photo}});
    serviceNote("Other", "not ticked");

    // Taken before the import, so that added() can later tell the files it wrote from those
    // already in the folders.
    const QStringList drawBefore = filesIn("draw"), mapBefore = filesIn("map"), imageBefore = filesIn("image");
    OneWayProgress progress;
    const OneWayResult r = importNotes(*client, pick({"Trip"}), progress, text, dates);
    ASSERT_EQ(r.ending, OneWayEnding::Finished) << r.errorText.toStdString();
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(progress.total(), 1);
    EXPECT_EQ(progress.fraction(), 1.0);

    const QList<Data_Note> notes = storedNotes();
    ASSERT_EQ(notes.size(), 1);
    const Data_Note& n = notes.front();
    EXPECT_EQ(n.folderidx(), 0);
    EXPECT_EQ(n.title(), "Trip");
    EXPECT_EQ(n.settitle(), 1);
    EXPECT_EQ(n.html(), 0x1 | 0x10 | 0x100);
    // One underscore stands in the text for each of the four pictures. "ab" fills positions 0 and
    // 1, so the underscores sit at 2 to 5, the very positions the attachment info on the next line
    // gives to the drawing, the two maps and the image.
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(n.idx()), "ab____");
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(n.idx()), "DRAW|2|MAP|3|MAP|4|IMAGE|5");
    const QString mapColumn = gDBAccess->getNoteAttachMap(n.idx());
    // 37.5 and 127.25 come from map1's marker. Had the second map overwritten the first, the
    // column would start with 1.5|2.5.
    EXPECT_TRUE(mapColumn.startsWith("37.5|127.25||map_")) << "the first map fills the column: "
                                                           << mapColumn.toStdString();
    EXPECT_EQ(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachDraw(n.idx())), added("draw", drawBefore));
    // Both map pictures reach the disk, although the column starts with the first one's place.
    EXPECT_EQ(added("map", mapBefore).size(), 2);
    EXPECT_EQ(added("image", imageBefore), NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(n.idx())));

    // An ordinary new note: marked new for both sync accounts, so a sync sends it up.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM syncnote_ever WHERE localnoteid = %1 AND "
                                   "(belocalupdated & 1) = 1")
                        .arg(n.idx())),
              2);
}

TEST_F(ImportJobTest, FooterFieldsAreClampedAndARepeatRollsOn)
{
    Data_Note out;
    // The font index, font size and background here are values the import must not store as they
    // are: 139, 128 and 18 are expected back as 0, 16 and 0.
    out.setFontidx(139);
    out.setFontsize(128);
    out.setBgidx(18);
    out.setPriority(3);
    out.setNotetypeOnly(1);
    out.setRepeatmode(1);
    out.setRepeatcount(1);
    out.setNodate(0);
    out.setDuedate(1781000000.0 - 3 * 86400);
    out.setCreatedate(1760000000.0);
    out.setRegdate(1760000000.0);
    // The footer is written by the app's own getNoteInfoStr, so the import reads back the format
    // the app itself produces. "Bare" below has no footer and must end with the same font, size
    // and background.
    serviceNote("Due", "x", {}, text.getNoteInfoStr(out, 1));
    serviceNote("Bare", "y");

    OneWayProgress progress;
    ASSERT_EQ(importNotes(*client, pick({"Due", "Bare"}), progress, text, dates).ending, OneWayEnding::Finished);
    const QList<Data_Note> notes = storedNotes();
    ASSERT_EQ(notes.size(), 2);
    for (const Data_Note& n : notes) {
        EXPECT_EQ(n.fontidx(), 0) << n.title().toStdString();
        EXPECT_EQ(n.fontsize(), 16);
        EXPECT_EQ(n.bgidx(), 0);
        EXPECT_EQ(n.createdate(), 1760000000.0);
        // Told apart by title, as the order in which storedNotes returns the two is not relied on.
        if (n.title() == "Due") {
            EXPECT_EQ(n.priority(), 3);
            ASSERT_TRUE(n.duedate());
            // The footer's due date was 1781000000 - 259200 = 1780740800, so the repeat must have
            // moved it on by at least three days.
            EXPECT_GE(*n.duedate(), 1781000000.0);
        }
    }
}

TEST_F(ImportJobTest, AFailedPictureFetchLeavesNoFilesAndKeepsTheNotesBefore)
{
    serviceNote("First", "ok", {{pictureData(Qt::red)}});
    serviceNote("Second", "two", {{pictureData(Qt::green)}, {pictureData(Qt::blue)}});
    serviceNote("Third", "never reached");
    // The first note's picture is call 1, the second note's are 2 and 3.
    service.injectFault("getResourceByHash", 3, faultOf(FakeNoteService::Fault::DropConnection));
    const QStringList before = filesIn("image");

    OneWayProgress progress;
    const OneWayResult r = importNotes(*client, pick({"First", "Second", "Third"}), progress, text, dates);
    EXPECT_EQ(r.ending, OneWayEnding::Failed);
    EXPECT_EQ(r.done, 1);
    EXPECT_NE(progress.uploadError(), 0);
    // current() counts from 1 and names the note in hand, while done counts the notes finished: 2
    // against 1 here.
    EXPECT_EQ(progress.current(), 2) << "stopped at the failed note";

    const QList<Data_Note> notes = storedNotes();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.front().title(), "First");
    // The second note's green picture had already been fetched by call 2 when call 3 failed, so a
    // file left over from it would show up here as an extra name.
    EXPECT_EQ(added("image", before), NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(notes.front().idx())))
        << "only the stored note's picture is on disk";
}

TEST_F(ImportJobTest, AFailedContentFetchEndsFailed)
{
    serviceNote("One", "a");
    // Here the service answers and refuses, unlike the dropped connection above. The import must
    // still end as failed, with words to show and no note stored.
    service.injectFault("getNoteContent", 1,
                        faultOf(FakeNoteService::Fault::UserException, 3 /* PERMISSION_DENIED */, "Note"));
    OneWayProgress progress;
    const OneWayResult r = importNotes(*client, pick({"One"}), progress, text, dates);
    EXPECT_EQ(r.ending, OneWayEnding::Failed);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_TRUE(storedNotes().isEmpty());
}

TEST_F(ImportJobTest, AStopMidwayKeepsTheNotesStored)
{
    serviceNote("A", "a");
    serviceNote("B", "b");
    serviceNote("C", "c");
    // The second note's content hangs until the stop cuts the call.
    FakeNoteService::FaultPlan stall = faultOf(FakeNoteService::Fault::Stall);
    stall.seconds = 8;
    service.injectFault("getNoteContent", 2, stall);

    OneWayRunner runner;
    std::vector<OneWayResult> endings;
    // The job holds shared pointers to all it uses and runs while the test goes on polling, so
    // client, notes, text and dates live as long as the job does. It gets its own text and dates
    // objects, not the fixture's.
    auto shared = std::make_shared<NoteServiceClient>(*client);
    auto notes = std::make_shared<std::vector<EvernoteImportList::Note>>(pick({"A", "B", "C"}));
    auto textPtr = std::make_shared<FunctionText>();
    auto datesPtr = std::make_shared<FunctionDates>(QStringLiteral("UTC"), QStringLiteral("en_US"));
    runner.start(
        [shared, notes, textPtr, datesPtr](OneWayProgress& p) {
            return importNotes(*shared, *notes, p, *textPtr, *datesPtr);
        },
        {}, [&](const OneWayResult& r) { endings.push_back(r); });
    // One note stored and the second in hand means the job has reached the stalled note, so the
    // stop falls in the middle of the work and not before it or after it.
    ASSERT_EVENTUALLY(storedNotes().size() == 1 && runner.progress().current() == 2);
    runner.stop();
    ASSERT_EVENTUALLY_EQ(endings.size(), size_t(1));
    EXPECT_EQ(endings.front().ending, OneWayEnding::Stopped);
    // B was cut off in its content call and C never begun, so A alone may be there.
    ASSERT_EQ(storedNotes().size(), 1);
    EXPECT_EQ(storedNotes().front().title(), "A");
}

} // namespace
