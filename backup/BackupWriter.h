#pragma once
// Writes one full backup archive (BackupFunction::startBackup). The archive
// is built under a temporary name in the scratch folder and only takes its
// name (or goes into Documents) once it is complete, so a stop, a failure or
// a crash never leaves a partial archive under a backup's name.
//
// Everything the archive says of the store comes from one snapshot
// (BackupStore::snapshot), read note by note while the entries are written:
// one note's text in memory at a time, and the index goes to a file beside
// the archive as it grows, then in as the last entry.

#include "backup/BackupFunction.h"
#include "backup/BackupReport.h"

#include <QString>

#include <atomic>
#include <functional>

class QFile;
class ZipWriter;

class BackupWriter {
public:
    BackupWriter(BackupStore& store, const FunctionDates& dates, const std::atomic<bool>& abort, BackupReport& report,
                 const std::function<bool(const QString&)>& entryWriteFilter,
                 const std::function<void(int)>& noteReadHook)
        : store_(store), dates_(dates), abort_(abort), report_(report), entryWriteFilter_(entryWriteFilter),
          noteReadHook_(noteReadHook) {}

    QString run(int type, const BackupFunction::Progress& progress);

private:
    // Every note's entries, with the index written to indexPath on the way;
    // false when stopped or something could not be read or written
    // (report_ says which).
    bool writeNotes(ZipWriter& zip, const QString& indexPath, const BackupFunction::Progress& progress);
    bool addEntry(ZipWriter& zip, const QByteArray& data, const QString& name);
    bool addFileEntry(ZipWriter& zip, const QString& path, const QString& name);
    bool stopped();
    void fail(BackupReport::Failure failure, const QString& detail);

    BackupStore& store_;
    const FunctionDates& dates_;
    const std::atomic<bool>& abort_;
    BackupReport& report_;
    const std::function<bool(const QString&)>& entryWriteFilter_;
    const std::function<void(int)>& noteReadHook_;
};
