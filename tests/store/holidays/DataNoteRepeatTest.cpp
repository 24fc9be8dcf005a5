// The repeat operations work on the note model object itself.

#include "platform/core/Clock.h"
#include "model/Data_Note.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(DataNoteRepeat, WeeklyToDoSteps)
{
    FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    const QTimeZone seoul("Asia/Seoul");
    auto at = [&seoul](int d, int h) {
        return double(QDateTime(QDate(2013, 5, d), QTime(h, 0), seoul).toSecsSinceEpoch());
    };
    // Clock is set through static calls, so the fixed time would outlast this test without the
    // reset at its end.
    Clock::setFixed(at(15, 12));

    Data_Note note;
    note.setNoteType(1);
    note.setDuedate(at(6, 9));   // a Monday
    note.setRepeatmode(2);
    note.setRepeatdayofweek(2, true);   // Wednesdays
    note.setAlarm(true);
    note.setAlarmvalunit(-1);

    dates.resetDuedateForRepeat(note);
    dates.getAlarmInfo(note);
    // The clock stands at noon on Wednesday 15 May, past that day's 9:00, so the next due
    // Wednesday is the 22nd; the hour of the old due date is kept.
    EXPECT_EQ(note.duedate(), at(22, 9));
    EXPECT_EQ(note.alarmvalunit(), 0);
    EXPECT_TRUE(note.repeatdayofweek(2));

    FunctionDates::clearRepeat(note);
    // Clearing the mode must also drop the weekday flags.
    EXPECT_EQ(note.repeatmode(), 0);
    EXPECT_FALSE(note.repeatdayofweek(2));
    Clock::reset();
}
