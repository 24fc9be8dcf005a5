#include "backup/BackupJob.h"

#include "platform/core/MainThread.h"

#include <QPointer>

#include <atomic>
#include <thread>

struct BackupJob::State {
    State(DBAccess& store, const FunctionDates* dates) : engine(store, dates) {}
    BackupFunction engine;
    std::atomic<bool> started{false};
    std::atomic<bool> running{false};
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

} // namespace

BackupJob::BackupJob(DBAccess& store, const FunctionDates* dates) : state_(std::make_shared<State>(store, dates)) {}

BackupJob::~BackupJob()
{
    state_->engine.stopProcess();
}

BackupFunction& BackupJob::engine() { return state_->engine; }

void BackupJob::stop() { state_->engine.stopProcess(); }

bool BackupJob::running() const { return state_->running.load(); }

bool BackupJob::startBackup(int type, QObject* context, ProgressFn progress,
                            std::function<void(const QString&, const BackupReport&)> done)
{
    if (state_->started.exchange(true))
        return false;
    state_->running.store(true);
    QPointer<QObject> guard(context);
    std::shared_ptr<State> state = state_;
    BackupFunction::Progress onProgress = relay(state_, guard, std::move(progress));
    std::thread([state, guard, type, onProgress, done = std::move(done)] {
        const QString name = state->engine.startBackup(type, onProgress);
        const BackupReport report = state->engine.report();
        MainThread::post([state, guard, name, report, done] {
            state->running.store(false);
            if (guard && done)
                done(name, report);
        });
    }).detach();
    return true;
}

bool BackupJob::loadBackupFile(int source, const QString& fileName, QObject* context, ProgressFn progress,
                               std::function<void(int, const BackupReport&)> done)
{
    if (state_->started.exchange(true))
        return false;
    state_->running.store(true);
    QPointer<QObject> guard(context);
    std::shared_ptr<State> state = state_;
    BackupFunction::Progress onProgress = relay(state_, guard, std::move(progress));
    std::thread([state, guard, source, fileName, onProgress, done = std::move(done)] {
        const int result = state->engine.loadBackupFile(source, fileName, onProgress);
        const BackupReport report = state->engine.report();
        MainThread::post([state, guard, result, report, done] {
            state->running.store(false);
            if (guard && done)
                done(result, report);
        });
    }).detach();
    return true;
}
