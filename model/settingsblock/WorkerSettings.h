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
