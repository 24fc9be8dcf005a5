// The Drive import: documents become notes of "no folder" with their
// pictures, the footer's bounds, packages that cannot be read leave nothing,
// a stop keeps what was stored, five failed downloads end the import.

#include "OneWayFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/SyncBits.h"

#include "toolkit/text/ZipArchive.h"

#include <QFileInfo>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Documents reach the fake Drive in two ways: built from a note, as an export would leave them, or
// packed by hand with addPackage when a test needs contents no export writes. runImport then takes
// them through a DriveImportJob, and the tests compare the stored notes, the picture files and
// what is left under the data home.
class ImportJobTest : public OneWayFixture {
protected:
    DriveFile plain(const QString& title, const QString& body)
    {
        DocxNoteSource s;
        s.text = body;
        s.info.setTitle(title);
        return document(title, s);
    }
    // Counts the whole table, so a note stored but not reported by the job shows up too.
    int notes() { return count("SELECT COUNT(*) FROM note"); }

    // An 8-point JPEG of one colour.
    static QByteArray jpegOf(const QColor& colour)
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(img.save(&buffer, "JPG"));
        return bytes;
    }
    // A text document's content.xml around the paragraphs given.
    static QByteArray odtContent(const QByteArray& paragraphs)
    {
        // The paragraphs go in as raw XML without escaping, so callers can pass picture frames.
        // They must be well formed and use only the prefixes declared here.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>"
            + paragraphs + "</office:text></office:body></office:document-content>";
    }
    // A package of the entries (name, data) stored as a document of the
    // fake Drive; its id, empty when the package could not be written.
    QString addPackage(const QString& title, const QList<std::pair<QString, QByteArray>>& entries)
    {
        // The folder and the package in it go when this function returns, so the bytes are read
        // before that.
        QTemporaryDir scratch;
        const QString zipPath = scratch.filePath("package.odt");
        ZipWriter zip;
        bool ok = zip.create(zipPath);
        // Entry names are passed on as given, even those with "../" in them. After the first
        // failure the rest is skipped, since ok is tested first.
        for (const auto& [name, data] : entries)
            ok = ok && zip.addData(data, name);
        // A zip's directory is written at its end, so the archive must be closed before it is read
        // back.
        ok = ok && zip.close();
        QFile z(zipPath);
        if (!ok || !z.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the package could not be written";
            return {};
        }
        // The first field, the id, is left empty for the fake to fill in; the call returns the one
        // it gave.
        return fake->addFile({{}, title, {}, kOdtMimeType, false, {}, {}, {"root"}, z.readAll(), kOdtMimeType, 1});
    }
};

} // namespace

TEST_F(ImportJobTest, ANoteWithPhotoDrawingAndMapArrivesInNoFolder)
{
    // The pictures must be in the data home before the document is made from the note that names
    // them.
    picture("image", "p1.jpg", Qt::red);
    picture("draw", "d1.jpg", Qt::green);
    picture("map", "m1.jpg", Qt::yellow);
    const QString body = "Walk\n\nA\n\nB\n\nC\n\nEnd";
    DocxNoteSource s;
    s.text = body;
    s.info.setHtml(0x1 | 0x10 | 0x100);
    // Each position is the empty line after its letter. A is at 6, B at 9 and C at 12, so the
    // attach info becomes IMAGE|8|DRAW|11|MAP|14, and the import has to give back the same string.
    const int p1 = int(body.indexOf("A\n") + 2), p2 = int(body.indexOf("B\n") + 2);
    const int p3 = int(body.indexOf("C\n") + 2);
    s.attachinfo = QStringLiteral("IMAGE|%1|DRAW|%2|MAP|%3").arg(p1).arg(p2).arg(p3);
    s.image = "p1.jpg";
    s.draw = "d1.jpg";
    // Two coordinates, an empty field, then the file name. The import keeps the coordinates and
    // changes only the name.
    s.map = "35.68|139.76||m1.jpg";
    const DriveFile doc = document("Walk", s);

    DriveImportJob job(DriveStore(*gDBAccess), service.get());
    ImportEnd end;
    runImport(job, {doc}, end);
    ASSERT_EQ(end.ending, DriveImportJob::Ending::Finished) << end.errorText.toStdString();
    ASSERT_EQ(job.importedNotes().size(), 1);
    const int idx = job.importedNotes().first();
    const Data_Note got = *gDBAccess->getNoteWithIdx(idx);
    EXPECT_EQ(got.title(), "Walk");
    EXPECT_EQ(got.settitle(), 1);
    EXPECT_EQ(got.folderidx(), 0);
    EXPECT_EQ(got.html(), 0x1 | 0x10 | 0x100);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), body);
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), s.attachinfo);
    // The new file names carry the clock's reading, so the clock must read the same here as it did
    // during the import.
    const QString t = QString::number(qint64(Clock::now()));
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), QStringLiteral("img_%1.jpg").arg(t));
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(idx), QStringLiteral("draw_%1.jpg").arg(t));
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), QStringLiteral("35.68|139.76||map_%1.jpg").arg(t));
    // Entered like a note written by hand: every account sends it next time.
    EXPECT_TRUE(noteRow(idx, a1).beLUpdated() & SyncBits::Created);
    EXPECT_TRUE(noteRow(idx, ever).beLUpdated() & SyncBits::Created);
    // The note keeps no link to the document it came from; to the sync it is a new note.
    EXPECT_TRUE(noteRow(idx, a1).servnoteid().isEmpty());
    EXPECT_EQ(job.progress(), 1.0);
    // Nothing of the download is left behind.
    EXPECT_TRUE(filesUnderHome("/backup/").isEmpty()) << filesUnderHome("/backup/").join(", ").toStdString();
}

TEST_F(ImportJobTest, TwoMapsBothListedTheFirstFillsTheMapColumn)
{
    const QByteArray jpeg = jpegOf(Qt::blue);
    // Both pictures have the same pixels. Only the EXIF comment tells the import that each is a
    // map, and where.
    const QByteArray first = text.setExifUserCommentWithImageData(jpeg, "Quilo|MAP|37.5|127.0");
    const QByteArray second = text.setExifUserCommentWithImageData(jpeg, "Quilo|MAP|1.5|2.5");
    const QByteArray content =
        odtContent("<text:p>Route</text:p>"
                   "<text:p><draw:frame><draw:image xlink:href=\"Pictures/a.jpg\"/></draw:frame></text:p>"
                   "<text:p>Then</text:p>"
                   "<text:p><draw:frame><draw:image xlink:href=\"Pictures/b.jpg\"/></draw:frame></text:p>");
    const QString id =
        addPackage("Maps", {{"content.xml", content}, {"Pictures/a.jpg", first}, {"Pictures/b.jpg", second}});
    ASSERT_FALSE(id.isEmpty());
    DriveImportJob job(DriveStore(*gDBAccess), service.get());
    ImportEnd end;
    runImport(job, {metadata(id)}, end);
    ASSERT_EQ(end.ending, DriveImportJob::Ending::Finished);
    const int idx = job.importedNotes().value(0);
    const QStringList info = gDBAccess->getNoteAttachInfo(idx).split('|');
    // A kind and a position for each picture: two maps make four parts.
    ASSERT_EQ(info.size(), 4) << info.join('|').toStdString();
    EXPECT_EQ(info[0], "MAP");
    EXPECT_EQ(info[2], "MAP");
    const QString t = QString::number(qint64(Clock::now()));
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), QStringLiteral("37.5|127.0||map_%1.jpg").arg(t));
    // Both maps would get the same name from the clock, so the second takes the suffix _1.
    EXPECT_TRUE(QFile::exists(DataHome::quiloFolder() + QStringLiteral("/map/map_%1_1.jpg").arg(t)));
    // Two maps still set the one map bit.
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->html(), 0x10);
}

TEST_F(ImportJobTest, FooterSettingsComeBackWithinTheirBounds)
{
    // The first row lies just above the limits for font and background and well above the one for
    // size, and falls back to 0, 16 and 0. The second row holds the highest values tried that are
    // kept.
    struct Case {
        int fontidx, fontsize, bgidx;
        int wantFont, wantSize, wantBg;
    } cases[] = {
        {139, 200, 18, 0, 16, 0},
        {138, 127, 17, 138, 127, 17},
        {3, 20, 5, 3, 20, 5},
    };
    for (const Case& c : cases) {
        DocxNoteSource s;
        s.text = "styled";
        s.info.setFontidx(c.fontidx);
        s.info.setFontsize(c.fontsize);
        s.info.setBgidx(c.bgidx);
        s.info.setPriority(2);
        // A new job for each case, so the first imported note is the one of this case.
        DriveImportJob job(DriveStore(*gDBAccess), service.get());
        ImportEnd end;
        runImport(job, {document("Styled", s)}, end);
        ASSERT_EQ(end.ending, DriveImportJob::Ending::Finished);
        const Data_Note got = *gDBAccess->getNoteWithIdx(job.importedNotes().value(0));
        EXPECT_EQ(got.fontidx(), c.wantFont) << c.fontidx;
        EXPECT_EQ(got.fontsize(), c.wantSize) << c.fontsize;
        EXPECT_EQ(got.bgidx(), c.wantBg) << c.bgidx;
        EXPECT_EQ(got.priority(), 2);
    }
}

TEST_F(ImportJobTest, APackageThatCannotBeUnpackedLeavesNoFilesAndTheOthersArrive)
{
    const DriveFile good1 = plain("One", "first");
    // The file is listed as an ODT, so the download itself succeeds and the failure comes at the
    // unpacking. It stands between two good documents to show that the run goes on.
    const QString bad = fake->addFile({{}, "Broken", {}, kOdtMimeType, false, {}, {}, {"root"}, "not a zip at all",
                                       kOdtMimeType, 1});
    const DriveFile good2 = plain("Two", "second");
    DriveImportJob job(DriveStore(*gDBAccess), service.get());
    ImportEnd end;
    runImport(job, {good1, metadata(bad), good2}, end);
    EXPECT_EQ(end.ending, DriveImportJob::Ending::FinishedWithErrors);
    EXPECT_TRUE(job.uploadError());
    EXPECT_EQ(job.importedNotes().size(), 2);
    // The table agrees with the job's list: the broken document left no half-made note.
    EXPECT_EQ(notes(), 2);
    EXPECT_TRUE(filesUnderHome("/backup/").isEmpty()) << filesUnderHome("/backup/").join(", ").toStdString();
    EXPECT_TRUE(filesUnderHome("extract").isEmpty());
}

TEST_F(ImportJobTest, AStopMidWayKeepsTheNotesStored)
{
    const QList<DriveFile> docs = {plain("One", "1"), plain("Two", "2"), plain("Three", "3")};
    DriveImportJob job(DriveStore(*gDBAccess), service.get());
    // The stop comes while the first document is being stored.
    job.setOffThread([&job](QObject* ctx, std::function<void()> work, std::function<void()> then) {
        // The step is finished before the stop is asked for, so the first note is already stored
        // when the job next looks. It must keep that note and start neither of the others.
        work();
        job.stop();
        QMetaObject::invokeMethod(ctx, then, Qt::QueuedConnection);
    });
    ImportEnd end;
    runImport(job, docs, end);
    EXPECT_EQ(end.ending, DriveImportJob::Ending::Stopped);
    // The stop is reported once, although the queued continuation still arrives after it.
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(job.importedNotes().size(), 1);
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(gDBAccess->getNoteWithIdx(job.importedNotes().first())->title(), "One");
    EXPECT_FALSE(job.running());
}

TEST_F(ImportJobTest, ADownloadFailingFiveTimesEndsTheImportWithItsText)
{
    // Both sides of the limit: after 4 failures the fifth try succeeds and all three notes arrive,
    // while a fifth failure ends the import.
    for (int failures : {4, 5}) {
        // Both rounds use the same store, so the notes of the first must go before the second is
        // counted.
        sql("DELETE FROM note");
        const QList<DriveFile> docs = {plain("First", "1"), plain("Second", "2"), plain("Third", "3")};
        // Only the second document's export path fails, from its first request on. Each round
        // makes new documents, so the fault is tied to that round's id.
        fake->addFault({"GET", "/export/" + docs[1].id, 1, failures, 503, "backendError"});
        DriveImportJob job(DriveStore(*gDBAccess), service.get());
        job.setHelpAddress("https://help.example/drive");
        ImportEnd end;
        runImport(job, docs, end);
        if (failures == 4) {
            EXPECT_EQ(end.ending, DriveImportJob::Ending::Finished);
            EXPECT_EQ(notes(), 3);
            continue;
        }
        EXPECT_EQ(end.ending, DriveImportJob::Ending::DownloadFailed);
        EXPECT_TRUE(job.uploadError());
        EXPECT_EQ(notes(), 1);   // the first stays; the third is never started
        // The count stands at the document that failed, not at the number stored.
        EXPECT_EQ(job.currentProcessCount(), 2);
        // The text names the document that failed by its title.
        EXPECT_TRUE(end.errorText.startsWith("This error message is from Google Docs.\n\nDownload Note : \"Second\"\n"))
            << end.errorText.toStdString();
        EXPECT_TRUE(end.errorText.endsWith("visit https://help.example/drive"));
    }
}

TEST_F(ImportJobTest, NothingTickedFinishesAtOnce)
{
    DriveImportJob job(DriveStore(*gDBAccess), service.get());
    ImportEnd end;
    runImport(job, {}, end);
    // The end is reported for an empty list too; a caller waiting for it would otherwise wait for
    // ever.
    EXPECT_EQ(end.ending, DriveImportJob::Ending::Finished);
    // With nothing to count, progress stays at 0.0, where a full run ends at 1.0.
    EXPECT_EQ(job.progress(), 0.0);
}

TEST_F(ImportJobTest, AHostilePackageWritesNothingOutsideItsFolderAndReadsOnlyItsOwnPictures)
{
    // A picture outside the package that a path in it names: never read.
    picture("image", "secret.jpg", Qt::black);
    // Three picture links: one climbs out of the package by a relative path, one is absolute, and
    // one names an entry of the package.
    const QByteArray content =
        odtContent("<text:p>Hello</text:p>"
                   "<text:p><draw:frame><draw:image xlink:href=\"../../../image/secret.jpg\"/></draw:frame></text:p>"
                   "<text:p><draw:frame><draw:image xlink:href=\"/tmp/evil-abs.jpg\"/></draw:frame></text:p>"
                   "<text:p><draw:frame><draw:image xlink:href=\"Pictures/ok.jpg\"/></draw:frame></text:p>");
    // The entry names try the same on the writing side: one level up, three levels up, and an
    // absolute path.
    const QString id = addPackage("Hostile", {{"content.xml", content},
                                              {"../evil-entry.txt", "pwned"},
                                              {"../../../evil-entry2.txt", "pwned"},
                                              {"/tmp/evil-entry3.txt", "pwned"},
                                              {"Pictures/ok.jpg", jpegOf(Qt::magenta)}});
    ASSERT_FALSE(id.isEmpty());
    DriveImportJob job(DriveStore(*gDBAccess), service.get());
    ImportEnd end;
    runImport(job, {metadata(id)}, end);
    // The odd entries and links do not count as errors: the run ends as Finished, not
    // FinishedWithErrors.
    ASSERT_EQ(end.ending, DriveImportJob::Ending::Finished);
    const int idx = job.importedNotes().value(0);
    // Only the package's own picture became an attachment.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx).split('|').size(), 1);
    EXPECT_TRUE(filesUnderHome("evil").isEmpty()) << filesUnderHome("evil").join(", ").toStdString();
    // filesUnderHome looks only inside the data home, so the two places outside it are checked by
    // their full paths.
    EXPECT_FALSE(QFile::exists("/tmp/evil-entry3.txt"));
    EXPECT_FALSE(QFile::exists(QFileInfo(home->path()).absolutePath() + "/evil-entry.txt"));
    EXPECT_TRUE(filesUnderHome("/backup/").isEmpty());
}
