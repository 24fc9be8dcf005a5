#include "toolkit/alarms/FunctionAlarms.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/notifications/NotificationScheduler.h"
#include "toolkit/alarms/AlarmPlan.h"
#include "toolkit/alarms/AlarmQueries.h"
#include "toolkit/alarms/CancelNoteAlarm.h"
#include "toolkit/alarms/NoteAlarms.h"

#include <QHash>

FunctionAlarms::FunctionAlarms(const FunctionDates& dates)
    : dates_(dates)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST"),
                       [this](const Notification&) { completeRequestBadgeCount(); });
    center.addObserver(this, QStringLiteral("NOTI_LOADBADGENOTELIST"),
                       [this](const Notification&) { completeRequestBadgeUpdate(); });
}

FunctionAlarms::~FunctionAlarms()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void FunctionAlarms::setAlarmQueries(AlarmQueries* queries)
{
    queries_.store(queries);
}

void FunctionAlarms::setNotificationScheduler(NotificationScheduler* scheduler)
{
    scheduler_.store(scheduler);
}

NotificationScheduler& FunctionAlarms::notificationScheduler() const
{
    NotificationScheduler* s = scheduler_.load();
    return s ? *s : NotificationScheduler::shared();
}

// ---- Full reschedule and pruning -------------------------------------------

void FunctionAlarms::resetAllAlarmAndBadge(bool)
{
    AlarmQueries* q = queries_.load();
    if (!q)
        return;
    q->requestOverdueCountIncludeToday();
    // What it reads and what it changes, with no commit between them.
    q->holdingWrites([&] { rescheduleFromNow(*q); });
}

void FunctionAlarms::rescheduleFromNow(AlarmQueries& queries)
{
    // Read once: the notes of both lists are scheduled against the same list,
    // each note against its own records (an index by note), and the changes
    // go to the scheduler together.
    NotificationScheduler& scheduler = notificationScheduler();
    QHash<QString, QList<LocalNotification>> scheduledOf;
    for (const LocalNotification& s : scheduler.scheduledLocalNotifications())
        scheduledOf[s.todoEvent()].append(s);
    NotificationScheduler::Changes changes;
    const QString action = LocalizedString(QStringLiteral("22_64"));
    const double now = Clock::now();
    auto plan = [&](const Data_Note& note) {
        const std::optional<LocalNotification> n = AlarmPlan::notificationForNote(dates_, note, now, action);
        if (!n)
            return;
        bool already = false;
        const QString key = n->todoEvent();
        if (!key.isEmpty()) {
            // As setAlarm: the whole record decides.
            for (const LocalNotification& s : scheduledOf.value(key)) {
                if (s == *n)
                    already = true;
                else
                    changes.cancel.append(s);
            }
        }
        if (!already)
            changes.schedule.append(*n);
    };
    for (const Data_Note& note : queries.getNoteListForAlarmFromNow())
        plan(note);
    for (const Data_Note& note : queries.getNoteListForOverdueAlarm())
        plan(note);
    scheduler.apply(changes);
}

void FunctionAlarms::resetAlarms()
{
    AlarmQueries* q = queries_.load();
    if (!q)
        return;
    NotificationScheduler& scheduler = notificationScheduler();
    // The notes read and the records pruned, with no commit between them (a
    // note that arrived would lose the alarm its commit planned).
    q->holdingWrites([&] {
        const QSet<int> alarmed = q->getAlarmNoteIdxList();
        if (alarmed.isEmpty()) {
            scheduler.cancelAllLocalNotifications();
            return;
        }
        // One pass and one write for them all, the store held meanwhile.
        NotificationScheduler::Changes stale;
        stale.cancel = AlarmPlan::stalePrune(scheduler.scheduledLocalNotifications(), alarmed);
        scheduler.apply(stale);
    });
}

// ---- One note -----------------------------------------------------------------

void FunctionAlarms::setAlarmForNote(Data_Note& note, const QList<LocalNotification>& notiArray)
{
    bool badUnit = false;
    const std::optional<LocalNotification> n =
        AlarmPlan::notificationForNote(dates_, note, Clock::now(), LocalizedString(QStringLiteral("22_64")), &badUnit);
    if (badUnit)
        note.setAlarm(false);
    setAlarm(n, notiArray);
}

void FunctionAlarms::setAlarm(const std::optional<LocalNotification>& n, const QList<LocalNotification>& notiArray)
{
    if (!n)
        return;
    NotificationScheduler& scheduler = notificationScheduler();
    const QString key = n->todoEvent();
    bool already = false;
    if (!key.isEmpty()) {
        // The whole record decides, not the fire date alone: a renamed note
        // or a new sound replaces the record even when the time stays.
        for (const LocalNotification& s : notiArray) {
            if (s.todoEvent() != key)
                continue;
            if (s == *n)
                already = true;
            else
                scheduler.cancelLocalNotification(s);
        }
    }
    if (!already)
        scheduler.scheduleLocalNotification(*n);
}

void FunctionAlarms::clearAlarmForNote(int noteIdx)
{
    CancelNoteAlarm::cancel(notificationScheduler(), noteIdx);
}

void FunctionAlarms::rescheduleAlarmForNote(Data_Note& note)
{
    QList<Data_Note> one{note};
    NoteAlarms::reschedule(dates_, notificationScheduler(), one);
    note = one.constFirst();
}

double FunctionAlarms::getAlarmFromDuedate(double date, double seconds) const
{
    return AlarmPlan::getAlarmFromDuedate(dates_, date, seconds);
}
