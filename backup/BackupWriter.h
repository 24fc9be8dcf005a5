#pragma once
// Writes one full backup archive (BackupFunction::startBackup). The archive
// is built under a temporary name in the scratch folder and only takes its
// name (or goes into Documents) once it is complete, so a stop, a failure or
// a crash never leaves a partial archive under a backup's name.

#include "backup/BackupFunction.h"
#include "backup/BackupReport.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class ZipWriter;

class BackupWriter {
public:
    BackupWriter(BackupStore& store, const FunctionDates& dates, const std::atomic<bool>& abort, BackupReport& report,
                 const std::function<bool(const QString&)>& entryWriteFilter)
        : store_(store), dates_(dates), abort_(abort), report_(report), entryWriteFilter_(entryWriteFilter) {}

    QString run(int type, const BackupFunction::Progress& progress);

private:
    // The whole index, adding each note's entries on the way; nullopt when
    // stopped or an entry could not be written (report_ says which).
    std::optional<QString> buildIndex(ZipWriter& zip, const BackupFunction::Progress& progress);
    bool addEntry(ZipWriter& zip, const QByteArray& data, const QString& name);
    bool stopped();

    BackupStore& store_;
    const FunctionDates& dates_;
    const std::atomic<bool>& abort_;
    BackupReport& report_;
    const std::function<bool(const QString&)>& entryWriteFilter_;
};
