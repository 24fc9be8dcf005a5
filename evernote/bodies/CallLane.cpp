/*
 * Runs an owner's jobs one after another on a single thread. Owner and lane share the job, the
 * gate and the flags under one mutex, and a single condition variable signals both ways, so each
 * wait tests its own predicate. Jobs and gates run with the mutex released.
 */
#include "evernote/bodies/CallLane.h"

#include <pthread.h>

CallLane::CallLane()
    : thread_([this] {
          pthread_setname_np(pthread_self(), "calllane");
          run();
      })
{
}

CallLane::~CallLane()
{
    // Must come before stop_ is set: run() tests stop_ first and would leave a queued job unrun.
    wait();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CallLane::start(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    job_ = std::move(job);
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
}

void CallLane::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
}

bool CallLane::follow(std::function<bool()> gate, std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    gate_ = std::move(gate);
    followJob_ = std::move(job);
    decided_ = false;
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    changed_.wait(lock, [&] { return decided_; });
    decided_ = false;
    return followed_;
}

void CallLane::run()
{
    std::function<void()> job;
    for (;;) {
        if (!job) {
            std::unique_lock lock(mutex_);
            // The last case is a follow-up given to an idle lane: job stays empty and the gate is
            // asked straight away.
            changed_.wait(lock, [&] { return stop_ || (busy_ && job_) || (!busy_ && gate_); });
            if (stop_)
                return;
            if (busy_) {
                job = std::move(job_);
                job_ = nullptr;
            }
        }
        if (job) {
            job();
            job = nullptr;
        }
        // A follow-up handed over meanwhile is decided here, without waking
        // the owner first.
        std::function<bool()> gate;
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            gate = std::move(gate_);
            gate_ = nullptr;
            if (gate)
                job = std::move(followJob_);
            followJob_ = nullptr;
        }
        if (gate) {
            const bool go = gate();   // outside the lock: it may take the store's
            if (!go)
                job = nullptr;
            std::lock_guard lock(mutex_);
            // An accepted job stays in the local variable, so the next turn skips the wait and
            // runs it. Until it ends, busy_ keeps wait() and start() blocked.
            busy_ = go;
            followed_ = go;
            decided_ = true;
        }
        changed_.notify_all();
    }
}
