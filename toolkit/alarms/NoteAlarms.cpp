#include "toolkit/alarms/NoteAlarms.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/notifications/NotificationScheduler.h"
#include "toolkit/alarms/AlarmPlan.h"

namespace NoteAlarms {

void reschedule(const FunctionDates& dates, NotificationScheduler& scheduler, QList<Data_Note>& notes)
{
    // What a clear of the note's records, a fresh read of the list and a
    // schedule leave, for every note together.
    NotificationScheduler::Changes changes;
    const QString action = LocalizedString(QStringLiteral("22_64"));
    const double now = Clock::now();
    for (Data_Note& note : notes) {
        changes.clearNotes.insert(QString::number(note.idx()));
        bool badUnit = false;
        if (std::optional<LocalNotification> n = AlarmPlan::notificationForNote(dates, note, now, action, &badUnit))
            changes.schedule.append(std::move(*n));
        if (badUnit)
            note.setAlarm(false);
    }
    scheduler.apply(changes);
}

} // namespace NoteAlarms
