#pragma once
// The thread one engine runs on. Either a body that runs to its end (an
// engine that makes blocking service calls) or an event loop that runs posted
// work (an engine that chains asynchronous answers). One run at a time.
// Owned and driven from the main thread.

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QueuedCalls;

class SyncThread {
public:
    SyncThread();
    // Ends the loop and waits for the thread, without a bound: nothing the
    // thread may still use is released before it has ended.
    ~SyncThread();
    SyncThread(const SyncThread&) = delete;
    SyncThread& operator=(const SyncThread&) = delete;

    // Runs body on a new thread. False (body not run) while a thread runs.
    bool start(std::function<void()> body);
    // Starts a thread that runs an event loop until quit. False while a
    // thread runs.
    bool startLoop();
    // Queues fn on the loop's thread, from the main thread or the loop's own;
    // false (fn dropped) without a running loop or once quit was asked.
    bool post(std::function<void()> fn);
    // Asks the loop to end once the work under way returns.
    void quit();

    bool isRunning() const;
    // True when called on this thread.
    bool isCurrent() const;
    // Waits up to ms for the thread to end; true when no thread runs.
    bool wait(int ms);

private:
    void reap();   // drops an ended thread
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> quitting_{false};
    // Held while work is posted or the loop told to quit, and by the loop's
    // thread before it deletes worker_ as it ends: no post reaches a deleted
    // worker, and thread checkers see the order.
    std::shared_ptr<std::mutex> handoff_;
    // Lives on the loop's thread, which deletes it as it ends. Set and read
    // on the main thread only.
    QueuedCalls* worker_ = nullptr;
};
