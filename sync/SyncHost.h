#pragma once
// What the engines need of the running application that the sync library
// cannot see: whether the application is in the background and how much
// background time is left (the abort test), and letting the machine sleep
// again when a run ends. The application sets its host at start; without one
// the application counts as in the foreground and sleep() does nothing.

#include <memory>

class SyncHost {
public:
    virtual ~SyncHost() = default;
    // Both may be called on an engine thread: implementations must be
    // thread-safe.
    virtual bool inBackground() const = 0;
    virtual double backgroundTimeRemaining() const = 0;   // seconds
    // Main thread.
    virtual void enableSleep() = 0;
    // Main thread: keeps the machine awake while a run the user waits for
    // goes on (until enableSleep).
    virtual void disableSleep() {}

    // The process-wide host; null until set. Thread-safe.
    static std::shared_ptr<SyncHost> shared();
    static void setShared(std::shared_ptr<SyncHost> host);
};
