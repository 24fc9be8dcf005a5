#pragma once
// Runs one backup or restore on a thread of its own, so that the screen
// stays responsive: progress and the result reach the main thread bound to a
// context object (a screen), and are dropped once that object is gone.
//
//     job = std::make_unique<BackupJob>(store);   // a BackupStore
//     job->startBackup(0, this,
//         [this](double f) { progressView->setProgressBar(true, f, true); },
//         [this](const QString& name, const BackupReport& report) { ... });
//
// Progress is coalesced: when the main thread is busy, only the newest value
// is delivered. stop() may be called at any time; the job then ends at the
// engine's next test and still delivers its result. Destroying the job stops
// it without waiting for it; a restore so stopped has nobody to tell, so it
// leaves a StoppedRestore record for the next start.

#include "backup/BackupFunction.h"
#include "backup/BackupReport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BackupJob {
public:
    using ProgressFn = std::function<void(double fraction)>;

    // Keeps its own copy of the port: the job may outlive its maker.
    explicit BackupJob(const BackupStore& store, const FunctionDates* dates = nullptr);
    ~BackupJob();
    BackupJob(const BackupJob&) = delete;
    BackupJob& operator=(const BackupJob&) = delete;

    // One call per job; false (nothing started) when a call was made before.
    bool startBackup(int type, QObject* context, ProgressFn progress,
                     std::function<void(const QString& name, const BackupReport& report)> done);
    // filePassword: as BackupFunction::loadBackupFile.
    bool loadBackupFile(int source, const QString& fileName, QObject* context, ProgressFn progress,
                        std::function<void(int result, const BackupReport& report)> done,
                        const QByteArray& filePassword = {});
    void stop();
    // True from the start until the result was handed to the main thread.
    bool running() const;

    // Test hooks, before the start.
    BackupFunction& engine();

    struct State;   // shared with the job's thread (BackupJob.cpp)

private:
    std::shared_ptr<State> state_;
};
