#pragma once
// The settings that store work on worker threads reads. The UI thread owns
// gSettings and changes it at any moment (the settings screens); a worker
// never reads it. Instead the UI thread publishes a copy whenever it hands
// work over (the store writer, the list loader, the alarm worker, a month
// page), and workers read that copy. A sync run takes its part (sync) as the
// run is handed to the engine's thread: a change made meanwhile counts from
// the next run, and changes the run makes go back to the UI thread
// (Sync::onMainThread, then sendUserDefaults saves them).

#include <QString>

struct WorkerSettings {
    bool passcodeLockOn = false;
    int badgeMode = 0;
    int todayCalFilter = 0;
    int defAlarmSound1 = 0;
    int defAlarmSound2 = 0;
    bool noAutoAlarm = false;

    // How the built-in folders (all notes and its views, today) are shown
    // and sorted; the store builds them on any thread.
    struct BuiltInFolder {
        int folderType = 0;
        int listOrder = 0;
        int listOrder2 = 0;
        int listViewMode = 0;   // all notes only: today's is fixed
        int calFilter = 0;
        int themeType = 0;
        int bgIdx = 0;
        int fontIdx = 0;
        int fontSize = kDefaultFontSize;   // a size never set reads as the default
        int calendarMode = 0;
        bool showCalendar = false;
        QString defaultCalendar;
        QString defaultReminderList;
    };
    static constexpr int kDefaultFontSize = 16;
    BuiltInFolder allNotes;
    BuiltInFolder today;

    // What a sync run reads on its engine's thread.
    struct SyncRun {
        bool userStartedSync = false;
        // The note service's.
        bool autoSync = false;              // OPT_AUTOSYNC
        bool autoSyncOnWifi = false;        // OPT_AUTOSYNCONWIFI
        bool evernoteFullSync = false;      // OPT_EVERNOTEFULLSYNC
        // Drive's.
        bool googleAutoSync = false;        // OPT_GOOGLEAUTOSYNC
        bool googleAutoSyncOnWifi = false;  // OPT_GOOGLEAUTOSYNCONWIFI
        bool googleFullSync = false;        // OPT_GOOGLEFULLSYNC
    };
    SyncRun sync;

    // True on the thread that owns gSettings: the UI thread, or any thread
    // before there is an application object.
    static bool onOwnerThread();
    // On the UI thread (or before there is an application object): gSettings
    // as it is now. On any other thread: the copy published last.
    static WorkerSettings current();
    // UI thread: publishes gSettings' values for the workers. Cheap; call it
    // at every hand-over.
    static void publish();
};
