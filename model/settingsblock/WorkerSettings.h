#pragma once
// The settings that store work on worker threads reads. The UI thread owns
// gSettings and changes it at any moment (the settings screens); a worker
// never reads it. Instead the UI thread publishes a copy whenever it hands
// work over (the store writer, the list loader, the alarm worker, a month
// page), and workers read that copy.

#include <QString>

struct WorkerSettings {
    bool passcodeLockOn = false;
    int badgeMode = 0;
    int todayCalFilter = 0;
    int defAlarmSound1 = 0;
    int defAlarmSound2 = 0;
    bool noAutoAlarm = false;

    // On the UI thread (or before there is an application object): gSettings
    // as it is now. On any other thread: the copy published last.
    static WorkerSettings current();
    // UI thread: publishes gSettings' values for the workers. Cheap; call it
    // at every hand-over.
    static void publish();
};
