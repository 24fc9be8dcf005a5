#pragma once
// The running application as the sync engines see it: whether it is in the
// background, how much background time is left, and letting the machine sleep
// again after a run. A desktop program is not suspended in the background, so
// its background time never runs out.

#include "sync/SyncHost.h"

#include <atomic>
#include <functional>

class AppSyncHost : public SyncHost {
public:
    // enableSleep: what ends a run's wake lock (the application's EnableSleep).
    // disableSleep: what keeps the machine awake during a run (DisableSleep).
    explicit AppSyncHost(std::function<void()> enableSleep, std::function<void()> disableSleep = {});

    // Main thread: the application entered or left the background.
    void setInBackground(bool background) { background_ = background; }

    bool inBackground() const override { return background_; }
    double backgroundTimeRemaining() const override;
    void enableSleep() override;
    void disableSleep() override;

private:
    std::atomic<bool> background_{false};
    std::function<void()> enableSleep_;
    std::function<void()> disableSleep_;
};
