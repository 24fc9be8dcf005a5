/*
 * Checks how FunctionDates cuts time into local days, weeks and years, chiefly where a day has 23
 * or 25 hours. One parameterised test compares day and year bounds with Qt's zone data; the
 * DatesAt tests pin a zone and a wall time and check the calendar arithmetic built on them.
 * Today's bounds are cached values that follow the clock only when a reset is called, so the tests
 * set the clock first and reset afterwards. The last test changes the zone while other threads are
 * reading.
 */
#include "DatesTestSupport.h"

#include "platform/core/Clock.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A day whose length the zone's rules make 23, 24 or 25 hours.
struct DayCase {
    const char* zone;
    int y, m, d;
    double hours;
};

// The test pins the clock halfway through, so TearDown frees it again, also when an assertion ends
// the test early.
class DayBounds : public ::testing::TestWithParam<DayCase> {
protected:
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST_P(DayBounds, BeginAndEndFollowLocalMidnight)
{
    const auto& c = GetParam();
    FunctionDates dates(QString::fromLatin1(c.zone), QStringLiteral("en_US"));
    const double begin = localTime(c.zone, c.y, c.m, c.d);
    const double noon = localTime(c.zone, c.y, c.m, c.d, 12);
    // Stepping by calendar date crosses month and year ends correctly, and each midnight is then
    // looked up in the zone. Adding 86400 seconds would miss it by an hour on the short and long
    // days.
    const QDate next = QDate(c.y, c.m, c.d).addDays(1);
    const QDate afterNext = next.addDays(1);
    const double nextBegin = localTime(c.zone, next.year(), next.month(), next.day());
    // Confirms the case itself before anything rests on it: 31 March in Berlin must measure 23 *
    // 3600 = 82800 seconds, 27 October 90000. If the zone data disagree, the comparisons below
    // would mean nothing, so the test stops.
    ASSERT_DOUBLE_EQ(nextBegin - begin, c.hours * 3600);

    EXPECT_DOUBLE_EQ(dates.getDayBegin(noon), begin);
    EXPECT_DOUBLE_EQ(dates.getDayBegin(begin), begin);
    // A day runs up to the second before the next midnight, and that last second still belongs to
    // it.
    EXPECT_DOUBLE_EQ(dates.getDayBegin(nextBegin - 1), begin);
    EXPECT_DOUBLE_EQ(dates.getNextDayBegin(noon), nextBegin);
    EXPECT_DOUBLE_EQ(dates.getDayEnd(noon), nextBegin - 1);
    // Reached by wall time, 23:59:59, where the line above counts back from the next midnight; in
    // these zones both name the same second.
    EXPECT_DOUBLE_EQ(dates.getDateEnd(noon), localTime(c.zone, c.y, c.m, c.d, 23, 59, 59));
    // This is the end of tomorrow, one second before the midnight that follows it.
    EXPECT_DOUBLE_EQ(dates.getNextDayEnd(noon), localTime(c.zone, afterNext.year(), afterNext.month(), afterNext.day()) - 1);
    EXPECT_TRUE(dates.isSameDay(begin, nextBegin - 1));
    EXPECT_FALSE(dates.isSameDay(begin, nextBegin));
    EXPECT_FALSE(dates.isSameDay(begin, std::nullopt));

    // Both resets give today's true end, whatever the day's length.
    Clock::setFixed(noon);
    dates.resetToday();
    EXPECT_DOUBLE_EQ(dates.todayBegin(), begin);
    EXPECT_DOUBLE_EQ(dates.todayEnd(), nextBegin - 1);
    EXPECT_EQ(dates.todayYear(), c.y);
    EXPECT_EQ(dates.todayMonth(), c.m);
    EXPECT_EQ(dates.todayDay(), c.d);
    // This reset renews today's bounds along with the year, so they are compared a second time.
    dates.resetYearTimeCount();
    EXPECT_DOUBLE_EQ(dates.todayBegin(), begin);
    EXPECT_DOUBLE_EQ(dates.todayEnd(), nextBegin - 1);
    EXPECT_EQ(dates.thisYear(), c.y);
    EXPECT_DOUBLE_EQ(dates.yearBegin(), localTime(c.zone, c.y, 1, 1));
    // Unlike the end of a day, the end of the year is the first instant of the next one, with no
    // second taken off. Comparisons against it must leave the bound itself out.
    EXPECT_DOUBLE_EQ(dates.yearEnd(), localTime(c.zone, c.y + 1, 1, 1));
    EXPECT_TRUE(dates.isToday(nextBegin - 1));
    EXPECT_FALSE(dates.isToday(nextBegin));
    EXPECT_FALSE(dates.isToday(std::nullopt));
}

// Both changes of the clocks are covered in two zones that make them on different dates. Seoul, on
// the same date as Berlin's short day, stays at 24 hours; New Year's Eve and a leap day test the
// step into the next year and month.
INSTANTIATE_TEST_SUITE_P(
    Zones, DayBounds,
    ::testing::Values(DayCase{"Europe/Berlin", 2013, 3, 31, 23}, DayCase{"Europe/Berlin", 2013, 10, 27, 25},
                      DayCase{"Europe/Berlin", 2013, 7, 1, 24}, DayCase{"America/New_York", 2013, 3, 10, 23},
                      DayCase{"America/New_York", 2013, 11, 3, 25},
                      DayCase{"America/New_York", 2013, 12, 31, 24}, DayCase{"Asia/Seoul", 2013, 3, 31, 24},
                      DayCase{"Asia/Seoul", 2012, 2, 29, 24}));

class DatesAt : public ::testing::Test {
protected:
    // Must come first in a test, as dates_ is null before it. The clock is set ahead of the two
    // resets because they read it. A further call replaces the object, which lets one test look at
    // several times of day.
    void pin(const char* zone, int y, int mo, int d, int h, int mi, int s = 0)
    {
        zone_ = zone;
        dates_ = std::make_unique<FunctionDates>(QString::fromLatin1(zone), QStringLiteral("en_US"));
        Clock::setFixed(localTime(zone, y, mo, d, h, mi, s));
        dates_->resetToday();
        dates_->resetYearTimeCount();
    }
    double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const
    {
        return localTime(zone_, y, mo, d, h, mi, s);
    }
    void TearDown() override { Clock::reset(); }

    const char* zone_ = "";
    std::unique_ptr<FunctionDates> dates_;
};

TEST_F(DatesAt, DueDateBuckets)
{
    pin("Europe/Berlin", 2013, 3, 30, 15, 0);   // the day before the clocks go forward
    EXPECT_EQ(dates_->getDayFromDate(10000000000.0), 3);
    // The buckets are 0 for anything before today, 1 for today, 2 for tomorrow and -1 for later
    // days.
    EXPECT_EQ(dates_->getDayFromDate(at(2013, 3, 30)), 1);
    EXPECT_EQ(dates_->getDayFromDate(at(2013, 3, 29, 23, 59, 59)), 0);
    EXPECT_EQ(dates_->getDayFromDate(at(2013, 3, 31, 23, 59, 59)), 2);
    // Tomorrow has 23 hours here. A limit of 48 hours from today's midnight would end at 01:00 on
    // 1 April and wrongly take this instant in as tomorrow.
    EXPECT_EQ(dates_->getDayFromDate(at(2013, 4, 1)), -1);
    // The last second of yesterday, an instant that falls in bucket 0 above.
    EXPECT_DOUBLE_EQ(dates_->getOverdueBegin(), at(2013, 3, 30) - 1);
}

TEST_F(DatesAt, DayCountIsCalendarDaysAlsoAcrossDaylightSaving)
{
    pin("America/New_York", 2013, 3, 8, 18, 0);
    EXPECT_EQ(dates_->getDayCountFromToday(at(2013, 3, 8, 23, 0)), 0);
    // Six hours after the pinned 18:00, yet a day ahead: midnights are counted, not hours passed.
    EXPECT_EQ(dates_->getDayCountFromToday(at(2013, 3, 9, 0, 0)), 1);
    EXPECT_EQ(dates_->getDayCountFromToday(at(2013, 3, 13, 9, 0)), 5);   // spans the 23-hour day
    EXPECT_EQ(dates_->getDayCountFromToday(at(2013, 3, 7, 23, 59)), -1);
    // The leap day of 2012 lies before 8 March, so the year between holds 365 days.
    EXPECT_EQ(dates_->getDayCountFromToday(at(2012, 3, 8, 12, 0)), -365);
}

TEST_F(DatesAt, BuildingAndTakingApart)
{
    pin("Asia/Seoul", 2013, 6, 1, 12, 0);
    // With four arguments these are year, month, which one in the month, and weekday counted from
    // Sunday as 1.
    EXPECT_EQ(dates_->getDateFromDay(2013, 11, 4, 5), at(2013, 11, 28));   // 4th Thursday
    // May 2013 has Mondays on the 6th, 13th, 20th and 27th; a fifth one is not refused but lands
    // in the next month.
    EXPECT_EQ(dates_->getDateFromDay(2013, 5, 5, 2), at(2013, 6, 3));      // 5th Monday: June
    // With five arguments these are year, month, day, hour and minute. Values out of range roll
    // over: month 13 is January of the next year, and day 0 below is the last day of the month
    // before.
    EXPECT_EQ(dates_->getDateFromDay(2013, 13, 1, 10, 30), at(2014, 1, 1, 10, 30));
    EXPECT_EQ(dates_->getDateFromDay(2013, 3, 0, 0, 0), at(2013, 2, 28));
    const double t = at(2013, 12, 31, 23, 45);
    const DateParts p = dates_->getDateComponents(t);
    EXPECT_EQ(p.year, 2013);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 45);
    EXPECT_EQ(p.timeZoneId, "Asia/Seoul");
    EXPECT_EQ(dates_->getDateFromNSDateComponent(p), t);
    EXPECT_EQ(dates_->getTimeMinute(t), 23 * 60 + 45);
    EXPECT_EQ(dates_->getWeekDay(t), 3);                  // Tuesday
    EXPECT_EQ(dates_->getWeekDay(2013, 12, 29), 1);       // Sunday
    // Moving by days gives midnight of the target day; the 23:45 of the start is dropped.
    EXPECT_EQ(dates_->getDateFromOffsetDay(t, 1), at(2014, 1, 1));
    // February has no 31st, so the day is held at the month's last one, and the time is dropped
    // here too.
    EXPECT_EQ(dates_->getDateFromOffsetMonth(at(2013, 1, 31, 9, 0), 1), at(2013, 2, 28));
    EXPECT_EQ(dates_->getWeekDayName(1), "Sun");
    EXPECT_EQ(dates_->getShortWeekDayName(7), "S");
    // Numbers outside 1 to 7 give an empty name.
    EXPECT_EQ(dates_->getWeekDayName(0), "");
    EXPECT_EQ(dates_->getWeekDayName(8), "");
}

TEST(DatesStatic, DayAvailability)
{
    EXPECT_TRUE(FunctionDates::isDayAvailable(2000, 2, 29));
    // 1900 divides by 100 but not by 400 and so has no leap day; 2000 divides by both.
    EXPECT_FALSE(FunctionDates::isDayAvailable(1900, 2, 29));
    EXPECT_TRUE(FunctionDates::isDayAvailable(2012, 2, 29));
    EXPECT_FALSE(FunctionDates::isDayAvailable(2013, 2, 29));
    EXPECT_FALSE(FunctionDates::isDayAvailable(2013, 4, 31));
    EXPECT_TRUE(FunctionDates::isDayAvailable(2013, 12, 31));
    // Months out of range are refused here, where getDateFromDay rolls them over.
    EXPECT_FALSE(FunctionDates::isDayAvailable(2013, 0, 1));
    EXPECT_FALSE(FunctionDates::isDayAvailable(2013, 13, 1));
}

TEST_F(DatesAt, DefaultTimeOfANewItem)
{
    pin("Europe/Berlin", 2013, 5, 2, 22, 30);
    EXPECT_EQ(dates_->getHourDateAfterNow(), at(2013, 5, 2, 23, 0));
    pin("Europe/Berlin", 2013, 5, 2, 23, 40);
    // The next full hour would already be tomorrow, so a late item stays within its day: 23:40
    // gives 23:50, and 23:55 is kept as it is.
    EXPECT_EQ(dates_->getHourDateAfterNow(), at(2013, 5, 2, 23, 50));
    pin("Europe/Berlin", 2013, 5, 2, 23, 55);
    EXPECT_EQ(dates_->getHourDateAfterNow(), at(2013, 5, 2, 23, 55));
}

TEST_F(DatesAt, NextDefaultDueSlot)
{
    pin("America/New_York", 2013, 5, 2, 10, 0);
    // Start time, expected time and the days to add to the expected date. The slot must lie after
    // the start: 17:00 exactly moves on to 18:00, and 23:30 runs over to midnight of the next day.
    struct { int h, mi; int eh, emi; int dayOffset; } todo[] = {
        {8, 59, 9, 0, 0}, {11, 59, 12, 0, 0}, {16, 59, 17, 0, 0}, {17, 0, 18, 0, 0}, {23, 30, 0, 0, 1}};
    for (const auto& c : todo) {
        const double from = at(2013, 5, 2, c.h, c.mi);
        EXPECT_EQ(dates_->getNextDuedateFromDate(from, 1), at(2013, 5, 2 + c.dayOffset, c.eh, c.emi))
            << c.h << ":" << c.mi;
        // With 0 the answer is nine o'clock of the same day, even when the start is already past
        // it.
        EXPECT_EQ(dates_->getNextDuedateFromDate(from, 0), at(2013, 5, 2, 9, 0));
    }
    EXPECT_EQ(dates_->getNextDuedateFromDate(at(2013, 5, 2, 8, 10), 2), at(2013, 5, 2, 9, 0));
    EXPECT_EQ(dates_->getNextDuedateFromDate(at(2013, 5, 2, 8, 10), -4), at(2013, 5, 2, 9, 0));
    // Counted from the pinned 10:00: mode 1 gives today's next slot, mode 2 tomorrow at nine, mode
    // 3 the same weekday next week at nine. Mode 0 has no due date.
    EXPECT_EQ(dates_->getDuedateForTodayMode(1, 1), at(2013, 5, 2, 12, 0));
    EXPECT_EQ(dates_->getDuedateForTodayMode(2, 1), at(2013, 5, 3, 9, 0));
    EXPECT_EQ(dates_->getDuedateForTodayMode(3, 1), at(2013, 5, 9, 9, 0));
    EXPECT_EQ(dates_->getDuedateForTodayMode(0, 1), std::nullopt);
}

TEST_F(DatesAt, WeekOnFromTodayAcrossTheLongDay)
{
    pin("America/New_York", 2013, 10, 30, 10, 0);   // a week that holds the 25-hour day
    // Seven times 86400 seconds from nine o'clock would arrive at 08:00, because 3 November lasts
    // 25 hours.
    EXPECT_EQ(dates_->getDuedateForTodayMode(3, 0), at(2013, 11, 6, 9, 0));
}

TEST_F(DatesAt, SameTimeAfterToday)
{
    pin("Asia/Seoul", 2013, 5, 2, 10, 0);
    // Hour and minute are taken from the old date and set on today, without the seconds. 11:15 is
    // still ahead of the pinned 10:00; 9:15 below has passed and moves to tomorrow.
    EXPECT_EQ(dates_->getSameTimeAfterToday(at(2010, 1, 1, 11, 15, 30)), at(2013, 5, 2, 11, 15));
    EXPECT_EQ(dates_->getSameTimeAfterToday(at(2010, 1, 1, 9, 15)), at(2013, 5, 2, 9, 15) + 86400);
    EXPECT_EQ(dates_->getHourDateOfDate(at(2013, 6, 1, 3, 0), at(2010, 1, 1, 14, 25, 10)),
              at(2013, 6, 1, 14, 25));
    EXPECT_EQ(dates_->getSpecificHourDateOfDate(at(2013, 6, 1, 3, 7), 17), at(2013, 6, 1, 17, 0));
}

TEST_F(DatesAt, CachedBoundsChangeOnlyOnReset)
{
    pin("Europe/Berlin", 2013, 12, 31, 23, 0);
    const double before = dates_->todayBegin();
    Clock::setFixed(at(2014, 1, 1, 0, 30));
    EXPECT_EQ(dates_->todayBegin(), before);
    EXPECT_EQ(dates_->thisYear(), 2013);
    // Renews the year and today's bounds together. Moving everything on to the new day also takes
    // resetToday, as the last two checks show.
    dates_->resetYearTimeCount();
    EXPECT_EQ(dates_->thisYear(), 2014);
    EXPECT_EQ(dates_->todayBegin(), at(2014, 1, 1));
    EXPECT_EQ(dates_->todayDay(), 31);   // resetYearTimeCount leaves the today fields alone
    dates_->resetToday();
    EXPECT_EQ(dates_->todayDay(), 1);
}

TEST_F(DatesAt, ResetTimeZoneTakesTheDeviceZone)
{
    pin("Europe/Berlin", 2013, 6, 1, 12, 0);
    dates_->setDeviceTimeZoneId(QStringLiteral("Asia/Seoul"));
    EXPECT_EQ(dates_->timeZoneId(), "Europe/Berlin");   // not before the reset
    dates_->resetTimeZone();
    EXPECT_EQ(dates_->timeZoneId(), "Asia/Seoul");
    EXPECT_EQ(dates_->getDayBegin(at(2013, 6, 1, 12, 0)),
              localTime("Asia/Seoul", 2013, 6, 1));
}

// Noon in Berlin is 19:00 in Seoul on the same date, so a reader may get one of two midnights,
// depending on when the zone changes. Any other value would come from a calendar caught halfway
// through the change.
TEST(DatesThreads, ResetTimeZoneWhileOtherThreadsAskForDayBounds)
{
    FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    dates.initDateFormatter();
    const double noon = localTime("Europe/Berlin", 2013, 6, 1, 12);
    const double berlin = localTime("Europe/Berlin", 2013, 6, 1);
    const double seoul = localTime("Asia/Seoul", 2013, 6, 1);
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                const double b = dates.getDayBegin(noon);
                if (b != berlin && b != seoul)
                    ++wrong;
                // Either zone's hour is right at this point, so the text is checked only for being
                // there.
                if (dates.getTimeStrFromDate(noon).isEmpty())
                    ++wrong;
            }
        });
    for (int i = 0; i < 200; ++i) {
        dates.setDeviceTimeZoneId(i % 2 ? QStringLiteral("Europe/Berlin") : QStringLiteral("Asia/Seoul"));
        dates.resetTimeZone();
    }
    // The readers use dates and wrong by reference, so they must end before the count is read and
    // before either goes out of scope.
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong, 0);
}
