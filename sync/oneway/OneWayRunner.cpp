#include "sync/oneway/OneWayRunner.h"

#include "platform/core/SleepInhibit.h"
#include "store/DBAccess.h"
#include "store/WorkerHolds.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <thread>

// One job's shared state: its counts and stop flag, and the runner it
// reports to (cleared, under the lock, when the runner goes away, so that
// the job's thread never posts to a destroyed object).
struct OneWayRunner::Shared {
    OneWayProgress progress;
    std::mutex mutex;
    OneWayRunner* receiver = nullptr;
};

OneWayRunner::OneWayRunner(QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()), timer_(new QTimer(this))
{
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &OneWayRunner::tick);
}

OneWayRunner::~OneWayRunner()
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    shared_->progress.requestStop();
    if (awake_)
        SleepInhibit::enableSleep();
}

bool OneWayRunner::start(Job job, ProgressFn progress, EndFn ended)
{
    if (running_ || !job)
        return false;
    // A fresh state per job: a job from before that has not yet noticed its
    // stop keeps its own and can no longer report here.
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    shared_ = std::make_shared<Shared>();
    shared_->receiver = this;
    progressFn_ = std::move(progress);
    endFn_ = std::move(ended);
    running_ = true;
    if (!awake_) {
        SleepInhibit::disableSleep();
        awake_ = true;
    }
    tick();
    timer_->start();

    std::shared_ptr<Shared> shared = shared_;
    // Jobs read and write the store: it waits for this thread before it goes.
    WorkerHolds::Hold hold = gDBAccess ? gDBAccess->holdForWorker() : WorkerHolds::Hold();
    std::thread([shared, job = std::move(job), hold = std::move(hold)]() mutable {
        OneWayResult result = job(shared->progress);
        job = nullptr;   // what the job holds goes on its own thread
        hold.release();
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (OneWayRunner* runner = shared->receiver) {
            QMetaObject::invokeMethod(
                runner, [runner, shared, result = std::move(result)]() mutable {
                    if (runner->shared_ == shared)
                        runner->finish(std::move(result));
                },
                Qt::QueuedConnection);
        }
    }).detach();
    return true;
}

void OneWayRunner::stop()
{
    if (running_)
        shared_->progress.requestStop();
}

const OneWayProgress& OneWayRunner::progress() const
{
    return shared_->progress;
}

void OneWayRunner::setIntervalMs(int ms)
{
    timer_->setInterval(ms);
}

bool OneWayRunner::timerActive() const
{
    return timer_->isActive();
}

void OneWayRunner::tick()
{
    if (progressFn_)
        progressFn_(shared_->progress.fraction());
}

void OneWayRunner::finish(OneWayResult result)
{
    if (result.ending == OneWayEnding::Finished && shared_->progress.stopRequested())
        result.ending = OneWayEnding::Stopped;
    timer_->stop();
    tick();
    if (awake_) {
        SleepInhibit::enableSleep();
        awake_ = false;
    }
    running_ = false;
    last_ = result;
    // The callbacks may start the next job or destroy this runner: call a copy.
    EndFn ended = std::move(endFn_);
    endFn_ = nullptr;
    progressFn_ = nullptr;
    if (ended)
        ended(result);
}
