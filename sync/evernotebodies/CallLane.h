#pragma once
// One thread that runs one job at a time for its owner: the owner hands a job
// over, goes on with its own work, and waits for the job when it needs the
// result. Jobs run in the order given; wait() returns once every job handed
// over has ended. The destructor waits too.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CallLane {
public:
    CallLane();
    ~CallLane();
    CallLane(const CallLane&) = delete;
    CallLane& operator=(const CallLane&) = delete;

    // Runs job on the lane once the job before it has ended.
    void start(std::function<void()> job);
    // Returns once no job is queued or running.
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false;   // a job is queued or running
    bool stop_ = false;
    std::thread thread_;
};
