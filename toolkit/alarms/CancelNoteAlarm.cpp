#include "toolkit/alarms/CancelNoteAlarm.h"

#include "platform/notifications/NotificationScheduler.h"

namespace CancelNoteAlarm {

int cancel(NotificationScheduler& scheduler, int noteIdx)
{
    const QString key = QString::number(noteIdx);
    int removed = 0;
    for (const LocalNotification& n : scheduler.scheduledLocalNotifications()) {
        // Only records the scheduler reports as cancelled are counted.
        if (n.todoEvent() == key && scheduler.cancelLocalNotification(n))
            ++removed;
    }
    return removed;
}

int cancel(int noteIdx)
{
    return cancel(NotificationScheduler::shared(), noteIdx);
}

int cancel(NotificationScheduler& scheduler, const QSet<int>& noteIdxs)
{
    if (noteIdxs.isEmpty())
        return 0;
    NotificationScheduler::Changes changes;
    changes.clearNotes.reserve(noteIdxs.size());
    // The whole set goes to the scheduler in a single apply, instead of one cancel call per
    // record.
    for (const int idx : noteIdxs)
        changes.clearNotes.insert(QString::number(idx));
    return scheduler.apply(changes).removed;
}

} // namespace CancelNoteAlarm
