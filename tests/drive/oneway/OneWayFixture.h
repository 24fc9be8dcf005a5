#pragma once
// The Drive units' fixture with helpers for the one-way jobs: documents made
// from notes in the root of the Drive, pictures in the data home, and a way
// to run a job to its end.

#include "UnitsFixture.h"

#include "drive/oneway/DriveExportJob.h"
#include "drive/oneway/DriveImportJob.h"

#include <QList>
#include <QString>

class OneWayFixture : public UnitsFixture {
protected:
    // A JPEG of one colour in the data home's folder ("image", "draw", "map").
    void picture(const QString& folder, const QString& name, Qt::GlobalColor colour);
    // A document in the Drive's root as the export of a note made of these
    // parts would leave it; its file as listed.
    DriveFile document(const QString& title, const DocxNoteSource& source);
    // Every file under the data home whose path contains part.
    QStringList filesUnderHome(const QString& part) const;
    // How many documents titled so are in the Drive, not in the bin.
    int documents(const QString& title) const;
    // The export's second insert answered with this error, times in a row;
    // acted: Drive made the document before it answered.
    void failSecondInsert(int status, const char* reason, bool acted, int times = 1);
    // A note per title, each with a line under its title, as stored.
    QList<Data_Note> notesTitled(const QStringList& titles);

    struct ImportEnd {
        int calls = 0;
        DriveImportJob::Ending ending{};
        QString errorText;
    };
    void runImport(DriveImportJob& job, const QList<DriveFile>& docs, ImportEnd& end);

    struct ExportEnd {
        int calls = 0;
        DriveExportJob::Ending ending{};
        DriveError error;
    };
    void runExport(DriveExportJob& job, const QList<Data_Note>& notes, ExportEnd& end);
};
