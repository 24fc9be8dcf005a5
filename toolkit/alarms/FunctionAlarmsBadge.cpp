// The badge chain (the store's count, then the coming week's badge updates)
// and the removal of picture files.

#include "toolkit/alarms/FunctionAlarms.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/notifications/NotificationScheduler.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/alarms/AlarmPlan.h"
#include "toolkit/alarms/AlarmQueries.h"

#include <QFile>

void FunctionAlarms::completeRequestBadgeCount()
{
    AlarmQueries* q = queries_.load();
    if (!q)
        return;
    // Returns without touching the icon when no queries are installed, and then no window is asked
    // for either.
    const int count = q->getBadgeOverdueCount();
    badgeCount_.store(count);
    NotificationScheduler& scheduler = notificationScheduler();
    if (scheduler.applicationIconBadgeNumber() != count)
        scheduler.setApplicationIconBadgeNumber(count);
    // Asked for last, because completeRequestBadgeUpdate starts its steps from badgeCount_ and
    // needs the count stored above.
    q->requestUpdateBadgeCount();
}

void FunctionAlarms::completeRequestBadgeUpdate()
{
    AlarmQueries* q = queries_.load();
    if (!q)
        return;
    const double now = Clock::now();
    // The steps are worked out against one reading of the clock. setBadgeForNote reads it again,
    // so a step whose moment has passed by then is dropped there.
    const QList<AlarmPlan::BadgeStep> steps =
        AlarmPlan::badgeSteps(dates_, q->getBadgeUpdateDueDates(), badgeCount_.load(), WorkerSettings::current().badgeMode, now);
    for (const AlarmPlan::BadgeStep& step : steps)
        setBadgeForNote(step.moment, step.number);
    // The due dates must stay available until badgeSteps has read them, so the release comes after
    // the steps.
    q->releaseArrayBadgeUpdate();
}

void FunctionAlarms::setBadgeForNote(double seconds, int basicCount)
{
    if (const std::optional<LocalNotification> n = AlarmPlan::badgeNotification(seconds, basicCount, Clock::now()))
        notificationScheduler().scheduleLocalNotification(*n);
}

namespace {

// Only a plain name inside the folder is removed: names come from stored
// notes, which a restore or a sync may have filled.
void removeWithThumb(const QString& folder, const QString& name)
{
    // The name is joined to the folder path as it stands, so a name like "../a.png" would reach
    // outside the folder; its slash makes the call return here.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    const QString dir = DataHome::quiloFolder() + QLatin1Char('/') + folder + QLatin1Char('/');
    // The two removals do not depend on each other: with "a.png", a missing "a.png" still lets
    // "thumb_a.png" go.
    QFile::remove(dir + name);
    QFile::remove(dir + QStringLiteral("thumb_") + name);
}

} // namespace

void FunctionAlarms::deleteImageFromFile(const QString& name) const
{
    removeWithThumb(QStringLiteral("image"), name);
}

void FunctionAlarms::deleteDrawFromFile(const QString& name) const
{
    removeWithThumb(QStringLiteral("draw"), name);
}
