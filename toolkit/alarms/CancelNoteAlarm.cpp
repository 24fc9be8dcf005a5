#include "toolkit/alarms/CancelNoteAlarm.h"

#include "platform/notifications/NotificationScheduler.h"

namespace CancelNoteAlarm {

int cancel(NotificationScheduler& scheduler, int noteIdx)
{
    const QString key = QString::number(noteIdx);
    int removed = 0;
    for (const LocalNotification& n : scheduler.scheduledLocalNotifications()) {
        if (n.todoEvent() == key && scheduler.cancelLocalNotification(n))
            ++removed;
    }
    return removed;
}

int cancel(int noteIdx)
{
    return cancel(NotificationScheduler::shared(), noteIdx);
}

} // namespace CancelNoteAlarm
