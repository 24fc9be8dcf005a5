/*
 * Checks how the due date of a repeating note moves on, and how its repeat and alarm settings read
 * as text. Apart from the clearing test, the tests pin a zone and a current time, fill a Data_Note
 * and hand it to FunctionDates, which moves the due date in place or returns a date or a
 * description. Repeat mode 1 counts units, from day (0) to year (3), and mode 2 is a set of
 * weekdays. Expected dates are wall times in the pinned zone, so a change to or from summer time
 * must not shift the hour.
 */
#include "DatesTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

namespace {

class Repeat : public ::testing::Test {
protected:
    // Has to run before at() or dates_ is used. The object is made before the clock is fixed, so
    // the two resets come last, when the pinned time is in force. The zone is kept as a pointer,
    // not copied, so it must outlive the test, as a string literal does.
    void pin(const char* zone, int y, int mo, int d, int h, int mi)
    {
        zone_ = zone;
        dates_ = std::make_unique<FunctionDates>(QString::fromLatin1(zone), QStringLiteral("en_US"));
        Clock::setFixed(localTime(zone, y, mo, d, h, mi));
        dates_->resetToday();
        dates_->resetYearTimeCount();
    }
    double at(int y, int mo, int d, int h = 0, int mi = 0) const
    {
        return localTime(zone_, y, mo, d, h, mi);
    }
    // For mode 2 the caller still has to set the weekday flags on the returned note.
    static Data_Note todo(double due, int mode, int unit = 0, int count = 1)
    {
        Data_Note n;
        n.setNotetypeOnly(1);
        n.setDuedate(due);
        n.setRepeatmode(mode);
        n.setRepeatunit(unit);
        n.setRepeatcount(count);
        return n;
    }
    // The description tests compare exact wording, so the strings have to be loaded before them.
    void SetUp() override { Strings::loadDefault(); }
    // The fixed time is set through a static call and would otherwise stay in force for later
    // tests in the process.
    void TearDown() override { Clock::reset(); }

    const char* zone_ = "";
    // Null until pin has run; a test that does not pin can use the static methods only.
    std::unique_ptr<FunctionDates> dates_;
};

} // namespace

// Each case: a to-do and where its passed due date lands.
struct StepCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int mode, unit, count;
    // Goes into extraint1. An all-day note counts as passed when its day is over, not when its
    // midnight is.
    bool allDay;
    int dy, dm, dd, dh, dmi;        // old due date
    int ny, nm, nd, nh, nmi;        // now
    int ey, em, ed, eh, emi;        // new due date
};

class RepeatSteps : public Repeat, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RepeatSteps, MovesToFirstOccurrenceAtOrAfterNow)
{
    const StepCase& c = GetParam();
    pin("Europe/Berlin", c.ny, c.nm, c.nd, c.nh, c.nmi);
    Data_Note n = todo(at(c.dy, c.dm, c.dd, c.dh, c.dmi), c.mode, c.unit, c.count);
    n.setExtraint1(c.allDay);
    dates_->resetDuedateForRepeat(n);
    // The due date is optional and is dereferenced next, so an empty one must stop the test.
    ASSERT_TRUE(n.duedate());
    EXPECT_EQ(wallTime("Europe/Berlin", *n.duedate()),
              wallTime("Europe/Berlin", at(c.ey, c.em, c.ed, c.eh, c.emi)));
}

// Steps are counted from the old due date, and a step that lands on a missing day is passed over,
// not moved to the month's end. Every 13 months from 31 January 2013 gives February 2014, which
// has no 31st, and then 31 March 2015. Every 2 weeks from 14 October gives 28 October, already
// passed on 1 November, and then 11 November. The all-day case lands on today's midnight, although
// the pinned time is noon.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatSteps,
    ::testing::Values(
        StepCase{"Every2Days", 1, 0, 2, false, 2013, 5, 12, 10, 0, 2013, 5, 15, 12, 0, 2013, 5, 16, 10, 0},
        StepCase{"AllDayDailyDueYesterday", 1, 0, 1, true, 2013, 5, 14, 0, 0, 2013, 5, 15, 12, 0, 2013, 5, 15, 0, 0},
        StepCase{"DailyKeepsTimeAcrossSpringForward", 1, 0, 1, false, 2013, 3, 29, 10, 0, 2013, 4, 2, 9, 0, 2013, 4, 2, 10, 0},
        StepCase{"Every2WeeksAcrossFallBack", 1, 1, 2, false, 2013, 10, 14, 8, 0, 2013, 11, 1, 9, 0, 2013, 11, 11, 8, 0},
        StepCase{"MonthlyOn31stSkipsFebruary", 1, 2, 1, false, 2013, 1, 31, 9, 15, 2013, 3, 10, 9, 0, 2013, 3, 31, 9, 15},
        StepCase{"Every13MonthsFrom31January", 1, 2, 13, false, 2013, 1, 31, 9, 0, 2013, 3, 1, 9, 0, 2015, 3, 31, 9, 0},
        StepCase{"Every3Months", 1, 2, 3, false, 2012, 11, 30, 7, 0, 2013, 5, 15, 9, 0, 2013, 5, 30, 7, 0},
        StepCase{"YearlyOn29February", 1, 3, 1, false, 2012, 2, 29, 9, 0, 2013, 1, 5, 9, 0, 2016, 2, 29, 9, 0},
        StepCase{"Every2Years", 1, 3, 2, false, 2010, 6, 1, 9, 0, 2013, 5, 15, 9, 0, 2014, 6, 1, 9, 0},
        StepCase{"DailyFromYearsBack", 1, 0, 1, false, 2001, 1, 1, 7, 30, 2013, 7, 15, 9, 0, 2013, 7, 16, 7, 30},
        StepCase{"CountZeroCountsAsOne", 1, 0, 0, false, 2013, 5, 14, 10, 0, 2013, 5, 15, 9, 0, 2013, 5, 15, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Flag 0 is Monday and flag 6 Sunday. Monday is in the set, but 08:30 has passed by 10:00, so the
// date goes on to Thursday.
TEST_F(Repeat, WeekdaySetMondayAndThursday)
{
    pin("Europe/Berlin", 2013, 5, 13, 10, 0);   // a Monday, after 08:30
    Data_Note n = todo(at(2013, 5, 6, 8, 30), 2);   // the Monday before
    n.setRepeatdayofweek(0, true);
    n.setRepeatdayofweek(3, true);
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2013, 5, 16, 8, 30));
}

// Monday 09:00 has passed by noon, so Tuesday is next. The clocks went forward on 10 March, so the
// due date moves by 95 hours, not 96; adding whole days in seconds would give 10:00.
TEST_F(Repeat, WeekdaySetKeepsTimeAcrossDaylightSaving)
{
    pin("America/New_York", 2013, 3, 11, 12, 0);
    Data_Note n = todo(at(2013, 3, 8, 9, 0), 2);   // Friday before the clocks go forward
    for (int i = 0; i < 5; ++i)
        n.setRepeatdayofweek(i, true);                 // Monday to Friday
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2013, 3, 12, 9, 0));
}

// Cases in which the due date must come back untouched: a weekday set with no day in it, a time
// later today, no repeat at all, and a unit outside 0 to 3.
TEST_F(Repeat, WeekdayWithoutFlagsAndUnpassedDatesStay)
{
    pin("Asia/Seoul", 2013, 5, 15, 12, 0);
    Data_Note none = todo(at(2013, 5, 1, 9, 0), 2);
    dates_->resetDuedateForRepeat(none);
    EXPECT_EQ(none.duedate(), at(2013, 5, 1, 9, 0));

    Data_Note future = todo(at(2013, 5, 15, 13, 0), 1, 0, 1);
    dates_->resetDuedateForRepeat(future);
    EXPECT_EQ(future.duedate(), at(2013, 5, 15, 13, 0));

    Data_Note noRepeat = todo(at(2013, 5, 1, 9, 0), 0);
    dates_->resetDuedateForRepeat(noRepeat);
    EXPECT_EQ(noRepeat.duedate(), at(2013, 5, 1, 9, 0));

    Data_Note badUnit = todo(at(2013, 5, 1, 9, 0), 1, 7, 1);
    dates_->resetDuedateForRepeat(badUnit);
    EXPECT_EQ(badUnit.duedate(), at(2013, 5, 1, 9, 0));

    Data_Note someDay = todo(10000000000.0, 1, 0, 1);
    dates_->resetDuedateForRepeat(someDay);
    EXPECT_EQ(someDay.duedate(), 10000000000.0);
}

// The seven flags run from Monday to Sunday. The search starts on the day after the given one, so
// asking for Wednesday on a Wednesday gives the next week's, 22 May.
TEST_F(Repeat, NextWeekDay)
{
    pin("Asia/Seoul", 2013, 5, 15, 12, 0);
    const double wed = at(2013, 5, 15, 14, 45) + 30;   // seconds are dropped
    EXPECT_EQ(dates_->getNextWeekDayFromDate(wed, false, false, true, false, false, false, false),
              at(2013, 5, 22, 14, 45));
    EXPECT_EQ(dates_->getNextWeekDayFromDate(wed, true, false, false, false, false, false, false),
              at(2013, 5, 20, 14, 45));
    EXPECT_EQ(dates_->getNextWeekDayFromDate(wed, false, false, false, true, false, false, false),
              at(2013, 5, 16, 14, 45));
    // With no flag set there is no day to find, and the answer is 0.
    EXPECT_EQ(dates_->getNextWeekDayFromDate(wed, false, false, false, false, false, false, false), 0);
    // This count starts with Sunday as 1, so Wednesday is 4 here but has index 2 among the repeat
    // flags.
    EXPECT_EQ(dates_->getDayOfWeek(wed), 4);
}

// These steps start from the given date and do not look at the current time: 31 March 2013 is
// returned although it lies before the pinned 15 May.
TEST_F(Repeat, NextMonthAndYearSkipMissingDays)
{
    pin("Asia/Seoul", 2013, 5, 15, 12, 0);
    EXPECT_EQ(dates_->getNextMonthFromDate(at(2013, 1, 31, 9, 0), 1), at(2013, 3, 31, 9, 0));
    EXPECT_EQ(dates_->getNextMonthFromDate(at(2013, 1, 31, 9, 0), 13), at(2015, 3, 31, 9, 0));
    EXPECT_EQ(dates_->getNextMonthFromDate(at(2013, 11, 30, 9, 0), 3), at(2014, 5, 30, 9, 0));
    EXPECT_EQ(dates_->getNextMonthFromDate(at(2013, 12, 15, 9, 0), 1), at(2014, 1, 15, 9, 0));
    EXPECT_EQ(dates_->getNextYearFromDate(at(2012, 2, 29, 9, 0), 1), at(2016, 2, 29, 9, 0));
    // The years 2100, 2200 and 2300 are not leap years, so the step repeats until 2400.
    EXPECT_EQ(dates_->getNextYearFromDate(at(2000, 2, 29, 9, 0), 100), at(2400, 2, 29, 9, 0));
}

// At 15:00 the due midnight is already past, yet the anniversary stays on today for the whole day.
// One day earlier, 14 May, it moves on to the next year.
TEST_F(Repeat, SolarAnniversaryDueTodayStaysToday)
{
    pin("Asia/Seoul", 2013, 5, 15, 15, 0);
    Data_Note n;
    n.setNotetypeOnly(3);
    n.setExtraint1(1);
    n.setRepeatmode(1);
    n.setRepeatunit(3);
    n.setRepeatcount(1);
    n.setDuedate(at(2011, 5, 15));
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2013, 5, 15));
    n.setDuedate(at(2011, 5, 14));
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2014, 5, 14));
}

// With extraint2 set, the anniversary is worked out from the lunar date in extratext3. Lunar 15
// August falls on 30 September in 2012 and on 19 September in 2013.
TEST_F(Repeat, LunarAnniversary)
{
    pin("Asia/Seoul", 2013, 5, 15, 15, 0);
    Data_Note n;
    n.setNotetypeOnly(3);
    n.setExtraint1(1);
    n.setExtraint2(1);
    n.setRepeatmode(1);
    n.setRepeatunit(3);
    n.setDuedate(at(2012, 9, 30));
    n.setExtratext3(QStringLiteral("(음) 2012년 08월 15일"));
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2013, 9, 19));

    // The lunar day falls on today: today.
    n.setExtratext3(QStringLiteral("(음) 2000년 04월 06일"));   // lunar 2013-04-06 = 15 May 2013
    // The first call left the due date at 19 September, still ahead, and it moves back to 15 May
    // all the same: the text decides, not the stored due date.
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2013, 5, 15));

    // A stored date still ahead is the answer itself.
    EXPECT_EQ(dates_->getDateFromNowByYearForLunar(n, localTime("Asia/Seoul", 1999, 1, 1)),
              at(2000, 5, 9));
}

// The mark in front of the date tells a leap month from an ordinary one. A leap month's
// anniversary waits for a year with the same leap month and passes over the ordinary third months
// in between.
TEST_F(Repeat, LunarLeapMonthAnniversary)
{
    pin("Asia/Seoul", 2013, 5, 15, 15, 0);
    Data_Note n;
    n.setNotetypeOnly(3);
    n.setExtraint2(1);
    n.setRepeatmode(1);
    // The leap third month comes again in 2031.
    n.setExtratext3(QStringLiteral("(윤) 2012년 03월 01일"));
    EXPECT_EQ(dates_->getDateFromNowByYearForLunar(n, Clock::now()), localTime("Asia/Seoul", 2031, 4, 22));
    // A leap eleventh month never comes again before 2043: its stored year's day stays.
    Clock::setFixed(localTime("Asia/Seoul", 2035, 1, 1, 9, 0));
    n.setExtratext3(QStringLiteral("(윤) 2033년 11월 01일"));
    // The answer may thus lie in the past: with the time at 2035, it is still the day in 2033.
    EXPECT_EQ(dates_->getDateFromNowByYearForLunar(n, Clock::now()), localTime("Asia/Seoul", 2033, 12, 22));
}

// The two methods answer differently: the lookup returns no value, while the reset leaves the
// note's due date as it was.
TEST_F(Repeat, LunarTextThatDoesNotReadKeepsTheDueDate)
{
    pin("Asia/Seoul", 2013, 5, 15, 15, 0);
    Data_Note n;
    n.setNotetypeOnly(3);
    n.setExtraint2(1);
    n.setRepeatmode(1);
    n.setDuedate(at(2012, 9, 30));
    n.setExtratext3(QStringLiteral("garbage"));
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2012, 9, 30));
    EXPECT_EQ(dates_->getDateFromNowByYearForLunar(n, Clock::now()), std::nullopt);
    n.setExtratext3(QString());
    dates_->resetDuedateForRepeat(n);
    EXPECT_EQ(n.duedate(), at(2012, 9, 30));
}

TEST_F(Repeat, RepeatDescriptions)
{
    pin("Asia/Seoul", 2013, 5, 15, 15, 0);
    Data_Note n;
    EXPECT_EQ(dates_->getRepeatInfo(n), "None");
    n.setRepeatmode(1);
    const char* single[4] = {"Every day", "Every week", "Every month", "Every year"};
    const char* many[4] = {"Every 3 days", "Every 3 weeks", "Every 3 months", "Every 3 years"};
    for (int unit = 0; unit < 4; ++unit) {
        n.setRepeatunit(unit);
        n.setRepeatcount(1);
        EXPECT_EQ(dates_->getRepeatInfo(n), single[unit]);
        n.setRepeatcount(3);
        EXPECT_EQ(dates_->getRepeatInfo(n), many[unit]);
    }
    n.setRepeatunit(4);
    // An unknown unit gives a null string, which differs from the "None" of a note that does not
    // repeat.
    EXPECT_TRUE(dates_->getRepeatInfo(n).isNull());

    n.setRepeatmode(2);
    // Clears the seven flags before setting the listed ones, so nothing carries over from the
    // previous call.
    auto flags = [&n](std::initializer_list<int> days) {
        for (int d = 0; d < 7; ++d)
            n.setRepeatdayofweek(d, false);
        for (int d : days)
            n.setRepeatdayofweek(d, true);
    };
    flags({});
    EXPECT_EQ(dates_->getRepeatInfo(n), "None");
    flags({0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(dates_->getRepeatInfo(n), "Every day");
    flags({6});
    EXPECT_EQ(dates_->getRepeatInfo(n), "Every Sunday");
    flags({5, 6});
    EXPECT_EQ(dates_->getRepeatInfo(n), "Every weekend");
    flags({0, 1, 2, 3, 4});
    EXPECT_EQ(dates_->getRepeatInfo(n), "Mon Tue Wed Thu Fri");
    // The names follow the order of the week, not the order in which the flags were set.
    flags({6, 0});
    EXPECT_EQ(dates_->getRepeatInfo(n), "Mon Sun");
    n.setRepeatmode(5);
    EXPECT_TRUE(dates_->getRepeatInfo(n).isNull());
}

// For a timed note, units 2, 3 and 4 are minutes, hours and days, and the stored count is one less
// than the number shown: 14 reads as 15 minutes and 1 as 2 hours. Unit 1 is the due time itself,
// whatever the count.
TEST_F(Repeat, AlarmDescriptions)
{
    pin("America/New_York", 2013, 5, 15, 15, 0);
    dates_->initDateFormatter();
    Data_Note n;
    EXPECT_EQ(dates_->getAlarmInfo(n), "None");
    n.setAlarm(true);
    n.setAlarmvalunit(2);
    n.setAlarmvalcount(14);
    EXPECT_EQ(dates_->getAlarmInfo(n), "15 minutes before");
    n.setAlarmvalunit(3);
    n.setAlarmvalcount(1);
    EXPECT_EQ(dates_->getAlarmInfo(n), "2 hours before");
    n.setAlarmvalunit(4);
    EXPECT_EQ(dates_->getAlarmInfo(n), "2 days before");
    // One of a unit reads in the singular.
    n.setAlarmvalcount(0);
    EXPECT_EQ(dates_->getAlarmInfo(n), "1 day before");
    n.setAlarmvalunit(3);
    EXPECT_EQ(dates_->getAlarmInfo(n), "1 hour before");
    n.setAlarmvalunit(2);
    EXPECT_EQ(dates_->getAlarmInfo(n), "1 minute before");
    n.setAlarmvalcount(1);
    n.setAlarmvalunit(1);
    EXPECT_EQ(dates_->getAlarmInfo(n), "At due time");
    n.setAlarmvalunit(9);
    EXPECT_EQ(dates_->getAlarmInfo(n), LocalizedString("22_23"));   // the none text
    n.setAlarmvalunit(-3);
    n.setAlarmvalcount(-1);
    EXPECT_EQ(dates_->getAlarmInfo(n), LocalizedString("22_23"));   // the none text
    // Negative values do not survive: once the text has been asked for, both fields read 0.
    EXPECT_EQ(n.alarmvalunit(), 0);
    EXPECT_EQ(n.alarmvalcount(), 0);

    // All day: one day before the due day, at 11:00.
    n.setExtraint1(1);
    n.setDuedate(at(2013, 5, 20));
    n.setAlarmvalunit(1);
    // For an all-day note the count is a time of day in minutes from midnight: 660 / 60 = 11:00.
    n.setAlarmvalcount(660);
    // A narrow no-break space, U+202F, stands before AM; a plain space would not match.
    EXPECT_EQ(dates_->getAlarmInfo(n), "Sun May 19 at 11:00" + QString(QChar(0x202F)) + "AM");
}

// Both methods are static, so this test needs neither a pinned clock nor dates_.
TEST_F(Repeat, ClearRepeatAndAlarm)
{
    Data_Note n;
    n.setRepeatmode(2);
    n.setRepeatunit(1);
    n.setRepeatcount(4);
    n.setRepeatdayofweek(3, true);
    n.setAlarm(true);
    n.setAlarmvalunit(3);
    n.setAlarmvalcount(2);
    n.setAlarmeveryday(1);
    FunctionDates::clearRepeat(n);
    EXPECT_EQ(n.repeatmode() + n.repeatunit() + n.repeatcount(), 0);
    EXPECT_FALSE(n.repeatdayofweek(3));
    FunctionDates::clearAlarm(n);
    EXPECT_FALSE(n.alarm());
    EXPECT_EQ(n.alarmvalunit(), 0);
    // The count goes back to 14, not 0, which would read as 15 minutes if the unit were then set
    // to minutes.
    EXPECT_EQ(n.alarmvalcount(), 14);
    EXPECT_EQ(n.alarmeveryday(), 0);
}
