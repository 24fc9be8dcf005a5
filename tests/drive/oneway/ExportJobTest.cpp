// The Drive export: converted documents in the root without a touch, the
// quota's refusal part-way, notes too large for the service named, and a
// note sent twice making two copies.

#include "OneWayFixture.h"

#include "drive/oneway/DriveOneWayTexts.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"

#include <QDir>

#include <QFile>
#include <QImage>
#include <QRandomGenerator>

namespace {

// Each test stores its notes, runs a DriveExportJob to its end through runExport, then compares
// the job's own account of the run with the files and requests the fake Drive holds. The
// documents() declared here takes no title and hides the fixture's documents(title), so a test of
// this class must name the base class to reach that one.
class ExportJobTest : public OneWayFixture {
protected:
    Data_Note note(const QString& title, const QString& body)
    {
        // Read back by the index addNote gives, so the job gets the note as the store holds it.
        return *gDBAccess->getNoteWithIdx(addNote(0, title, body));
    }
    // A note whose document is larger than the service takes.
    Data_Note bigNote(const QString& title)
    {
        const QString dir = DataHome::quiloFolder() + "/image";
        QDir().mkpath(dir);
        QRandomGenerator rng(7);
        // Random bytes hardly shrink when zipped, so the picture's weight carries over into the
        // document. The fixed seed gives the same bytes on each run.
        QByteArray noise(2100000, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char(rng.bounded(256));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString name = title + ".jpg";
        EXPECT_TRUE(img.save(dir + "/" + name, "JPG"));
        QFile f(dir + "/" + name);
        // Append keeps the small JPEG at the front, so the file still begins as a real picture and
        // only its tail is noise.
        EXPECT_TRUE(f.open(QIODevice::Append));
        f.write(noise);
        f.close();
        // The text is 7 characters long with its line break, so position 7 in the attach info
        // below is the end of the text.
        const int idx = addNote(0, title, "Photo:\n");
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({name}, idx, true));
        EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|7", idx, true));
        // Read again after the two attachment updates, so that the row written back starts from
        // what they left.
        Data_Note n = *gDBAccess->getNoteWithIdx(idx);
        n.setHtml(0x1);
        EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(n, true));
        return n;
    }
    QList<FakeDriveFile> documents() const
    {
        QList<FakeDriveFile> out;
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType)
                out << f;
        return out;
    }
    // Counts requests by their path: it tells what was sent, where documents() tells what Drive
    // holds.
    int uploads() const
    {
        int n = 0;
        for (const FakeDriveRequest& r : fake->requests())
            n += r.path.startsWith("/upload/") ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(ExportJobTest, NotesGoToTheRootConvertedWithoutTouch)
{
    const QList<Data_Note> notes = {note("Milk\tlist", "milk\nbread"), note("Plans", "soon")};
    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    ExportEnd end;
    runExport(job, notes, end);
    ASSERT_EQ(end.ending, DriveExportJob::Ending::Finished) << end.error.toString().toStdString();
    ASSERT_EQ(documents().size(), 2);
    // The tab in the stored title arrives as a space.
    EXPECT_EQ(documents()[0].title, "Milk list");
    EXPECT_EQ(documents()[0].parents, QStringList{"root"});
    // This is the type of the bytes sent, while documents() picked the file by Drive's own
    // document type; together they show the conversion.
    EXPECT_EQ(documents()[0].contentType, "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    for (const FakeDriveRequest& r : fake->requests()) {
        EXPECT_FALSE(r.path.endsWith("/touch")) << r.path.toStdString();
        if (r.path.startsWith("/upload/")) {
            EXPECT_EQ(r.params.value("convert"), "true");
            EXPECT_NE(r.params.value("setModifiedDate"), "true");
        }
    }
    // Not linked to the sync: the rows still wait to be sent.
    EXPECT_TRUE(noteRow(notes[0].idx(), a1).servnoteid().isEmpty());
    EXPECT_EQ(job.currCount(), 2);
    EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/image/note.docx")) << "no note document left behind";
}

TEST_F(ExportJobTest, QuotaRefusesTheThirdOfFive)
{
    QList<Data_Note> notes;
    qint64 firstThree = 0;
    for (int i = 1; i <= 5; ++i) {
        notes << note(QStringLiteral("Note %1").arg(i), QStringLiteral("body %1").arg(i));
        if (i <= 3) {
            // Built from the note and its text to get the size of the document the job will send.
            // The quota below is right only while both come out equally large.
            DocxNoteSource s;
            s.info = notes.last();
            s.text = QStringLiteral("body %1").arg(i);
            firstThree += docxOf(s).size();
        }
    }
    // One byte short of three documents. With sizes of 100 each the quota would be 299: two take
    // 200, and the third finds 99 left.
    fake->setQuotaBytesTotal(firstThree - 1);
    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    ExportEnd end;
    runExport(job, notes, end);
    ASSERT_EQ(end.ending, DriveExportJob::Ending::Failed);
    EXPECT_EQ(end.error.reason, "storageQuotaExceeded");
    EXPECT_EQ(job.created().size(), 2);
    // The refusal ends the run, so notes 4 and 5 are not tried and count as not exported along
    // with note 3.
    EXPECT_EQ(documents().size(), 2);
    EXPECT_TRUE(job.uploadError());
    const QString text = DriveOneWayTexts::exportErrorText(end.error, job.outcomes());
    EXPECT_TRUE(text.contains("The user has exceeded their Drive storage quota")) << text.toStdString();
    EXPECT_TRUE(text.contains("Exported: \"Note 1\", \"Note 2\".")) << text.toStdString();
    EXPECT_TRUE(text.contains("Not exported: \"Note 3\", \"Note 4\", \"Note 5\".")) << text.toStdString();

    // A new start begins clean: with room again the whole list goes.
    fake->setQuotaBytesTotal(1LL << 30);
    ExportEnd again;
    runExport(job, notes, again);
    EXPECT_EQ(again.ending, DriveExportJob::Ending::Finished);
    EXPECT_FALSE(job.uploadError());
    // The second run starts from the first note again instead of going on at the third: 2
    // documents from before and 5 new ones make 7.
    EXPECT_EQ(documents().size(), 7);
}

TEST_F(ExportJobTest, TwoTooLargeNotesAreNamedAndTheGoodOneIsSent)
{
    // The large notes stand first and last, so the test shows both that the run goes on after one
    // and that one at the very end is still named.
    const QList<Data_Note> notes = {bigNote("Huge one"), note("Fine", "small"), bigNote("Huge two")};
    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    ExportEnd end;
    runExport(job, notes, end);
    ASSERT_EQ(end.ending, DriveExportJob::Ending::Finished) << end.error.toString().toStdString();
    ASSERT_EQ(documents().size(), 1);
    EXPECT_EQ(documents()[0].title, "Fine");
    // A single upload for three notes: the large ones are held back before any request, and the
    // run still counts as finished.
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(job.tooLargeTitles(), (QStringList{"Huge one", "Huge two"}));
    EXPECT_EQ(DriveOneWayTexts::tooLargeAlertText(job.tooLargeTitles()),
              LocalizedString("18_04") + "\n\n\"Huge one\", \"Huge two\"");
    EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/image/note.docx"));
}

TEST_F(ExportJobTest, ANoteExportedTwiceMakesTwoCopies)
{
    const Data_Note n = note("Twice", "same");
    // One job runs both rounds, so it must not remember the note from the first and skip it.
    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    for (int round = 0; round < 2; ++round) {
        ExportEnd end;
        runExport(job, {n}, end);
        ASSERT_EQ(end.ending, DriveExportJob::Ending::Finished);
    }
    ASSERT_EQ(documents().size(), 2);
    EXPECT_NE(documents()[0].id, documents()[1].id);
    EXPECT_EQ(documents()[1].title, "Twice");
}

TEST_F(ExportJobTest, AStopEndsBeforeTheNextNote)
{
    const QList<Data_Note> notes = {note("A", "a"), note("B", "b"), note("C", "c")};
    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    // Runs the local step at once instead of on a pool, which fixes the moment of the stop. When
    // currCount is 1, A has been sent and the step just done built B's document, so the stop falls
    // between building B and sending it.
    job.setOffThread([&job](QObject* ctx, std::function<void()> work, std::function<void()> then) {
        work();
        if (job.currCount() == 1)
            job.stop();
        // Queued, so the job goes on from the event loop after this function has returned, not
        // from inside its own call.
        QMetaObject::invokeMethod(ctx, then, Qt::QueuedConnection);
    });
    ExportEnd end;
    runExport(job, notes, end);
    EXPECT_EQ(end.ending, DriveExportJob::Ending::Stopped);
    EXPECT_EQ(documents().size(), 1);
    EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/image/note.docx")) << "the one built for B is gone too";
}
