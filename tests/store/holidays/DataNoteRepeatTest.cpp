// The repeat operations reach a stored note through RepeatNoteAdapter.h.

#include "platform/core/Clock.h"
#include "store/Data_Note.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/RepeatNoteAdapter.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(DataNoteRepeat, WeeklyToDoStepsThroughTheAdapter)
{
    FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    const QTimeZone seoul("Asia/Seoul");
    auto at = [&seoul](int d, int h) {
        return double(QDateTime(QDate(2013, 5, d), QTime(h, 0), seoul).toSecsSinceEpoch());
    };
    Clock::setFixed(at(15, 12));

    Data_Note note;
    note.setNoteType(1);
    note.setDuedate(at(6, 9));   // a Monday
    note.setRepeatmode(2);
    note.setRepeatdayofweek(2, true);   // Wednesdays
    note.setAlarm(true);
    note.setAlarmvalunit(-1);

    RepeatNote r = repeatNoteOf(note);
    dates.resetDuedateForRepeat(r);
    dates.getAlarmInfo(r);
    applyRepeatNote(r, note);
    EXPECT_EQ(note.duedate(), at(22, 9));
    EXPECT_EQ(note.alarmvalunit(), 0);
    EXPECT_TRUE(note.repeatdayofweek(2));

    FunctionDates::clearRepeat(r);
    applyRepeatNote(r, note);
    EXPECT_EQ(note.repeatmode(), 0);
    EXPECT_FALSE(note.repeatdayofweek(2));
    Clock::reset();
}
