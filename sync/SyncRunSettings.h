#pragma once
// The settings a sync run reads on its engine's thread. gSettings belongs to
// the main thread, which changes it at any moment (the settings screens, the
// sync button): the main thread copies it as it hands a run to the engine's
// thread, and the run reads only that copy. A change made meanwhile counts
// from the next run. Changes the run makes go back to the main thread
// (Sync::onMainThread, then sendUserDefaults saves them).

#include <QString>

struct SyncRunSettings {
    bool userStartedSync = false;
    // The note service's.
    bool autoSync = false;              // OPT_AUTOSYNC
    bool autoSyncOnWifi = false;        // OPT_AUTOSYNCONWIFI
    bool evernoteFullSync = false;      // OPT_EVERNOTEFULLSYNC
    // Drive's.
    bool googleAutoSync = false;        // OPT_GOOGLEAUTOSYNC
    bool googleAutoSyncOnWifi = false;  // OPT_GOOGLEAUTOSYNCONWIFI
    bool googleFullSync = false;        // OPT_GOOGLEFULLSYNC

    // Main thread (or before there is an application object): gSettings' values now.
    static SyncRunSettings take();
};
