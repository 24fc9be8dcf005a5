// Drive documents brought into the store: a note with every kind of picture
// and checkboxes coming back equal, picture names, the footer's clamps, an
// update with the other accounts' rows, and exports that are unreadable or
// hostile.

#include "StoreFaults.h"
#include "UnitsFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/SyncBits.h"
#include "toolkit/text/PictureMarks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

namespace {

// Gives each test two folders with Drive ids, Work and Inbox. upload() sends a note up from Work
// and download() brings a document into Inbox, so a round trip ends in a second note that can be
// compared with the first.
class NoteDownloadTest : public UnitsFixture {
protected:
    void SetUp() override
    {
        UnitsFixture::SetUp();
        // Passed by address, so addFolder can put the folder's Drive id in place of "new". The
        // tests later compare driveWork and driveInbox with the parent ids in the sync rows.
        driveWork = "new";
        work = addFolder("Work", &driveWork);
        driveInbox = "new";
        inbox = addFolder("Inbox", &driveInbox);
    }
    // Returns void because ASSERT_TRUE needs that. A failed save leaves this helper alone, and the
    // calling test still runs on.
    void picture(const QString& folder, const QString& name, Qt::GlobalColor colour)
    {
        const QString dir = DataHome::quiloFolder() + "/" + folder;
        QDir().mkpath(dir);
        QImage img(48, 32, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(dir + "/" + name, "JPG"));
    }
    // Sends the note up with a create unit; the document's file.
    DriveFile upload(int note)
    {
        auto u = unit(UnitType::CreateServerNote);
        u->itsSyncnotedb = noteRow(note, a1);
        u->itsSyncfolderdb = folderRow(work, a1);
        UnitOutcome out;
        run(*u, out);
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the ASSERT
        // macros. After a failure the caller still gets out.result, whatever it holds.
        EXPECT_FALSE(out.error) << out.error.toString().toStdString();
        return out.result;
    }
    // Brings a document in as a new note of Inbox; its idx, or -1.
    int download(const DriveFile& file, DriveError* error = nullptr)
    {
        auto u = unit(UnitType::CreateLocalNote);
        u->driveFile = file;
        u->itsSyncfolderdb = folderRow(inbox, a1);
        UnitOutcome out;
        run(*u, out);
        // Copied before the early return and also on success, so the caller's variable always
        // shows how this run ended.
        if (error)
            *error = out.error;
        if (out.error)
            return -1;
        // The unit's result is not used to find the new note: the highest idx in Inbox is taken
        // instead. MAX over no rows is NULL, which toInt() turns into 0 and the next line into -1.
        const int newest = scalar(QStringLiteral("SELECT MAX(idx) FROM note WHERE folderidx = %1").arg(inbox)).toInt();
        return newest > 0 ? newest : -1;
    }
    // Every file name under the data home's parent that is not inside it.
    QStringList filesOutsideHome(const QString& nameContains) const
    {
        QStringList out;
        // Without the Subdirectories flag this looks only at files lying directly in the parent
        // directory. The name is searched for in the whole path, not just in the file name.
        QDirIterator it(QFileInfo(home->path()).absolutePath(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(nameContains))
                out << f;
        }
        // The second pass walks the data home itself with all its subfolders, so a match in there
        // is reported too. Only paths containing "/backup/unit-" are left out.
        QDirIterator in(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (in.hasNext()) {
            const QString f = in.next();
            if (f.contains(nameContains) && !f.contains("/backup/unit-"))
                out << f;
        }
        return out;
    }

    QString driveWork, driveInbox;
    int work = 0, inbox = 0;
};

} // namespace

// Sends a note up and brings its document back as another note, then compares text, flags, picture
// positions, picture files and sync rows. Nothing may change on the way but the folder and the
// picture names.
TEST_F(NoteDownloadTest, ANoteWithEveryKindOfPictureComesBackEqual)
{
    picture("image", "p1.jpg", Qt::red);
    picture("image", "p2.jpg", Qt::blue);
    picture("draw", "d1.jpg", Qt::green);
    picture("map", "m1.jpg", Qt::yellow);
    // Each picture stands on a line of its own, as the editor keeps them.
    const QString body = QString::fromUtf16(u"Trip\n\u2611 tickets\n\u25FB hotel\n\nA\n\nB\n\nC\n\nEnd");
    Data_Note base;
    base.setHtml(0x1 | 0x10 | 0x100 | 0x10000);
    const int note = addNote(work, "Trip", body, base);
    // Each position is the offset of the empty line that holds the picture. "hotel" starts at 17,
    // so p1 is 17 + 6 = 23; A stands at 24, B at 27 and C at 30, which gives 26, 29 and 32. The
    // attach string becomes IMAGE|23|IMAGE|26|DRAW|29|MAP|32.
    const int p1 = int(body.indexOf("hotel\n") + 6);
    const int p2 = int(body.indexOf("A\n") + 2);
    const int p3 = int(body.indexOf("B\n") + 2);
    const int p4 = int(body.indexOf("C\n") + 2);
    const QString attach = QStringLiteral("IMAGE|%1|IMAGE|%2|DRAW|%3|MAP|%4").arg(p1).arg(p2).arg(p3).arg(p4);
    // The names stand in the same order as the two IMAGE entries of attach: p1.jpg belongs to
    // offset 23 and p2.jpg to 26.
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"p1.jpg", "p2.jpg"}, note, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"d1.jpg"}, note, true));
    // Four fields split by bars, the third empty and the last the picture's file name. The empty
    // field has to survive the round trip, as the check on getNoteAttachMap shows.
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("35.68|139.76||m1.jpg", note, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(attach, note, true));

    const DriveFile doc = upload(note);
    const int back = download(metadata(doc.id));
    ASSERT_GT(back, 0);
    ASSERT_NE(back, note);
    const Data_Note got = *gDBAccess->getNoteWithIdx(back);
    EXPECT_EQ(got.title(), "Trip");
    EXPECT_EQ(got.html(), 0x1 | 0x10 | 0x100 | 0x10000);
    EXPECT_EQ(got.folderidx(), inbox);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(back).toStdString(), body.toStdString());
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(back), attach);
    // Two photos in one second: the plain name and the name with counter 1.
    const QString t = QString::number(qint64(Clock::now()));
    // The expected names are built from the clock as read after the download, so they match only
    // if it still gives the same whole number as when the pictures were named.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(back), QStringLiteral("img_%1.jpg|img_%1_1.jpg").arg(t));
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(back), QStringLiteral("draw_%1.jpg").arg(t));
    EXPECT_EQ(gDBAccess->getNoteAttachMap(back), QStringLiteral("35.68|139.76||map_%1.jpg").arg(t));
    for (const QString& f : {"image/img_" + t + ".jpg", "image/img_" + t + "_1.jpg", "draw/draw_" + t + ".jpg",
                             "map/map_" + t + ".jpg"})
        EXPECT_TRUE(QFile::exists(DataHome::quiloFolder() + "/" + f)) << f.toStdString();
    // The download leaves no thumb_ file beside the new picture.
    EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/image/thumb_img_" + t + ".jpg"));

    // Rows: linked for this account, new for the others.
    const Data_SyncNote own = noteRow(back, a1);
    EXPECT_EQ(own.servnoteid(), doc.id);
    EXPECT_EQ(own.servparentfid(), driveWork);
    EXPECT_EQ(own.beLUpdated(), 0);
    // The other rows have never had this note, so it must stand there as created and still to be
    // sent, while the row that brought it down has nothing pending.
    EXPECT_EQ(noteRow(back, a6).beLUpdated(), SyncBits::Created);
    EXPECT_EQ(noteRow(back, ever).beLUpdated(), SyncBits::Created);
    EXPECT_EQ(noteRow(back, ever).localparentfid(), inbox);
}

// The first case lies one above the highest values that are kept, the second exactly on them. A
// value out of range does not go to the nearest bound: font 139 becomes 0, size 128 becomes 16 and
// background 18 becomes 0.
TEST_F(NoteDownloadTest, FooterValuesOutOfRangeAreClamped)
{
    struct Case {
        int fontidx, fontsize, bgidx;
        int wantFont, wantSize, wantBg;
    } cases[] = {
        {139, 128, 18, 0, 16, 0},
        {138, 127, 17, 138, 127, 17},
    };
    for (const Case& c : cases) {
        Data_Note base;
        base.setFontidx(c.fontidx);
        base.setFontsize(c.fontsize);
        base.setBgidx(c.bgidx);
        const int note = addNote(work, "Styled", "x", base);
        const int back = download(metadata(upload(note).id));
        ASSERT_GT(back, 0);
        const Data_Note got = *gDBAccess->getNoteWithIdx(back);
        EXPECT_EQ(got.fontidx(), c.wantFont) << c.fontidx;
        EXPECT_EQ(got.fontsize(), c.wantSize) << c.fontsize;
        EXPECT_EQ(got.bgidx(), c.wantBg) << c.bgidx;
    }
}

TEST_F(NoteDownloadTest, UpdateRewritesTheNoteAndMarksTheOtherAccounts)
{
    const int note = addNote(work, "Plan", "first");
    const DriveFile doc = upload(note);
    // Makes the row look uploaded with nothing pending, so the Changed bit expected at the end can
    // come only from the update.
    sql(QStringLiteral("UPDATE syncnote_ever SET servnoteid = 'en', belocalupdated = 0 WHERE localnoteid = %1").arg(note));

    DocxNoteSource changed;
    changed.text = "second\nthird";
    // The DOCX is built from the note's present data, titled "Plan", while the Drive file is
    // called "Plan v2". The title expected below therefore has to come from the file's metadata.
    changed.info = *gDBAccess->getNoteWithIdx(note);
    const QByteArray docx = docxOf(changed);
    const QString replaced = fake->addFile({{}, "Plan v2", {}, kDriveDocumentMimeType, false, {}, {}, {driveWork}, docx,
                                           kDocxMimeType, 1});
    DriveFile server = metadata(replaced);
    // The replacement is a separate file with its own id, so the note's row is pointed at it
    // before the unit reads that row.
    Data_SyncNote row = noteRow(note, a1);
    row.setServnoteid(replaced);
    ASSERT_TRUE(row.updateToDB(1));

    auto u = unit(UnitType::UpdateLocalNote);
    u->itsSyncnotedb = noteRow(note, a1);
    u->itsSyncfolderdb = folderRow(work, a1);
    u->driveFile = server;
    UnitOutcome out;
    run(*u, out);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(note), "second\nthird");
    EXPECT_EQ(gDBAccess->getNoteWithIdx(note)->title(), "Plan v2");
    EXPECT_EQ(noteRow(note, a1).beLUpdated(), 0);
    EXPECT_EQ(noteRow(note, ever).beLUpdated(), SyncBits::Changed);
    (void)doc;
}

// The note lies in Work, whose sync is switched off, and the unit is handed Inbox's folder row.
// The unit must finish exactly once, without an error, and leave the note in the store.
TEST_F(NoteDownloadTest, AMovedDocumentInTheTrashOfAFolderThatDoesNotSyncEndsItsUnit)
{
    const int note = addNote(work, "Moved", "x");
    const DriveFile doc = upload(note);
    sql(QStringLiteral("UPDATE syncfolder_google SET dosync = 0 WHERE localfolderid = %1").arg(work));
    // Only this copy of the metadata is changed. The fake Drive still holds the document untrashed
    // in its old folder, so the unit learns of the move and the trashing from driveFile.
    DriveFile moved = metadata(doc.id);
    moved.parents = {"elsewhere"};
    moved.trashed = true;
    auto u = unit(UnitType::UpdateLocalNote);
    u->itsSyncnotedb = noteRow(note, a1);
    u->itsSyncfolderdb = folderRow(inbox, a1);
    u->driveFile = moved;
    UnitOutcome out;
    run(*u, out);
    EXPECT_EQ(out.completions, 1);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), 1);
}

// The file claims to be an ODT but its bytes are no zip. The unit must end with its own local
// error, and no half-made note may remain.
TEST_F(NoteDownloadTest, AnExportThatCannotBeReadFailsTheUnit)
{
    const QString id = fake->addFile({{}, "Broken", {}, kOdtMimeType, false, {}, {}, {driveInbox}, "not a zip at all",
                                      kOdtMimeType, 1});
    DriveError error;
    EXPECT_EQ(download(metadata(id), &error), -1);
    EXPECT_EQ(error.domain, kUnitLocalErrorDomain);
    EXPECT_EQ(error.code, UnitLocalError::ExportUnreadable);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), 0);
}

TEST_F(NoteDownloadTest, AHostileExportWritesNothingOutsideItsFolder)
{
    // A real JPEG, so that the path is what sets the stray pictures apart from Pictures/ok.jpg,
    // not their bytes.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QTemporaryDir scratch;
    ASSERT_TRUE(img.save(scratch.filePath("ok.jpg"), "JPG"));
    QFile okFile(scratch.filePath("ok.jpg"));
    ASSERT_TRUE(okFile.open(QIODevice::ReadOnly));
    const QByteArray jpeg = okFile.readAll();

    // Four pictures are referenced: one by a path that climbs with "..", one by an absolute path,
    // one that starts in Pictures and then climbs out, and one inside the package.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>"
        "<text:p>Hello</text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"../../evil-up.jpg\"/></draw:frame></text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"/tmp/evil-abs.jpg\"/></draw:frame></text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/../../../evil-mid.jpg\"/></draw:frame></text:p>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/ok.jpg\"/></draw:frame></text:p>"
        "</office:text></office:body></office:document-content>";
    const QString zipPath = scratch.filePath("hostile.odt");
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.create(zipPath));
        ASSERT_TRUE(zip.addData(content, "content.xml"));
        // The entry names climb or are absolute as well, so unpacking by entry name is tested
        // along with following the references in content.xml.
        ASSERT_TRUE(zip.addData("pwned", "../evil-entry.txt"));
        ASSERT_TRUE(zip.addData("pwned", "../../evil-entry2.txt"));
        ASSERT_TRUE(zip.addData("pwned", "/tmp/evil-entry3.txt"));
        ASSERT_TRUE(zip.addData(jpeg, "../evil-up.jpg"));
        ASSERT_TRUE(zip.addData(jpeg, "Pictures/ok.jpg"));
        ASSERT_TRUE(zip.close());
    }
    QFile z(zipPath);
    ASSERT_TRUE(z.open(QIODevice::ReadOnly));
    const QString id = fake->addFile({{}, "Hostile", {}, kOdtMimeType, false, {}, {}, {driveInbox}, z.readAll(),
                                      kOdtMimeType, 1});
    const int back = download(metadata(id));
    ASSERT_GT(back, 0);
    // Of the four references, at most one may end up as a picture name of the note.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(back).split('|').size(), 1);
    EXPECT_TRUE(filesOutsideHome("evil").isEmpty()) << filesOutsideHome("evil").join(", ").toStdString();
    // The absolute targets are checked by name, because filesOutsideHome looks only at the home
    // and at files directly in its parent.
    EXPECT_FALSE(QFile::exists("/tmp/evil-entry3.txt"));
    EXPECT_FALSE(QFile::exists("/tmp/evil-abs.jpg"));
}

TEST_F(NoteDownloadTest, ADocumentMovedBetweenSyncedFoldersMovesItsNote)
{
    const int note = addNote(work, "Travels", "x");
    const DriveFile doc = upload(note);
    sql(QStringLiteral("UPDATE syncnote_ever SET servnoteid = 'en', belocalupdated = 0 WHERE localnoteid = %1").arg(note));
    // The document keeps its id and gets a new parent, so metadata(doc.id) below reports the same
    // document in Inbox.
    FakeDriveFile moved = *fake->file(doc.id);
    moved.parents = {driveInbox};
    fake->addFile(moved);

    auto u = unit(UnitType::UpdateLocalNote);
    u->itsSyncnotedb = noteRow(note, a1);
    u->itsSyncfolderdb = folderRow(inbox, a1);
    u->driveFile = metadata(doc.id);
    UnitOutcome out;
    run(*u, out);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_EQ(gDBAccess->getNoteWithIdx(note)->folderidx(), inbox);
    const Data_SyncNote own = noteRow(note, a1);
    EXPECT_EQ(own.servparentfid(), driveInbox);
    EXPECT_EQ(own.localparentfid(), inbox);
    EXPECT_EQ(own.beLUpdated(), 0);
    EXPECT_EQ(noteRow(note, ever).localparentfid(), inbox);
    // Both bits are expected: the update rewrote the note and also changed its folder, and this
    // row has yet to send both.
    EXPECT_EQ(noteRow(note, ever).beLUpdated(), SyncBits::Changed | SyncBits::Moved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), 1);
}

// Repeats the same update, failing its first store write, then its second and so on, until a run
// meets no failure. If the update makes N writes, rounds 1 to N must each leave everything as it
// was, and round N + 1 must succeed.
TEST_F(NoteDownloadTest, AnUpdateThatFailsAtAnyWriteKeepsTheNoteAndItsPictures)
{
    picture("image", "p1.jpg", Qt::red);
    picture("draw", "d1.jpg", Qt::green);
    picture("map", "m1.jpg", Qt::yellow);
    const QString body = QStringLiteral("Trip\n\nA\n\nB\n\nC");
    Data_Note base;
    base.setHtml(0x10 | 0x100 | 0x10000);
    const int note = addNote(work, "Trip", body, base);
    // A stands at 6, B at 9 and C at 12, so this gives IMAGE|8|DRAW|11|MAP|12.
    const QString attach = QStringLiteral("IMAGE|%1|DRAW|%2|MAP|%3")
                               .arg(body.indexOf("A\n") + 2)
                               .arg(body.indexOf("B\n") + 2)
                               .arg(body.indexOf("C"));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"p1.jpg"}, note, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"d1.jpg"}, note, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("35.68|139.76||m1.jpg", note, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(attach, note, true));
    const DriveFile doc = upload(note);
    const QStringList oldFiles = {DataHome::quiloFolder() + "/image/p1.jpg", DataHome::quiloFolder() + "/draw/d1.jpg",
                                  DataHome::quiloFolder() + "/map/m1.jpg"};
    // Names carry their folder and are sorted, so two listings can be compared directly whatever
    // order the directories give.
    auto pictureFiles = [] {
        QStringList all;
        for (const char* folder : {"image", "draw", "map"})
            for (const QString& f : QDir(DataHome::quiloFolder() + "/" + folder).entryList(QDir::Files))
                all << QString::fromLatin1(folder) + "/" + f;
        all.sort();
        return all;
    };

    // Taken after the upload, so files already there are not mistaken for pictures that the final
    // update brings in.
    const QStringList filesAtStart = pictureFiles();
    StoreFaults faults(*gDBAccess);
    int failurePoints = 0;
    for (int failAt = 1; failAt < 100; ++failAt) {
        // Taken anew each round. As a failed round must change nothing, each round starts from the
        // same store and the same files.
        const QString before = StoreFaults::snapshot(*gDBAccess);
        const QStringList filesBefore = pictureFiles();
        auto u = unit(UnitType::UpdateLocalNote);
        u->itsSyncnotedb = noteRow(note, a1);
        u->itsSyncfolderdb = folderRow(work, a1);
        u->driveFile = metadata(doc.id);
        UnitOutcome out;
        // Armed just before the run, after the unit's rows and metadata have been fetched, and
        // disarmed right after it, so the checks below work on a store that no longer fails.
        faults.failAt(failAt);
        run(*u, out);
        const bool fired = faults.fired();
        faults.failAt(0);
        if (!fired) {
            // Past the last write: the update goes through and the old files
            // leave with it.
            ASSERT_FALSE(out.error) << out.error.toString().toStdString();
            EXPECT_TRUE(StoreFaults::missingNamedFiles(*gDBAccess).isEmpty())
                << StoreFaults::missingNamedFiles(*gDBAccess).join(", ").toStdString();
            for (const QString& f : oldFiles)
                EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
            // Every new picture is one the note names.
            const QString store = StoreFaults::snapshot(*gDBAccess);
            for (const QString& f : pictureFiles()) {
                if (!filesAtStart.contains(f)) {
                    // section() drops the folder, so "image/x.jpg" is looked up as "x.jpg", the
                    // form in which the note's columns name pictures.
                    EXPECT_TRUE(store.contains(f.section('/', 1))) << f.toStdString();
                }
            }
            break;
        }
        ++failurePoints;
        EXPECT_TRUE(out.error) << "write " << failAt;
        // Comparing the whole snapshot shows that writes made before the failing one were undone
        // too, not just the one that failed.
        EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), before) << "write " << failAt;
        EXPECT_TRUE(StoreFaults::missingNamedFiles(*gDBAccess).isEmpty())
            << "write " << failAt << ": " << StoreFaults::missingNamedFiles(*gDBAccess).join(", ").toStdString();
        // The old pictures stay, the new ones are gone again.
        EXPECT_EQ(pictureFiles(), filesBefore) << "write " << failAt;
    }
    // The change writes the note, its columns and the rows of three accounts.
    EXPECT_GE(failurePoints, 5);
}
