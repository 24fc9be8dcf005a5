/*
 * Gives worker threads a consistent copy of settings that only the UI thread may touch directly.
 * fromBlock builds a complete copy, publish stores it under a mutex, and current returns a fresh
 * or the stored copy depending on the calling thread. A worker sees a change only after the next
 * publish, and before the first one it gets the member defaults.
 */
#include "model/settingsblock/WorkerSettings.h"

#include "model/settingsblock/SettingsBlock.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace {

std::mutex g_mutex;
WorkerSettings g_published;

// Reads gSettings without a lock, so it may run on the owner thread only; both callers check
// onOwnerThread first.
WorkerSettings fromBlock()
{
    WorkerSettings s;
    s.passcodeLockOn = gSettings.passcodeLockOn();
    s.badgeMode = gSettings.OPT_BADGEMODE;
    s.todayCalFilter = gSettings.OPT_TODAYCALFILTER;
    s.defAlarmSound1 = gSettings.OPT_DEFALARMSOUND1;
    s.defAlarmSound2 = gSettings.OPT_DEFALARMSOUND2;
    s.noAutoAlarm = gSettings.OPT_NOAUTOALARM;

    const SettingsBlock& g = gSettings;
    // Sizes below 1, such as the 0 of a missing key, become 16; a small size such as 9 passes
    // unchanged.
    auto fontSize = [](int set) { return set < 1 ? WorkerSettings::kDefaultFontSize : set; };
    WorkerSettings::BuiltInFolder& all = s.allNotes;
    all.folderType = g.OPT_DEFAULTFOLDERTYPE;
    all.listOrder = g.OPT_LISTORDER;
    all.listOrder2 = g.OPT_LISTORDER2;
    all.listViewMode = g.OPT_LISTVIEWMODE;
    all.calFilter = g.OPT_CALFILTER;
    all.themeType = g.OPT_DEFAULTFOLDERTHEMETYPE;
    all.bgIdx = g.OPT_DEFAULTBGIDX;
    all.fontIdx = g.OPT_DEFAULTFONTIDX;
    all.fontSize = fontSize(g.OPT_DEFAULTFONTSIZE);
    all.calendarMode = g.OPT_CALENDARMODERFORALLNOTE;
    all.showCalendar = g.OPT_DEFAULTSHOWCALENDAR;
    all.defaultCalendar = g.OPT_DEFAULTCALENDAR;
    all.defaultReminderList = g.OPT_DEFAULTREMINDERLIST;

    WorkerSettings::BuiltInFolder& today = s.today;
    today.folderType = g.OPT_TODAYDEFAULTFOLDERTYPE;
    today.listOrder = g.OPT_TODAYLISTORDER;
    today.listOrder2 = g.OPT_TODAYLISTORDER2;
    today.calFilter = g.OPT_TODAYCALFILTER;
    today.themeType = g.OPT_TODAYDEFAULTFOLDERTHEMETYPE;
    today.bgIdx = g.OPT_TODAYDEFAULTBGIDX;
    today.fontIdx = g.OPT_TODAYDEFAULTFONTIDX;
    today.fontSize = fontSize(g.OPT_TODAYDEFAULTFONTSIZE);
    today.calendarMode = g.OPT_CALENDARMODERFORTODAY;
    today.showCalendar = g.OPT_TODAYSHOWCALENDAR;
    today.defaultCalendar = g.OPT_TODAYDEFAULTCALENDAR;
    today.defaultReminderList = g.OPT_TODAYDEFAULTREMINDERLIST;

    WorkerSettings::SyncRun& sync = s.sync;
    sync.userStartedSync = g.userStartedSync;
    sync.autoSync = g.OPT_AUTOSYNC;
    sync.autoSyncOnWifi = g.OPT_AUTOSYNCONWIFI;
    sync.evernoteFullSync = g.OPT_EVERNOTEFULLSYNC;
    sync.googleAutoSync = g.OPT_GOOGLEAUTOSYNC;
    sync.googleAutoSyncOnWifi = g.OPT_GOOGLEAUTOSYNCONWIFI;
    sync.googleFullSync = g.OPT_GOOGLEFULLSYNC;
    return s;
}

} // namespace

bool WorkerSettings::onOwnerThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

WorkerSettings WorkerSettings::current()
{
    if (onOwnerThread())
        return fromBlock();
    // The returned copy is made while the lock is still held, so a publish at the same moment
    // cannot mix old and new fields.
    std::lock_guard lock(g_mutex);
    return g_published;
}

void WorkerSettings::publish()
{
    if (!onOwnerThread())
        return;   // only the owner of gSettings may copy it
    // Built before locking: the mutex guards g_published alone, and workers wait no longer than
    // one assignment takes.
    const WorkerSettings s = fromBlock();
    std::lock_guard lock(g_mutex);
    g_published = s;
}
