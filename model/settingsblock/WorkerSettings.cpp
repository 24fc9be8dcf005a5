#include "model/settingsblock/WorkerSettings.h"

#include "model/settingsblock/SettingsBlock.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace {

std::mutex g_mutex;
WorkerSettings g_published;

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

WorkerSettings fromBlock()
{
    WorkerSettings s;
    s.passcodeLockOn = gSettings.passcodeLockOn();
    s.badgeMode = gSettings.OPT_BADGEMODE;
    s.todayCalFilter = gSettings.OPT_TODAYCALFILTER;
    s.defAlarmSound1 = gSettings.OPT_DEFALARMSOUND1;
    s.defAlarmSound2 = gSettings.OPT_DEFALARMSOUND2;
    s.noAutoAlarm = gSettings.OPT_NOAUTOALARM;
    return s;
}

} // namespace

WorkerSettings WorkerSettings::current()
{
    if (onUiThread())
        return fromBlock();
    std::lock_guard lock(g_mutex);
    return g_published;
}

void WorkerSettings::publish()
{
    if (!onUiThread())
        return;   // only the owner of gSettings may copy it
    const WorkerSettings s = fromBlock();
    std::lock_guard lock(g_mutex);
    g_published = s;
}
