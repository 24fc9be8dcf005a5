#include "sync/oneway/OneWayRunner.h"

#include "platform/core/SleepInhibit.h"
#include "store/DBAccess.h"
#include "store/WorkerHolds.h"

#include "platform/core/Background.h"

#include <QTimer>

// One job's shared state: its counts and stop flag.
struct OneWayRunner::Shared {
    OneWayProgress progress;
};

OneWayRunner::OneWayRunner(QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()), timer_(new QTimer(this))
{
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &OneWayRunner::tick);
}

OneWayRunner::~OneWayRunner()
{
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
    shared_ = std::make_shared<Shared>();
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
    // Jobs read and write the store: it waits for this work before it goes.
    auto hold = std::make_shared<WorkerHolds::Hold>(gDBAccess ? gDBAccess->holdForWorker() : WorkerHolds::Hold());
    auto result = std::make_shared<OneWayResult>();
    // Blocking service calls: the network lane. The ending is checked on this
    // thread, where the runner goes.
    Background::post(
        Background::Lane::Network, this,
        [shared, job = std::move(job), hold, result]() mutable {
            *result = job(shared->progress);
            job = nullptr;   // what the job holds goes off the main thread
            hold->release();
        },
        [this, shared, result] {
            if (shared_ == shared)
                finish(std::move(*result));
        });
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
