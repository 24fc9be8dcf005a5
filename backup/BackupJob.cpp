#include "backup/BackupJob.h"

#include "backup/StoppedRestore.h"
#include "platform/core/Background.h"
#include "platform/core/MainThread.h"
#include "store/ports/BackupStore.h"
#include "store/WorkerHolds.h"

#include <QPointer>

#include <atomic>

struct BackupJob::State {
    State(const BackupStore& port, const FunctionDates* dates) : store(port), engine(port, dates) {}
    BackupStore store;
    BackupFunction engine;
    std::atomic<bool> started{false};
    std::atomic<bool> running{false};
    // Set before the stop that the job's destruction sends: its result has nobody to reach.
    std::atomic<bool> abandoned{false};
    std::atomic<double> latest{0.0};
    std::atomic<bool> progressPending{false};
};

namespace {

// The engine's progress callback: keeps the newest value and posts one
// delivery at a time to the main thread.
BackupFunction::Progress relay(const std::shared_ptr<BackupJob::State>& stateRef, QPointer<QObject> context,
                               BackupJob::ProgressFn progress)
{
    if (!progress)
        return {};
    std::weak_ptr<BackupJob::State> weak = stateRef;
    return [weak, context, progress](double fraction) {
        const std::shared_ptr<BackupJob::State> state = weak.lock();
        if (!state)
            return;
        state->latest.store(fraction);
        if (state->progressPending.exchange(true))
            return;
        MainThread::post([weak, context, progress] {
            const std::shared_ptr<BackupJob::State> s = weak.lock();
            if (!s)
                return;
            s->progressPending.store(false);
            if (context)
                progress(s->latest.load());
        });
    };
}

// Runs `work` (the engine's job, answering T) on a thread of its own and hands
// its answer and the engine's report to `done` on the main thread, while the
// context lives.
template <class T>
bool runOnThread(const std::shared_ptr<BackupJob::State>& state, QObject* context, BackupJob::ProgressFn progress,
                 std::function<T(BackupFunction&, const BackupFunction::Progress&)> work,
                 std::function<void(T, const BackupReport&)> done)
{
    if (state->started.exchange(true))
        return false;
    state->running.store(true);
    QPointer<QObject> guard(context);
    BackupFunction::Progress onProgress = relay(state, guard, std::move(progress));
    // The store waits for the job before it goes; the run's end waits for the pool.
    auto hold = std::make_shared<WorkerHolds::Hold>(state->store.holdForWorker());
    Background::post(Background::Lane::Local, nullptr, [state, guard, onProgress, hold, work = std::move(work),
                                                         done = std::move(done)]() mutable {
        const T answer = work(state->engine, onProgress);
        const BackupReport report = state->engine.report();
        hold->release();
        // The guard is looked at on the main thread, where the context goes.
        MainThread::post([state, guard, answer, report, done] {
            state->running.store(false);
            if (guard && done)
                done(answer, report);
        });
    });
    return true;
}

} // namespace

BackupJob::BackupJob(const BackupStore& store, const FunctionDates* dates) : state_(std::make_shared<State>(store, dates)) {}

BackupJob::~BackupJob()
{
    state_->abandoned.store(true);
    state_->engine.stopProcess();
}

BackupFunction& BackupJob::engine() { return state_->engine; }

void BackupJob::stop() { state_->engine.stopProcess(); }

bool BackupJob::running() const { return state_->running.load(); }

bool BackupJob::startBackup(int type, QObject* context, ProgressFn progress,
                            std::function<void(const QString&, const BackupReport&)> done)
{
    return runOnThread<QString>(
        state_, context, std::move(progress),
        [type](BackupFunction& engine, const BackupFunction::Progress& p) { return engine.startBackup(type, p); },
        std::move(done));
}

bool BackupJob::loadBackupFile(int source, const QString& fileName, QObject* context, ProgressFn progress,
                               std::function<void(int, const BackupReport&)> done, const QByteArray& filePassword)
{
    return runOnThread<int>(
        state_, context, std::move(progress),
        [state = state_, source, fileName, filePassword](BackupFunction& engine, const BackupFunction::Progress& p) {
            const int result = engine.loadBackupFile(source, fileName, p, filePassword);
            // Stopped by its owner going (the app quitting): the next start
            // tells what came in, before the quit may end the process.
            if (state->abandoned.load() && engine.report().failure == BackupReport::Failure::Stopped) {
                StoppedRestore record;
                record.fileName = source == 0 ? fileName : QString();
                record.notesMerged = engine.report().notesMerged;
                if (!StoppedRestore::write(record))
                    qWarning("Restore: what the stopped restore brought in could not be kept for the next start");
            }
            return result;
        },
        std::move(done));
}
