// Where the copies of each kind of repeating note fall, on a store at a pinned
// clock in Europe/Berlin (summer time from 29 March to 25 October 2026).

#include "RollForwardFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "NoticeRecorder.h"

#include <QDate>

namespace {

// What happens to the source note.
enum class Source { Unchanged, RepeatModeOff, Rolled };

struct StepCase {
    const char* name;
    RepeatSetup setup;
    QDateTime due;            // local wall time of the due date
    QDateTime now;            // local wall time of the run
    QStringList copies;       // wall times of the copies ("yyyy-MM-dd HH:mm"), oldest first
    Source source;
};

QDateTime w(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// count days from a first wall time, one a day at the same time.
QStringList daily(const QDateTime& first, int count, int stepDays = 1)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << first.addDays(qint64(i) * stepDays).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return out;
}

RepeatSetup todo(int mode, int unit = 0, int count = 1, bool allDay = false, const char* days = "")
{
    RepeatSetup s;
    s.kind = 1;
    s.mode = mode;
    s.unit = unit;
    s.count = count;
    s.allDay = allDay;
    s.weekDays = QString::fromLatin1(days);
    return s;
}

RepeatSetup anniversary(int count, bool allDay, bool lunar = false)
{
    RepeatSetup s;
    s.kind = 3;
    s.mode = 1;
    s.unit = 3;
    s.count = count;
    s.allDay = allDay;
    s.lunar = lunar;
    return s;
}

const QDateTime kNow = w(2026, 6, 9, 8, 0);   // Tuesday

const StepCase kCases[] = {
    {"DailyDueYesterday", todo(1), w(2026, 6, 8, 9), kNow, {"2026-06-09 09:00"}, Source::Rolled},
    {"AllDayDailyDueYesterday", todo(1, 0, 1, true), w(2026, 6, 8), kNow, {"2026-06-09 00:00"}, Source::Rolled},
    // 100 days back (across the spring change): only the occurrences less
    // than 30 days before now, plus the first at or after now; all at 09:00.
    {"Daily100DaysOverdue", todo(1), w(2026, 3, 1, 9), kNow, daily(w(2026, 5, 10, 9), 31), Source::Rolled},
    {"EveryThirdDay", todo(1, 0, 3), w(2026, 5, 1, 9), kNow, daily(w(2026, 5, 10, 9), 11, 3), Source::Rolled},
    // 10.5 weeks back, across the spring change: 11 weekly copies at 20:00.
    {"Weekly10To11WeeksBack", todo(1, 1), w(2026, 3, 27, 20), kNow, daily(w(2026, 4, 3, 20), 11, 7),
     Source::Rolled},
    {"EveryOtherWeek", todo(1, 1, 2), w(2026, 5, 1, 20), kNow, daily(w(2026, 5, 15, 20), 3, 14), Source::Rolled},
    {"MonthlyOn31st", todo(1, 2), w(2026, 1, 31, 10), kNow,
     {"2026-03-31 10:00", "2026-05-31 10:00", "2026-07-31 10:00"}, Source::Rolled},
    {"EveryTwoMonths", todo(1, 2, 2), w(2025, 12, 15, 10), kNow,
     {"2026-02-15 10:00", "2026-04-15 10:00", "2026-06-15 10:00"}, Source::Rolled},
    {"YearlyOn29February", todo(1, 3), w(2024, 2, 29, 10), kNow, {"2028-02-29 10:00"}, Source::Rolled},
    {"MondayAndThursday", todo(2, 0, 1, false, "MR"), w(2026, 5, 25, 7, 30), kNow,
     {"2026-05-28 07:30", "2026-06-01 07:30", "2026-06-04 07:30", "2026-06-08 07:30", "2026-06-11 07:30"},
     Source::Rolled},
    // One year at a time whatever the count, up to now itself (not the
    // start of today): today's 00:00 copy is before now, so next year's too.
    {"SolarAnniversaryCount5", anniversary(5, true), w(2025, 6, 9), w(2026, 6, 9, 13),
     {"2026-06-09 00:00", "2027-06-09 00:00"}, Source::Rolled},
    {"SolarAnniversaryTimed", anniversary(1, false), w(2024, 6, 1, 18), kNow,
     {"2025-06-01 18:00", "2026-06-01 18:00", "2027-06-01 18:00"}, Source::Rolled},
    {"TodoDueLaterToday", todo(1), w(2026, 6, 9, 15), kNow, {}, Source::Unchanged},
    {"AllDayTodoDueToday", todo(1, 0, 1, true), w(2026, 6, 9), kNow, {}, Source::Unchanged},
    {"WeekDaysWithNoDayFlagged", todo(2), w(2026, 6, 1, 9), kNow, {}, Source::RepeatModeOff},
    {"UnknownUnit", todo(1, 7), w(2026, 6, 1, 9), kNow, {}, Source::Unchanged},
    // A count from a restore or a sync far above 1000 counts as 1000 days.
    {"CountAbove1000", todo(1, 0, 50000), w(2020, 1, 1, 9), kNow,
     daily(w(2020, 1, 1, 9).addDays(3000), 1), Source::Rolled},
    {"NegativeCountIsOne", todo(1, 0, -4), w(2026, 6, 7, 9), kNow, {"2026-06-08 09:00", "2026-06-09 09:00"},
     Source::Rolled},
};

class Steps : public RollForwardTest, public ::testing::WithParamInterface<StepCase> {};

} // namespace

TEST_P(Steps, CopiesFallOnTheMissedOccurrences)
{
    const StepCase& c = GetParam();
    pin(c.now.date().year(), c.now.date().month(), c.now.date().day(), c.now.time().hour(), c.now.time().minute());
    RepeatSetup setup = c.setup;
    setup.due = at(c.due.date().year(), c.due.date().month(), c.due.date().day(), c.due.time().hour(),
                  c.due.time().minute());
    const int idx = add(QStringLiteral("Task"), setup);
    const Data_Note before = note(idx);

    NoticeRecorder notices({QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")});
    const TodoManager::Report report = run();

    const QList<Data_Note> copies = copiesOf(QStringLiteral("Task"), idx);
    EXPECT_EQ(wallTimes(copies), c.copies);
    EXPECT_EQ(report.copiesStored, c.copies.size());
    EXPECT_EQ(report.notesFailed, 0);
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), c.copies.isEmpty() ? 0 : 1);

    const Data_Note after = note(idx);
    EXPECT_EQ(after.duedate(), before.duedate()) << "the source keeps its date";
    switch (c.source) {
    case Source::Unchanged:
        EXPECT_EQ(after.repeatmode(), before.repeatmode());
        EXPECT_TRUE(after.alarm());
        break;
    case Source::RepeatModeOff:
        EXPECT_EQ(after.repeatmode(), 0);
        EXPECT_EQ(after.repeatunit(), before.repeatunit());
        EXPECT_TRUE(after.alarm()) << "the alarm stays";
        EXPECT_EQ(after.alarmvalcount(), 9);
        break;
    case Source::Rolled: {
        EXPECT_EQ(after.repeatmode(), 0);
        EXPECT_EQ(after.repeatunit(), 0);
        EXPECT_EQ(after.repeatcount(), 0);
        EXPECT_FALSE(after.alarm());
        EXPECT_EQ(after.alarmvalcount(), 0);
        EXPECT_EQ(after.alarmeveryday(), 0);
        ASSERT_FALSE(copies.isEmpty());
        // The newest copy carries the rule and the alarm; the older ones only the alarm.
        const Data_Note& newest = copies.last();
        EXPECT_EQ(newest.repeatmode(), before.repeatmode());
        EXPECT_EQ(newest.repeatunit(), before.repeatunit());
        EXPECT_EQ(newest.repeatcount(), before.repeatcount());
        for (int day = 0; day < 7; ++day)
            EXPECT_EQ(newest.repeatdayofweek(day), before.repeatdayofweek(day));
        for (const Data_Note& copy : copies) {
            EXPECT_TRUE(copy.alarm());
            EXPECT_EQ(copy.alarmvalunit(), 2);
            EXPECT_EQ(copy.alarmvalcount(), 9);
            EXPECT_EQ(copy.alarmeveryday(), 1);
            EXPECT_EQ(copy.regdate(), copy.duedate());
            if (&copy != &newest) {
                EXPECT_EQ(copy.repeatmode(), 0);
            }
        }
        break;
    }
    }

    // A second run finds nothing more to do.
    const TodoManager::Report again = run();
    EXPECT_EQ(again.copiesStored, 0);
    EXPECT_EQ(copiesOf(QStringLiteral("Task"), idx).size(), c.copies.size());
}

INSTANTIATE_TEST_SUITE_P(RollForward, Steps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST_F(RollForwardTest, NoRepeatingNoteDueChangesNothingAndPostsNothing)
{
    RepeatSetup s = todo(1);
    s.due = at(2026, 6, 10, 9);   // tomorrow, more than 12 hours away
    const int idx = add(QStringLiteral("Later"), s);
    NoticeRecorder notices({QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")});
    const TodoManager::Report report = run();
    EXPECT_EQ(report.copiesStored + report.notesRolled + report.repeatsCleared, 0);
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), 0);
    EXPECT_EQ(note(idx).repeatmode(), 1);
}

TEST_F(RollForwardTest, DueZeroAndSomeDayOnlyLoseTheRepeatMode)
{
    for (double due : {0.0, 10000000000.0}) {
        RepeatSetup s = todo(1, 1, 2);
        s.due = due;
        const QString title = QStringLiteral("Undated %1").arg(due);
        const int idx = add(title, s);
        NoticeRecorder notices({QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")});
        run();
        const Data_Note after = note(idx);
        // The some-day date is not before now + 12 hours, so the store never
        // returns that one; the undated one loses only its mode.
        if (due == 0.0) {
            EXPECT_EQ(after.repeatmode(), 0);
        } else {
            EXPECT_EQ(after.repeatmode(), 1);
        }
        EXPECT_EQ(after.repeatunit(), 1);
        EXPECT_EQ(after.repeatcount(), 2);
        EXPECT_TRUE(after.alarm());
        EXPECT_TRUE(copiesOf(title, idx).isEmpty());
        EXPECT_EQ(notices.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), 0);
    }
}

// A 09:00 daily to-do keeps 09:00 across both clock changes; an all-day one
// stays at 00:00.
TEST_F(RollForwardTest, DailyNineOClockAcrossBothClockChanges)
{
    struct Case {
        QDateTime due, now;
        bool allDay;
        QStringList copies;
    };
    const Case cases[] = {
        {w(2026, 3, 27, 9), w(2026, 4, 1, 8), false, daily(w(2026, 3, 28, 9), 5)},
        {w(2026, 10, 22, 9), w(2026, 10, 27, 8), false, daily(w(2026, 10, 23, 9), 5)},
        {w(2026, 3, 27), w(2026, 3, 31, 8), true, daily(w(2026, 3, 28), 4)},
        {w(2026, 10, 22), w(2026, 10, 27, 8), true, daily(w(2026, 10, 23), 5)},
    };
    int n = 0;
    for (const Case& c : cases) {
        pin(c.now.date().year(), c.now.date().month(), c.now.date().day(), c.now.time().hour(), 0);
        RepeatSetup s = todo(1, 0, 1, c.allDay);
        s.due = at(c.due.date().year(), c.due.date().month(), c.due.date().day(), c.due.time().hour());
        const QString title = QStringLiteral("Nine %1").arg(n++);
        const int idx = add(title, s);
        run();
        EXPECT_EQ(wallTimes(copiesOf(title, idx)), c.copies) << title.toStdString();
    }
}

// A weekly to-do and a week-day to-do across the spring change keep their hour.
TEST_F(RollForwardTest, WeeksAndWeekDaysKeepTheirHourAcrossTheChange)
{
    pin(2026, 4, 8, 8);
    RepeatSetup weekly = todo(1, 1);
    weekly.due = at(2026, 3, 25, 9);
    const int a = add(QStringLiteral("Weekly"), weekly);
    RepeatSetup days = todo(2, 0, 1, false, "FU");
    days.due = at(2026, 3, 27, 9);   // a Friday
    const int b = add(QStringLiteral("FriSun"), days);
    run();
    EXPECT_EQ(wallTimes(copiesOf(QStringLiteral("Weekly"), a)),
              QStringList({"2026-04-01 09:00", "2026-04-08 09:00"}));
    EXPECT_EQ(wallTimes(copiesOf(QStringLiteral("FriSun"), b)),
              QStringList({"2026-03-29 09:00", "2026-04-03 09:00", "2026-04-05 09:00", "2026-04-10 09:00"}));
}
