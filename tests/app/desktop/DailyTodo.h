#pragma once
// A to-do that repeats every day, its alarm at 9:00 planned as the save of a
// to-do plans it, and the alarms planned for a note: what the roll tables
// start from and look at.

#include "model/Data_Note.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"

#include <QDate>
#include <QDateTime>
#include <QList>

inline constexpr int kNineOClock = 9 * 60;

// todo (a typed item) made daily from `day`, stored with `text`: its idx, -1
// when the store refused it.
inline int storeDailyTodo(Data_Note todo, const QDate& day, const QString& text)
{
    todo.setNodate(0);
    todo.setDuedate(double(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch()));
    todo.setExtraint1(1);
    todo.setRepeatmode(1);
    todo.setRepeatunit(0);
    todo.setRepeatcount(1);
    todo.setAlarm(true);
    todo.setAlarmvalunit(0);
    todo.setAlarmvalcount(kNineOClock);
    std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(todo, text, text);
    if (!stored)
        return -1;
    gFunction->rescheduleAlarmForNote(*stored);
    return stored->idx();
}

// The local notifications planned for the note idx.
inline QList<LocalNotification> alarmsOf(int idx)
{
    QList<LocalNotification> out;
    for (const LocalNotification& n : gFunction->notificationScheduler().scheduledLocalNotifications())
        if (n.todoEvent() == QString::number(idx))
            out << n;
    return out;
}
