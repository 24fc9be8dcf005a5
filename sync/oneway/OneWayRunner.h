#pragma once
// Runs one one-way import or export: the job on the background executor's
// network lane, a
// 1-second timer on the main thread that reports the progress, the machine
// kept awake while it runs, and one ending handed back on the main thread.
//
//     runner_ = new OneWayRunner(this);
//     runner_->start(
//         [client](OneWayProgress& p) { ...; return OneWayResult{}; },
//         [this](double f) { progressView_->setProgressBar(true, f, true); },
//         [this](const OneWayResult& r) { showOverlay(OneWayOverlay::ended(r, texts)); });
//
// Every ending (finished, failed, stopped, sign-in failed, no default
// notebook, quota) stops the timer, reports the last progress, lets the
// machine sleep again and then calls `ended`, in that order. A job that
// returns Finished after a stop was asked counts as Stopped. The job's
// failure code (OneWayProgress::uploadError) is cleared at each start.
//
// Main thread only. Destroying the runner asks the job to stop and lets the
// machine sleep; it does not wait (the run's end does): the job must own (or share) everything it
// touches, and its ending is dropped. The shared store (gDBAccess) is the
// exception: a hold on it is taken at each start and released when the job
// returns, so the store waits for a running job before it closes.

#include "sync/oneway/OneWayJob.h"

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

class OneWayRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<OneWayResult(OneWayProgress&)>;
    using ProgressFn = std::function<void(double fraction)>;
    using EndFn = std::function<void(const OneWayResult&)>;

    explicit OneWayRunner(QObject* parent = nullptr);
    ~OneWayRunner() override;

    // False (nothing started) while a job runs. Reports progress 0 at once.
    bool start(Job job, ProgressFn progress, EndFn ended);
    // Asks the running job to stop; it ends at its next test.
    void stop();
    bool running() const { return running_; }

    // The running (or last) job's counts and failure code.
    const OneWayProgress& progress() const;
    // The last job's result; Finished before any job ended.
    const OneWayResult& lastResult() const { return last_; }

    // The progress timer's period (1000 ms; tests shorten it).
    void setIntervalMs(int ms);
    bool timerActive() const;

    struct Shared;   // the state the job shares (OneWayRunner.cpp)

private:
    void finish(OneWayResult result);
    void tick();

    std::shared_ptr<Shared> shared_;
    QTimer* timer_;
    ProgressFn progressFn_;
    EndFn endFn_;
    OneWayResult last_;
    bool running_ = false;
    bool awake_ = false;
};
