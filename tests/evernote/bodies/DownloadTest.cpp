// Notes that come down from the service: picture types and names, the
// footer's fields, tags kept on update, and fetch failures that lose nothing.
#include "StoreFaults.h"
#include "TransferFixture.h"

#include "store/NoteAttachColumns.h"

#include <QDir>

namespace {

// Adds nothing to TransferFixture; it gives these tests a suite name and FetchFaultTest a base.
class DownloadTest : public TransferFixture {};

// The service's text is "ab", so the first element stands at position 2, and a second one at 3,
// because an element takes up one place. The checks cover the html bits, the columns in the store
// and the files on disk, which must agree with each other.
TEST_F(DownloadTest, PictureTypesAndNames)
{
    // Not an image at all, and sent with the type application/pdf, so it must reach neither the
    // store nor the folder.
    const QByteArray pdf("%PDF-1.4 not a picture");
    struct Case {
        const char* what;
        QList<ServicePicture> pictures;
        QStringList photos;
        int html;
        QString attachinfo;
    } cases[] = {
        {"a PNG is stored as a JPEG", {{pictureData(Qt::red, "PNG"), "image/png"}}, {"img_1781000000.jpg"}, 0x1,
         "IMAGE|2"},
        {"a PDF is not stored", {{pdf, "application/pdf"}}, {}, 0, ""},
        {"two photos in one second", {{pictureData(Qt::red)}, {pictureData(Qt::green)}},
         {"img_1781000000.jpg", "img_1781000000_1.jpg"}, 0x1, "IMAGE|2|IMAGE|3"},
        {"a skipped element takes its position with it", {{pdf, "application/pdf"}, {pictureData(Qt::blue)}},
         {"img_1781000000.jpg"}, 0x1, "IMAGE|3"},
    };
    for (const Case& c : cases) {
        // The picture names come from the time in seconds, which is the same for the rows. With
        // the files of the row before still there, the next photo would be named
        // img_1781000000_1.jpg and the folder check would list both.
        QDir(DataHome::quiloFolder() + "/image").removeRecursively();
        const std::string guid = serviceNote("Pictures", "ab", c.pictures);
        const auto note = transfer->downloadNote(withContent(guid), 0);
        ASSERT_TRUE(note) << c.what;
        EXPECT_EQ(note->html(), c.html) << c.what;
        EXPECT_EQ(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(note->idx())), c.photos) << c.what;
        EXPECT_EQ(gDBAccess->getNoteAttachInfo(note->idx()), c.attachinfo) << c.what;
        EXPECT_EQ(filesIn("image"), c.photos) << c.what << ": no thumbnails, nothing else";
        // FF D8 are the two bytes a JPEG starts with, so the PNG must really have been converted
        // and not just been given another extension.
        for (const QString& name : c.photos)
            EXPECT_TRUE(readAll(picturePath("image", name)).startsWith("\xFF\xD8")) << c.what;
    }
}

// The clamps and the date roll again, but through the full path: the fields are written as footer
// text, sent inside the content, read back and stored. 139, 128 and 18 are each one above the
// highest value kept, so the defaults 0, 16 and 0 come out.
TEST_F(DownloadTest, FooterFields)
{
    Data_Note out;
    out.setFontidx(139);
    out.setFontsize(128);
    out.setBgidx(18);
    out.setPriority(4);
    out.setNotetypeOnly(1);
    out.setRepeatmode(1);
    out.setRepeatunit(0);
    out.setRepeatcount(1);
    out.setNodate(0);
    // Five days back plus ten minutes. The footer keeps whole minutes, and this time is 20 seconds
    // past one. Five days on from the cut value is 1781000580, still after the fixed time, so the
    // lost seconds cannot push the rolled date below the lower bound.
    out.setDuedate(1781000000.0 - 5 * 86400 + 600);
    out.setCreatedate(1760000000.0);
    out.setRegdate(1760000000.0);
    const auto note = transfer->downloadNote(withContent(serviceNote("Due", "x", {}, text.getNoteInfoStr(out, 1))), 0);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->fontidx(), 0);
    EXPECT_EQ(note->fontsize(), 16);
    EXPECT_EQ(note->bgidx(), 0);
    EXPECT_EQ(note->priority(), 4);
    EXPECT_EQ(note->repeatmode(), 1);
    ASSERT_TRUE(note->duedate());
    EXPECT_GE(*note->duedate(), 1781000000.0) << "the passed due date rolled on";
    EXPECT_LT(*note->duedate(), 1781000000.0 + 86400);
    // The footer must not show up in the stored text.
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(note->idx()), "x");

    // The same path without a footer. The creation time here can come only from the service's
    // note, as there is no footer to carry one.
    const auto bare = transfer->downloadNote(withContent(serviceNote("Bare", "y", {})), 0);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->fontidx(), 0);
    EXPECT_EQ(bare->fontsize(), 16);
    EXPECT_EQ(bare->bgidx(), 0);
    EXPECT_EQ(bare->nodate(), 1);
    EXPECT_EQ(bare->priority(), 0);
    EXPECT_EQ(bare->createdate(), 1760000000.0);
}

// The box must be found whether the element is closed in itself or by an end tag, with single or
// double quotes, and with a line break inside the tag. Without a checked attribute the box is
// empty, as for Taxi. A div ends in a line break, the last one too, so the text ends with one.
TEST_F(DownloadTest, TodoFormsOfTheServiceKeepTheirBoxes)
{
    // Forms the service's own editor and other clients write.
    const QString body = QStringLiteral("<div><en-todo checked=\"false\"/>Buy return tickets</div>"
                                        "<div><en-todo checked='true' />Pack</div>"
                                        "<div><en-todo\n checked=\"true\"></en-todo>Passport</div>"
                                        "<div><en-todo></en-todo>Taxi</div>");
    const auto note = transfer->downloadNote(withContent(serviceNote("Trip", body)), 0);
    ASSERT_TRUE(note);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(note->idx()),
              QStringLiteral("◻Buy return tickets\n☑Pack\n☑Passport\n◻Taxi\n"));
    EXPECT_TRUE(note->html() & NoteDownload::CheckboxBit);
}

// The footer from the service names another tag, "elsewhere". The new text must come in while the
// local tag stays.
TEST_F(DownloadTest, UpdateKeepsLocalTags)
{
    const int idx = addLocalNote({"Tagged", "old", 0, {}, {}, {}, {}, "00000|home"});
    const QStringList before = gDBAccess->getTagsFromNote(idx);
    // Checks that the tag was stored in the first place; otherwise two empty lists would match at
    // the end and prove nothing.
    ASSERT_EQ(before, QStringList{"home"});
    Data_Note footerNote;
    footerNote.setTags("00000|elsewhere");
    const std::string guid = serviceNote("Tagged", "new", {}, text.getNoteInfoStr(footerNote, 1));
    const auto note = transfer->download2Note(idx, withContent(guid));
    ASSERT_TRUE(note);
    // The update must go into the row it was given and not into a new one.
    EXPECT_EQ(note->idx(), idx);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), "new");
    EXPECT_EQ(gDBAccess->getTagsFromNote(idx), before);
}

// The service's content has text but no picture element. The column, the html bit, the attachment
// info and the file must then stay as they were; the position stays 1 although the text grew from
// "ab" to "abc".
TEST_F(DownloadTest, ContentWithoutMediaKeepsThePictures)
{
    ASSERT_TRUE(writePicture(picturePath("image", "old.jpg"), pictureData(Qt::red)));
    const int idx = addLocalNote({"P", "ab", 0x1, "old.jpg", {}, {}, "IMAGE|1"});
    const auto note = transfer->download2Note(idx, withContent(serviceNote("P", "abc", {})));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->html(), 0x1);
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "old.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|1");
    EXPECT_TRUE(QFile::exists(picturePath("image", "old.jpg")));
}

// The starting point for the failure tests: a local note with three pictures, and a service
// version with the same title, other text and three other pictures. Updating it takes three
// fetches, which lets a test choose the one that fails.
class FetchFaultTest : public DownloadTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the lines below need its folders, store and service. An
        // ASSERT that fails in SetUp also keeps the test body from running.
        DownloadTest::SetUp();
        for (const char* name : {"o1.jpg", "o2.jpg", "o3.jpg"})
            ASSERT_TRUE(writePicture(picturePath("image", name), pictureData(Qt::gray)));
        // Only o1.jpg gets a thumbnail, so replacing the pictures must also work for the two
        // without one.
        ASSERT_TRUE(writePicture(picturePath("image", "thumb_o1.jpg"), pictureData(Qt::gray)));
        idx = addLocalNote({"Three", "abc", 0x1, "o1.jpg|o2.jpg|o3.jpg", {}, {}, "IMAGE|0|IMAGE|1|IMAGE|2"});
        before = filesIn("image");
        // Three colours give three different bodies and so three hashes, none of them equal to the
        // grey local pictures.
        guid = serviceNote("Three", "xyz", {{pictureData(Qt::red)}, {pictureData(Qt::green)}, {pictureData(Qt::blue)}});
    }

    int idx = -1;
    std::string guid;
    QStringList before;   // the picture files before the download
};

// The first picture has already been fetched when the second call fails. The note must keep its
// text, columns, html bits and files, and the failure is recorded as one sync error that lists one
// note. The same download is then run again without a fault and has to succeed.
TEST_F(FetchFaultTest, SecondOfThreeFetchesFailsAndNothingIsLost)
{
    service.injectFault("getResourceByHash", 2, faultOf(FakeNoteService::Fault::NotFound, 0, "Resource.hash"));
    const auto note = transfer->download2Note(idx, withContent(guid));
    EXPECT_FALSE(note);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), "abc");
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "o1.jpg|o2.jpg|o3.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|0|IMAGE|1|IMAGE|2");
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->html(), 0x1);
    // Compares the whole folder, so a file left over from the first, successful fetch would show
    // here.
    EXPECT_EQ(filesIn("image"), before);
    ASSERT_EQ(engine->syncErrors.size(), 1);
    ASSERT_TRUE(engine->syncErrors.at(0)->noteList);
    EXPECT_EQ(engine->syncErrors.at(0)->noteList->size(), 1);
    EXPECT_TRUE(transfer->updateCountHeld());

    // The next run meets the note again and takes the new pictures; the old
    // ones go with their thumbnails.
    const auto later = transfer->download2Note(idx, withContent(guid));
    ASSERT_TRUE(later);
    // Three underscores follow "xyz", at places 3, 4 and 5. These are the places that the
    // attachment info below gives to the three pictures.
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), "xyz___");
    QStringList after = before;
    for (const char* gone : {"o1.jpg", "o2.jpg", "o3.jpg", "thumb_o1.jpg"})
        after.removeAll(gone);
    after << "img_1781000000.jpg" << "img_1781000000_1.jpg" << "img_1781000000_2.jpg";
    // The new names were appended at the end, so the list is sorted to match the order in which
    // filesIn returns names.
    after.sort();
    EXPECT_EQ(filesIn("image"), after);
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|3|IMAGE|4|IMAGE|5");
}

// The second call is refused and made again, so three pictures take four calls. A wait that ends
// well must leave no sync error and must not hold the update count, unlike the failure above.
TEST_F(FetchFaultTest, RateLimitedFetchIsMadeAgainAfterItsWait)
{
    service.injectFault("getResourceByHash", 2, faultOf(FakeNoteService::Fault::RateLimit, 0, "", 3));
    const auto note = transfer->download2Note(idx, withContent(guid));
    ASSERT_TRUE(note);
    EXPECT_EQ(service.callCount("getResourceByHash"), 4);
    EXPECT_EQ(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(idx)).size(), 3);
    EXPECT_TRUE(engine->syncErrors.isEmpty());
    EXPECT_FALSE(transfer->updateCountHeld());
}

// The fault hits the third fetch, when two pictures have already come down. Neither a note row nor
// one of those two files may remain.
TEST_F(FetchFaultTest, NewNoteWithAFailedFetchIsNotStored)
{
    service.injectFault("getResourceByHash", 3, faultOf(FakeNoteService::Fault::SystemException, 1, "boom"));
    const int notes = count("SELECT COUNT(*) FROM note");
    EXPECT_FALSE(transfer->downloadNote(withContent(guid), 0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), notes);
    EXPECT_EQ(filesIn("image"), before);
    EXPECT_TRUE(transfer->updateCountHeld());
}

// Runs the same update over and over and lets the first write fail, then the second, and so on,
// until a run gets through without reaching the failing write. After each failed run the store and
// the picture folder must be what they were before it.
TEST_F(FetchFaultTest, AnUpdateThatFailsAtAnyWriteKeepsTheNoteAndItsPictures)
{
    // The note is known to the other accounts too: their rows are written in
    // the same change.
    newRow(idx);
    StoreFaults faults(*gDBAccess);
    int failurePoints = 0;
    // A failed run leaves no trace, so the next one starts from the same state and its write
    // number failAt is the next one along. The bound of 100 ends the loop should the fault keep
    // firing.
    for (int failAt = 1; failAt < 100; ++failAt) {
        const QString store = StoreFaults::snapshot(*gDBAccess);
        const QStringList files = filesIn("image");
        faults.failAt(failAt);
        const auto note = transfer->download2Note(idx, withContent(guid));
        // Whether the fault fired is read before failAt is set back to 0, and that happens before
        // the checks below go to the store.
        const bool fired = faults.fired();
        faults.failAt(0);
        // The update had fewer writes than failAt, so it ran undisturbed and must have succeeded.
        // This is the end of the search, and the result is checked like that of a normal update.
        if (!fired) {
            ASSERT_TRUE(note) << "no failure at write " << failAt;
            EXPECT_TRUE(StoreFaults::missingNamedFiles(*gDBAccess).isEmpty());
            QStringList after = before;
            for (const char* gone : {"o1.jpg", "o2.jpg", "o3.jpg", "thumb_o1.jpg"})
                after.removeAll(gone);
            after << "img_1781000000.jpg" << "img_1781000000_1.jpg" << "img_1781000000_2.jpg";
            after.sort();
            EXPECT_EQ(filesIn("image"), after);
            break;
        }
        ++failurePoints;
        EXPECT_FALSE(note) << "write " << failAt;
        EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), store) << "write " << failAt;
        EXPECT_TRUE(StoreFaults::missingNamedFiles(*gDBAccess).isEmpty())
            << "write " << failAt << ": " << StoreFaults::missingNamedFiles(*gDBAccess).join(", ").toStdString();
        EXPECT_EQ(filesIn("image"), files) << "write " << failAt;
        // The line above compares with the start of this run; this one compares with the start of
        // the test, so leftovers cannot build up from run to run.
        EXPECT_EQ(files, before);
    }
    // Guards against a loop that never saw a failure: it would pass the checks above without
    // having tested them.
    EXPECT_GE(failurePoints, 2);
}

} // namespace
