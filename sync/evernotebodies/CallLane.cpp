/*
 * Passes jobs to one thread through a single slot: start waits until busy_ is clear and fills
 * job_, run takes the job and calls it without the lock, then clears busy_.
 */
#include "sync/evernotebodies/CallLane.h"

#include <pthread.h>

// thread_ is declared last, so the mutex and flags exist before run uses them.
CallLane::CallLane()
    : thread_([this] {
          pthread_setname_np(pthread_self(), "calllane");
          run();
      })
{
}

CallLane::~CallLane()
{
    // Must precede stop_: run tests stop_ first and would drop a queued job.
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

void CallLane::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || (busy_ && job_); });
            if (stop_)
                return;
            job = std::move(job_);
            job_ = nullptr;
        }
        job();
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}
