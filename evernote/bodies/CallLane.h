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
    // Hands over a job to follow the one running: once that one ends (at once
    // when none runs), the lane asks gate() on its own thread and, if it
    // answers true, starts job there without waiting for the owner. Returns,
    // after that decision, whether job was started. Saves the owner's wake-up
    // between two calls that must run one after the other.
    bool follow(std::function<bool()> gate, std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false;   // a job is queued or running
    std::function<bool()> gate_;         // set: a follow-up waits for its decision
    std::function<void()> followJob_;
    bool decided_ = false;
    bool followed_ = false;
    bool stop_ = false;
    std::thread thread_;
};
