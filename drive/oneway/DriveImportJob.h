#pragma once
// The one-way import of chosen Drive documents, one after the other: each
// document's OpenDocument export is downloaded (five attempts), turned into
// a new note off the UI thread (DriveDocumentImport), and the next follows
// 0.1 seconds later. It writes no Drive sync bookkeeping.
//
// Endings (reported once through ended, on the job's thread):
//   Finished            every document imported
//   FinishedWithErrors  some export could not be unpacked or stored; the
//                       others were imported
//   DownloadFailed      a download failed five times; the documents before it
//                       stay imported, the later ones are not started;
//                       errorText says which and why
//   Stopped             stop() was called; the note under way is still stored
//
// Main thread (the Drive client answers on the job's thread).

#include "drive/client/DriveClient.h"
#include "drive/model/DriveFile.h"
#include "drive/oneway/OffThread.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

class DriveImportJob : public QObject {
public:
    enum class Ending { Finished, FinishedWithErrors, DownloadFailed, Stopped };
    using Ended = std::function<void(Ending ending, const QString& errorText)>;

    inline static constexpr int kDownloadAttempts = 5;

    // store: where the notes are stored (the job keeps a copy of the port).
    DriveImportJob(const DriveStore& store, DriveClient* service, QObject* parent = nullptr);
    ~DriveImportJob() override;

    void setOffThread(OffThreadRun run) { offThread_ = std::move(run); }
    // The address the failure texts send the user to.
    void setHelpAddress(const QString& address) { helpAddress_ = address; }
    // Called as each document starts (the runner's counts follow it).
    void setItemStarted(std::function<void()> started) { itemStarted_ = std::move(started); }

    // Imports documents in this order; false (nothing started) while running.
    bool start(const QList<DriveFile>& documents, Ended ended);
    // Ends before the next document (or the next download attempt).
    void stop() { abortSync_ = true; }

    bool running() const { return running_; }
    int totalProcessCount() const { return total_; }
    int currentProcessCount() const { return current_; }
    // current / total, 0 while both are 0.
    double progress() const;
    bool uploadError() const { return uploadError_; }
    QList<int> importedNotes() const { return imported_; }

private:
    void importNote();
    void downloadFromUrl();
    void finish(Ending ending, const QString& errorText = QString());

    DriveStore store_;
    DriveClient* service_;
    OffThreadRun offThread_;
    QString helpAddress_;
    Ended ended_;
    std::function<void()> itemStarted_;
    QList<DriveFile> todo_;
    QList<int> imported_;
    std::shared_ptr<QTemporaryDir> work_;
    int total_ = 0;
    int current_ = 0;
    int retryDownload_ = 0;
    bool uploadError_ = false;
    bool abortSync_ = false;
    bool running_ = false;
};
