// Cancelling one note's alarms on a scheduler: other notes and badge-only
// records stay.

#include "NotesFixture.h"

#include "platform/notifications/NotificationScheduler.h"
#include "toolkit/alarms/CancelNoteAlarm.h"

namespace {

LocalNotification record(double when, int noteIdx)
{
    LocalNotification n;
    n.setFireDate(when);
    n.alertBody = QStringLiteral("alarm");
    if (noteIdx >= 0)
        n.userInfo.insert(QStringLiteral("todoEvent"), QString::number(noteIdx));
    return n;
}

} // namespace

TEST_F(NotesTest, CancelNoteAlarmTakesOnlyThatNotesRecords)
{
    NotificationScheduler scheduler(home->file("records.json"));
    const double later = 1781000000.0 + 3600;
    ASSERT_TRUE(scheduler.scheduleLocalNotification(record(later, 5)));
    ASSERT_TRUE(scheduler.scheduleLocalNotification(record(later + 86400, 5)));
    // Index 50 starts with the digit 5, so matching on part of the text would wrongly cancel this
    // record too.
    ASSERT_TRUE(scheduler.scheduleLocalNotification(record(later, 50)));
    ASSERT_TRUE(scheduler.scheduleLocalNotification(record(later, -1)));   // badge only

    // Returns the number of records cancelled: both of note 5's, whatever their fire dates.
    EXPECT_EQ(CancelNoteAlarm::cancel(scheduler, 5), 2);
    const QList<LocalNotification> left = scheduler.scheduledLocalNotifications();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].todoEvent(), "50");
    EXPECT_EQ(left[1].todoEvent(), "");
    // Cancelling again finds nothing and returns 0.
    EXPECT_EQ(CancelNoteAlarm::cancel(scheduler, 5), 0);
}
