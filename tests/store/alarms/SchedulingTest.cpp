// The toolkit's alarm and badge scheduling over the real store: a full
// reschedule from stored rows, the badge chain, a note's save and pruning.

#include "AlarmStoreFixture.h"

#include "platform/core/Clock.h"
#include "platform/notifications/NotificationScheduler.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/Function.h"

#include <algorithm>
#include <memory>
#include <ostream>

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace AlarmStoreTest {
namespace {

class SchedulingTest : public SchedulerFixture {
protected:
    // "todoEvent@MM-dd HH:mm" of the alarms, "badge=n@MM-dd HH:mm" of the
    // badge updates, in time order.
    QStringList records() const
    {
        QList<LocalNotification> all = scheduler_->scheduledLocalNotifications();
        std::sort(all.begin(), all.end(), [](const LocalNotification& a, const LocalNotification& b) {
            return a.fireDate() < b.fireDate();
        });
        QStringList out;
        for (const LocalNotification& n : all) {
            const QString what = n.todoEvent().isEmpty() ? QStringLiteral("badge=%1").arg(n.applicationIconBadgeNumber)
                                                         : n.todoEvent();
            out << QStringLiteral("%1@%2").arg(what, seoulText(n.fireDate()));
        }
        return out;
    }
};

TEST_F(SchedulingTest, FullRescheduleFromTheStore)
{
    gSettings.OPT_BADGEMODE = 0;
    Row r;
    r.due = seoul(2026, 6, 10, 15);
    r.alarmvalunit = 2;
    r.alarmvalcount = 14;
    const int today = addNote(r);                     // rings 14:45, counts now
    r.due = seoul(2026, 6, 3, 7, 30);
    r.alarmvalunit = 1;
    r.alarmeveryday = 1;
    const int overdue = addNote(r);                   // every day at 07:30, counts now
    r = Row();
    r.due = seoul(2026, 6, 12, 9);
    const int later = addNote(r);                     // rings on the 12th, counts from the 12th
    r.due = seoul(2026, 6, 12, 18);
    r.alarm = 0;
    addNote(r);                                       // no alarm, counts from the 12th
    r.due = seoul(2026, 6, 11);
    r.kind = 3;
    r.allDay = 1;
    r.alarmvalunit = 1;
    r.alarmvalcount = 540;
    r.alarm = 1;
    const int birthday = addNote(r);                  // rings today 09:00 (passed): none

    gFunction->resetAllAlarmAndBadge();
    EXPECT_EQ(gFunction->badgeCount(), 2);
    EXPECT_EQ(scheduler_->applicationIconBadgeNumber(), 2);
    EXPECT_EQ(records(), QStringList({QStringLiteral("%1@06-03 07:30").arg(overdue),
                                      QStringLiteral("%1@06-10 14:45").arg(today),
                                      QStringLiteral("badge=3@06-11 00:00"),
                                      QStringLiteral("badge=5@06-12 00:00"),
                                      QStringLiteral("%1@06-12 09:00").arg(later)}));
    EXPECT_FALSE(db().getNoteListForBadgeUpdate().has_value());   // released
    Q_UNUSED(birthday);

    // Again: nothing doubles (badge updates are only pruned).
    gFunction->resetAlarms();
    gFunction->resetAllAlarmAndBadge();
    EXPECT_EQ(records().size(), 5);
    gFunction->resetAllAlarmAndBadge();
    EXPECT_EQ(records().size(), 5);

    // The note is done: pruning drops its alarm.
    sql(QStringLiteral("UPDATE note SET checked=1 WHERE idx=%1").arg(later));
    gFunction->resetAlarms();
    EXPECT_EQ(records(), QStringList({QStringLiteral("%1@06-03 07:30").arg(overdue),
                                      QStringLiteral("%1@06-10 14:45").arg(today)}));
}

TEST_F(SchedulingTest, SavedNoteReplacesItsAlarm)
{
    Row r;
    r.due = seoul(2026, 6, 15, 9);
    const int idx = addNote(r);
    gFunction->resetAllAlarmAndBadge();
    std::optional<Data_Note> note = db().getNoteWithIdx(idx);
    ASSERT_TRUE(note.has_value());
    note->setDuedate(seoul(2026, 6, 16, 11));
    gFunction->rescheduleAlarmForNote(*note);
    EXPECT_EQ(records(), QStringList({QStringLiteral("badge=1@06-15 00:00"), QStringLiteral("%1@06-16 11:00").arg(idx)}));
}

} // namespace
} // namespace AlarmStoreTest
