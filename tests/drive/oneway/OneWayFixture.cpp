/*
 * Prepares both ends of a one-way job and runs it. Pictures go to the data home, notes to the
 * store, and documents and faults to the fake Drive. runImport and runExport start a job and wait
 * until its callback has filled the caller's end record, so a test can read the result on the next
 * line.
 */
#include "OneWayFixture.h"

#include "platform/core/DataHome.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>

void OneWayFixture::picture(const QString& folder, const QString& name, Qt::GlobalColor colour)
{
    const QString dir = DataHome::quiloFolder() + "/" + folder;
    QDir().mkpath(dir);
    QImage img(48, 32, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(dir + "/" + name, "JPG"));
}

DriveFile OneWayFixture::document(const QString& title, const DocxNoteSource& source)
{
    return metadata(addDocument(QStringLiteral("root"), title, source));
}

QStringList OneWayFixture::filesUnderHome(const QString& part) const
{
    QStringList out;
    // Hidden files are included, so a leftover with a leading dot is found as well.
    QDirIterator it(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(part))
            out << f;
    }
    return out;
}

int OneWayFixture::documents(const QString& title) const
{
    int n = 0;
    for (const FakeDriveFile& f : fake->files())
        n += f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title ? 1 : 0;
    return n;
}

void OneWayFixture::failSecondInsert(int status, const char* reason, bool acted, int times)
{
    FakeDriveFault fault;
    fault.method = QStringLiteral("POST");
    fault.pathPart = QStringLiteral("/upload/drive/v2/files");
    // The first insert passes, and the fault answers from the second on, as many times in a row as
    // asked.
    fault.nth = 2;
    fault.times = times;
    fault.status = status;
    fault.reason = QString::fromLatin1(reason);
    fault.carriedOut = acted;
    fake->addFault(fault);
}

QList<Data_Note> OneWayFixture::notesTitled(const QStringList& titles)
{
    QList<Data_Note> notes;
    for (const QString& t : titles)
        notes << *gDBAccess->getNoteWithIdx(addNote(0, t, t + "\nsoon"));
    return notes;
}

void OneWayFixture::runImport(DriveImportJob& job, const QList<DriveFile>& docs, ImportEnd& end)
{
    // The callback writes into end by reference, so end must outlive the run.
    ASSERT_TRUE(job.start(docs, [&end](DriveImportJob::Ending e, const QString& text) {
        end.ending = e;
        end.errorText = text;
        ++end.calls;
    }));
    // The wait looks at end.calls, so each run needs a fresh record: one already used would end
    // the wait at once.
    ASSERT_EVENTUALLY_WITHIN(end.calls > 0, 30000);
}

void OneWayFixture::runExport(DriveExportJob& job, const QList<Data_Note>& notes, ExportEnd& end)
{
    ASSERT_TRUE(job.start(notes, [&end](DriveExportJob::Ending e, const DriveError& error) {
        end.ending = e;
        end.error = error;
        ++end.calls;
    }));
    // As for the import, a job started again needs a new ExportEnd.
    ASSERT_EVENTUALLY_WITHIN(end.calls > 0, 30000);
}
