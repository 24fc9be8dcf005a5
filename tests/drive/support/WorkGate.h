#pragma once
// Holds worker threads back at wait() until release(); tells how many came.
// For tests that need work caught in the middle.

#include <atomic>
#include <condition_variable>
#include <mutex>

struct WorkGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> entered{0};

    void wait()
    {
        ++entered;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};
