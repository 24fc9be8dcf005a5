// Lunar anniversaries roll forward once their day has passed, to the first
// occurrence on or after the start of tomorrow plus 30 days.

#include "RollForwardFixture.h"

#include "toolkit/dates/LunarCal.h"

namespace {

RepeatSetup lunarDue(double due)
{
    RepeatSetup s;
    s.kind = 3;
    s.mode = 1;
    s.unit = 3;
    s.allDay = true;
    s.lunar = true;
    s.due = due;
    return s;
}

// The solar day (Berlin 00:00) of a lunar date; 0 when it does not exist.
double solarOf(int y, int m, int d, bool leap)
{
    LunarCal c;
    if (!c.LunarToSolar(y, m, d, leap))
        return 0;
    return localTime(kZone, c.sunYear(), c.sunMonth(), c.sunDay());
}

} // namespace

TEST_F(RollForwardTest, LunarDueTomorrowKeepsItsAlarmToday)
{
    pin(2026, 6, 9, 13);
    // Due tomorrow 00:00: returned by the store (within 12 hours) but not passed.
    const int idx = add(QStringLiteral("Rite"), lunarDue(at(2026, 6, 10)));
    const TodoManager::Report report = run();
    EXPECT_EQ(report.copiesStored, 0);
    const Data_Note after = note(idx);
    EXPECT_EQ(after.repeatmode(), 1);
    EXPECT_TRUE(after.alarm());
    EXPECT_TRUE(copiesOf(QStringLiteral("Rite"), idx).isEmpty());
}

TEST_F(RollForwardTest, PassedLunarAnniversaryGetsOneCopyAtNextYearsLunarDay)
{
    // Due yesterday; the same lunar date next year is the first on or after
    // tomorrow + 30 days.
    const double due = at(2026, 6, 8);
    const int idx = add(QStringLiteral("Memorial"), lunarDue(due));
    LunarCal today;
    ASSERT_TRUE(today.SolarToLunar(2026, 6, 8));
    const double expected = solarOf(today.lunarYear() + 1, today.lunarMonth(), today.lunarDay(), false);
    ASSERT_GT(expected, 0);

    EXPECT_EQ(run().copiesStored, 1);
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Memorial"), idx);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(wall(copies[0].duedate().value_or(0)), wall(expected));
    EXPECT_EQ(copies[0].repeatmode(), 1);
    EXPECT_TRUE(copies[0].alarm());
    EXPECT_EQ(copies[0].extratext3(), note(idx).extratext3());
    EXPECT_FALSE(note(idx).alarm());
    EXPECT_EQ(note(idx).repeatmode(), 0);
}

TEST_F(RollForwardTest, LunarDateWithinThirtyDaysIsSkippedToTheNextYear)
{
    // A lunar date whose next solar day falls within 30 days of tomorrow
    // (e.g. a due date last year two weeks from now) goes to the year after.
    const double nextSolar = at(2026, 6, 23);
    LunarCal l;
    ASSERT_TRUE(l.SolarToLunar(2026, 6, 23));
    ASSERT_FALSE(l.isYoondal());
    const double lastYear = solarOf(l.lunarYear() - 1, l.lunarMonth(), l.lunarDay(), false);
    ASSERT_GT(lastYear, 0);
    RepeatSetup s = lunarDue(lastYear);
    const int idx = add(QStringLiteral("Feast"), s);
    run();
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Feast"), idx);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_GT(copies[0].duedate().value_or(0), nextSolar);
    EXPECT_EQ(wall(copies[0].duedate().value_or(0)),
              wall(solarOf(l.lunarYear() + 1, l.lunarMonth(), l.lunarDay(), false)));
}

TEST_F(RollForwardTest, LeapMonthDateWithoutLaterOccurrenceNeverCopies)
{
    // A leap month of the recent past that does not come back by 2042.
    int year = 0;
    int month = 0;
    for (int y = 2000; y <= 2025 && !year; ++y) {
        for (int m = 1; m <= 12 && !year; ++m) {
            if (!LunarCal::isYoondal(y, m))
                continue;
            bool again = false;
            for (int later = 2026; later <= 2042; ++later)
                again = again || LunarCal::isYoondal(later, m);
            if (!again) {
                year = y;
                month = m;
            }
        }
    }
    ASSERT_GT(year, 0) << "no leap month without a later one";
    const double due = solarOf(year, month, 10, true);
    ASSERT_GT(due, 0);
    RepeatSetup s = lunarDue(due);
    const int idx = add(QStringLiteral("Leap"), s);
    EXPECT_TRUE(note(idx).extratext3().startsWith(QStringLiteral("(윤)"))) << note(idx).extratext3().toStdString();

    for (int runNo = 0; runNo < 2; ++runNo) {
        EXPECT_EQ(run().copiesStored, 0) << "run " << runNo;
        EXPECT_TRUE(copiesOf(QStringLiteral("Leap"), idx).isEmpty());
        const Data_Note after = note(idx);
        EXPECT_EQ(after.repeatmode(), 1);
        EXPECT_TRUE(after.alarm());
        EXPECT_EQ(after.duedate(), due);
    }
}

TEST_F(RollForwardTest, UnreadableLunarTextLeavesTheNote)
{
    const int idx = add(QStringLiteral("Broken"), lunarDue(at(2026, 5, 1)));
    Data_Note n = note(idx);
    n.setExtratext3(QStringLiteral("(음) garbled"));
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, true));
    EXPECT_EQ(run().copiesStored, 0);
    EXPECT_EQ(note(idx).repeatmode(), 1);
    EXPECT_TRUE(note(idx).alarm());
}
