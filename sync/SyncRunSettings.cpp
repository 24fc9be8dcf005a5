/*
 * Copies the run's settings out of gSettings field by field; a field added to the struct stays
 * false until take() copies it too.
 */
#include "sync/SyncRunSettings.h"

#include "model/settingsblock/SettingsBlock.h"

SyncRunSettings SyncRunSettings::take()
{
    SyncRunSettings s;
    s.userStartedSync = gSettings.userStartedSync;
    s.autoSync = gSettings.OPT_AUTOSYNC;
    s.autoSyncOnWifi = gSettings.OPT_AUTOSYNCONWIFI;
    s.evernoteFullSync = gSettings.OPT_EVERNOTEFULLSYNC;
    s.googleAutoSync = gSettings.OPT_GOOGLEAUTOSYNC;
    s.googleAutoSyncOnWifi = gSettings.OPT_GOOGLEAUTOSYNCONWIFI;
    s.googleFullSync = gSettings.OPT_GOOGLEFULLSYNC;
    return s;
}
