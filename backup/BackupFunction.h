#pragma once
// The backup engine: one object per job. startBackup writes every folder,
// note, note text and attachment picture into one password-protected zip
// archive with the index "noteinfo.xml"; loadBackupFile merges such an
// archive back into the store, never replacing or deleting anything there.
//
// Both are long and blocking: run them on a worker thread (BackupJob does),
// never on the UI thread. stopProcess may be called from any thread; the job
// stops at its next test and a stopped engine is not reused. The progress
// callback is called on the job's thread with a fraction from 0 to 1.
//
// Archive: "Quilo Backup yyyy-M-d HH-mm-ss.qlb" (BackupPaths), every entry
// deflated and encrypted with the traditional zip cipher under the backup
// password (ServiceConfig::backupPassword), bare entry names: per note its map
// picture, photos, drawings and "text_<idx>.txt", then "noteinfo.xml".

#include "backup/BackupReport.h"
#include "store/ports/BackupStore.h"

#include <QString>

#include <atomic>
#include <functional>

class FunctionDates;

class BackupFunction {
public:
    using Progress = std::function<void(double fraction)>;

    // Restore results.
    static constexpr int kMerged = 0;
    static constexpr int kFailed = 1;           // archive unusable, merge failed or stopped
    static constexpr int kIndexUnreadable = 2;  // index missing, not UTF-8, refused, or newer

    // The engine keeps its own copy of the port; the store and dates must
    // outlive it. dates null: the toolkit object, or a device-zone one when
    // there is none.
    explicit BackupFunction(const BackupStore& store, const FunctionDates* dates = nullptr);
    BackupFunction(const BackupFunction&) = delete;
    BackupFunction& operator=(const BackupFunction&) = delete;

    // Writes a backup. type 0 moves the finished archive into Documents (a
    // file of that name there makes it fail); any other type leaves it in the
    // scratch folder. Returns the archive's file name, or an empty string on
    // failure or stop, with no archive left behind (report() says why).
    QString startBackup(int type, const Progress& progress);

    // Merges the archive fileName: source 0 reads it from Documents, any
    // other source from the scratch folder and deletes it afterwards.
    // Returns kMerged, kFailed or kIndexUnreadable. Notes merged before a
    // stop or a failed write stay, with their files. filePassword: a
    // password the user gave for this archive alone, tried besides the
    // backup password and the default (kept nowhere).
    int loadBackupFile(int source, const QString& fileName, const Progress& progress,
                       const QByteArray& filePassword = {});

    // Sets the stop flag (any thread).
    void stopProcess() { abort_.store(true); }
    bool isStopped() const { return abort_.load(); }

    // What the last call met.
    const BackupReport& report() const { return report_; }

    // Test hook: called before each entry is written; answering false makes
    // that entry's write fail.
    void setEntryWriteFilter(std::function<bool(const QString& entryName)> filter)
    {
        entryWriteFilter_ = std::move(filter);
    }

    // Test hook: called on the backup's thread after each note was read from
    // the store, before its entries are written, with the count read so far.
    void setNoteReadHook(std::function<void(int notesRead)> hook) { noteReadHook_ = std::move(hook); }

    // Test hook: the free disk space a restore checks its pictures against
    // (-1: the disk's own).
    void setFreeSpaceForTesting(qint64 bytes) { freeSpaceForTesting_ = bytes; }

private:
    BackupStore store_;
    const FunctionDates& dates_;
    std::atomic<bool> abort_{false};
    BackupReport report_;
    std::function<bool(const QString&)> entryWriteFilter_;
    std::function<void(int)> noteReadHook_;
    qint64 freeSpaceForTesting_ = -1;
};
