#pragma once
// The main screen's sync control while the app has no sync engine to run:
// nothing is ever syncing, so a tap on the sync button, the automatic sync
// and the stop requests have nothing to start or stop.

#include "shell/main/MainChildren.h"

class IdleSyncControl : public SyncControl {
public:
    void OnSync() override {}
    void syncStop() override {}
    void OnPerformAutoSyncEvent() override {}
    bool evernoteSyncNow() const override { return false; }
    bool googleSyncNow() const override { return false; }
    bool getSyncButtonState() const override { return false; }
    void terminateSync() override {}
    void performSync() override {}
    void answerFirstSync() override {}
};
