#pragma once
// What a sync engine reports to its owner. Every call arrives queued on the
// main thread, and only while the receiver given with the delegate
// (Sync::setDelegate) still exists. Each operation is optional: the defaults
// do nothing.

class SyncDelegate {
public:
    virtual ~SyncDelegate() = default;

    // Result of a run: 0 started, 1 ended without errors or skipped, 2 failed.
    virtual void Response_EvernoteSyncProcessView(int result) { (void)result; }
    // Progress: code (0 reset, 1 server step, 2 item applied or sent, 20 run
    // finished) and percent (Sync::progressPercent).
    virtual void Response_EvernoteSyncProcessValue(int code, int percent)
    {
        (void)code;
        (void)percent;
    }
    // Declared for owners that show a count; no engine sends it.
    virtual void Response_EvernoteSyncProcessValueTotal(int value, int total)
    {
        (void)value;
        (void)total;
    }
    // After Sync::sendUserDefaults wrote the settings of code to the store.
    virtual void syncUserDefaultsWritten(int code) { (void)code; }
};
