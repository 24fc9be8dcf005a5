#pragma once
// Counts the threads that use an object from outside its owner's thread, so
// that the owner waits for them before the object goes. A hold is taken on
// the owner's thread while the object surely lives (before the thread starts)
// and released by the thread when it no longer touches the object.

#include <atomic>
#include <condition_variable>
#include <mutex>

class WorkerHolds {
public:
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept : holds_(other.holds_) { other.holds_ = nullptr; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }

        // Idempotent; the object may go once every hold is released.
        void release();
        bool held() const { return holds_ != nullptr; }
        // True once the owner waits for its holds (the object is going): a
        // thread that would wait for the owner's thread stops waiting, and
        // long work ends early. Any thread, while held.
        bool ownerClosing() const { return holds_ && holds_->closing_.load(); }

    private:
        friend class WorkerHolds;
        explicit Hold(WorkerHolds* holds) : holds_(holds) {}
        WorkerHolds* holds_ = nullptr;
    };

    WorkerHolds() = default;
    WorkerHolds(const WorkerHolds&) = delete;
    WorkerHolds& operator=(const WorkerHolds&) = delete;

    Hold take();
    // Blocks until no hold is left. A hold taken meanwhile is waited for too.
    // From then on every hold answers ownerClosing().
    void waitForNone();
    int count() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable none_;
    int count_ = 0;
    std::atomic<bool> closing_{false};
};
