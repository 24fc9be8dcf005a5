/*
 * Checks the lunar calendar conversion against its month table and against known dates, for the
 * lunar years 1841 to 2043. The table holds one code per month, and month lengths, year lengths
 * and leap months are all compared with it or with listed values. The conversion tests fill a
 * LunarCal through SolarToLunar or LunarToSolar and then read the lunar or the sun getters. A walk
 * over the whole range feeds the result of one direction into the other, so the two must agree day
 * by day.
 */
#include "toolkit/dates/LunarCal.h"
#include "toolkit/dates/LunarMonthTable.h"

#include <QDate>
#include <gtest/gtest.h>

#include <map>

namespace {

// Codes 1 and 2 are a single month of 29 or 30 days. Codes 3 to 6 cover a month together with the
// leap month that follows it, so the total is for both: month 4 of 2020 has code 5, which is 30 +
// 29 = 59 days. Slot 0 lets a code serve as the index directly.
int totalDays(int code)
{
    static const int kTotal[7] = {0, 29, 30, 58, 59, 59, 60};
    return kTotal[code];
}

// The year must lie within the table, as it becomes the row index by subtraction: 1841 gives row 0
// and 2043 row 202.
std::vector<int> row(int year)
{
    const auto* r = kLunarMonthCodes[year - kLunarFirstYear];
    return std::vector<int>(r, r + 12);
}

} // namespace

TEST(LunarTable, HoldsEveryYearWithTheKnownTotals)
{
    ASSERT_EQ(kLunarTableYears, 203);
    long days = 0;
    int leapMonths = 0;
    for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
        int yearDays = 0;
        for (int m = 1; m <= 12; ++m) {
            const int code = kLunarMonthCodes[y - kLunarFirstYear][m - 1];
            // A code out of range has to stop the test here, because totalDays uses it as an array
            // index.
            ASSERT_GE(code, 1) << y;
            ASSERT_LE(code, 6) << y;
            yearDays += totalDays(code);
            // The comparison adds 1 for a month that carries a leap month and 0 for an ordinary
            // one.
            leapMonths += code >= 3;
        }
        EXPECT_GE(yearDays, 353) << y;
        EXPECT_LE(yearDays, 385) << y;
        EXPECT_EQ(LunarCal::lunarYearLength(y), yearDays);
        days += yearDays;
    }
    EXPECT_EQ(leapMonths, 75);
    // The days from 23 January 1841 to 29 January 2044, both counted: 74144 up to 22 January 2044
    // and 7 more.
    EXPECT_EQ(days, 74151);
}

TEST(LunarTable, LeapMonthsAtTheListedPlaces)
{
    const std::map<int, int> listed = {
        {1841, 3}, {1843, 7}, {1846, 5}, {1849, 4}, {1851, 11}, {1854, 7}, {1857, 5}, {1860, 3},
        {1862, 10}, {1865, 5}, {1868, 4}, {1870, 10}, {1873, 6}, {1876, 5}, {1879, 3}, {1881, 7},
        {1884, 5}, {1887, 4}, {1890, 2}, {1892, 6}, {1895, 5}, {1898, 3}, {1900, 8}, {1903, 5},
        {1906, 4}, {1909, 2}, {1911, 6}, {1914, 5}, {1917, 2}, {1919, 7}, {1922, 5}, {1925, 4},
        {1928, 2}, {1930, 6}, {1933, 5}, {1936, 3}, {1938, 7}, {1941, 6}, {1944, 4}, {1947, 2},
        {1949, 7}, {1952, 5}, {1955, 3}, {1957, 8}, {1960, 6}, {1963, 4}, {1966, 3}, {1968, 7},
        {1971, 5}, {1974, 4}, {1976, 8}, {1979, 6}, {1982, 4}, {1984, 10}, {1987, 6}, {1990, 5},
        {1993, 3}, {1995, 8}, {1998, 5}, {2001, 4}, {2004, 2}, {2006, 7}, {2009, 5}, {2012, 3},
        {2014, 9}, {2017, 5}, {2020, 4}, {2023, 2}, {2025, 6}, {2028, 5}, {2031, 3}, {2033, 11},
        {2036, 6}, {2039, 5}, {2042, 2}};
    // A year entered twice would collapse into one map entry, so the size shows it. The table's
    // own count of leap months is 75 as well.
    ASSERT_EQ(listed.size(), 75u);
    for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const auto it = listed.find(y);
            const bool expected = it != listed.end() && it->second == m;
            // Absence is checked as well as presence: a month that is not listed must answer
            // false, even in a year that has a leap month elsewhere.
            EXPECT_EQ(LunarCal::isYoondal(y, m), expected) << y << "-" << m;
        }
    }
}

TEST(LunarTable, TellingRows)
{
    EXPECT_EQ(row(1841), (std::vector<int>{1, 2, 4, 1, 1, 2, 1, 2, 1, 2, 2, 1}));
    EXPECT_EQ(LunarCal::lunarYearLength(1841), 383);
    EXPECT_EQ(row(1900), (std::vector<int>{1, 2, 1, 1, 2, 1, 2, 5, 2, 2, 1, 2}));
    EXPECT_EQ(row(2012), (std::vector<int>{2, 1, 6, 2, 1, 2, 1, 1, 2, 1, 2, 1}));
    EXPECT_EQ(row(2013), (std::vector<int>{2, 1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    // 10 February 2013 to 30 January 2014: 355 days.
    EXPECT_EQ(LunarCal::lunarYearLength(2013), 355);
    EXPECT_EQ(row(2020), (std::vector<int>{2, 1, 2, 5, 2, 1, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(row(2043), (std::vector<int>{1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2}));
}

TEST(LunarCal, NewObjectHasZeroFields)
{
    LunarCal c;
    EXPECT_EQ(c.sunYear() + c.sunMonth() + c.sunDay(), 0);
    EXPECT_EQ(c.lunarYear() + c.lunarMonth() + c.lunarDay(), 0);
    EXPECT_FALSE(c.isYoondal());
}

// One day in both calendars, solar first. The leap flag picks the second of two lunar months that
// share a number.
struct SolarLunarCase {
    int sy, sm, sd;
    int ly, lm, ld;
    bool leap;
};

class SolarLunar : public ::testing::TestWithParam<SolarLunarCase> {};

// A second object is used for the way back, so that it cannot pass on fields the first conversion
// filled.
TEST_P(SolarLunar, ConvertsBothWays)
{
    const auto& c = GetParam();
    LunarCal toLunar;
    ASSERT_TRUE(toLunar.SolarToLunar(c.sy, c.sm, c.sd));
    EXPECT_EQ(toLunar.lunarYear(), c.ly);
    EXPECT_EQ(toLunar.lunarMonth(), c.lm);
    EXPECT_EQ(toLunar.lunarDay(), c.ld);
    EXPECT_EQ(toLunar.isYoondal(), c.leap);

    LunarCal toSolar;
    ASSERT_TRUE(toSolar.LunarToSolar(c.ly, c.lm, c.ld, c.leap));
    EXPECT_EQ(toSolar.sunYear(), c.sy);
    EXPECT_EQ(toSolar.sunMonth(), c.sm);
    EXPECT_EQ(toSolar.sunDay(), c.sd);
}

// The two 2012 cases differ in the lunar date by the leap flag alone: the ordinary third month
// starts on 22 March and has 30 days, so the leap one starts on 21 April.
INSTANTIATE_TEST_SUITE_P(KnownDays, SolarLunar,
                         ::testing::Values(SolarLunarCase{1841, 1, 23, 1841, 1, 1, false},
                                           SolarLunarCase{2013, 2, 10, 2013, 1, 1, false},
                                           SolarLunarCase{2013, 9, 19, 2013, 8, 15, false},
                                           SolarLunarCase{2020, 5, 23, 2020, 4, 1, true},
                                           SolarLunarCase{2012, 4, 21, 2012, 3, 1, true},
                                           SolarLunarCase{2012, 3, 22, 2012, 3, 1, false}));

// The lunar year 2043 runs on into a solar year that SolarToLunar refuses, so this day converts in
// this direction only.
TEST(LunarCal, LastLunarDayLandsIn2044)
{
    LunarCal c;
    ASSERT_TRUE(c.LunarToSolar(2043, 12, 30, false));
    EXPECT_EQ(QDate(c.sunYear(), c.sunMonth(), c.sunDay()), QDate(2044, 1, 29));
}

// The flag is ignored, not refused, when the year has no such leap month. Months 1 and 2 take 30 +
// 29 = 59 days, which lead from 10 February to 10 April.
TEST(LunarCal, LeapAskedWhereNoneIsTheOrdinaryMonth)
{
    LunarCal c;
    ASSERT_TRUE(c.LunarToSolar(2013, 3, 1, true));
    EXPECT_EQ(QDate(c.sunYear(), c.sunMonth(), c.sunDay()), QDate(2013, 4, 10));
    ASSERT_TRUE(c.LunarToSolar(2013, 3, 1, false));
    EXPECT_EQ(QDate(c.sunYear(), c.sunMonth(), c.sunDay()), QDate(2013, 4, 10));
}

TEST(LunarCal, RejectsOutOfRangeAndKeepsFields)
{
    LunarCal c;
    // This success gives the sun fields values that the refused calls below must leave alone.
    ASSERT_TRUE(c.LunarToSolar(2013, 1, 1, false));
    // Month 1 of 2013 has 30 days, month 2 has 29.
    EXPECT_FALSE(c.LunarToSolar(2013, 2, 30, false));
    EXPECT_FALSE(c.LunarToSolar(2013, 0, 1, false));
    EXPECT_FALSE(c.LunarToSolar(2013, 13, 1, false));
    EXPECT_FALSE(c.LunarToSolar(1840, 1, 1, false));
    EXPECT_FALSE(c.LunarToSolar(2044, 1, 1, false));
    EXPECT_FALSE(c.LunarToSolar(2013, 1, 0, false));
    EXPECT_EQ(QDate(c.sunYear(), c.sunMonth(), c.sunDay()), QDate(2013, 2, 10));

    EXPECT_FALSE(c.SolarToLunar(1840, 12, 31));
    EXPECT_FALSE(c.SolarToLunar(2044, 1, 1));
    EXPECT_FALSE(c.SolarToLunar(2013, 0, 1));
    EXPECT_FALSE(c.SolarToLunar(2013, 13, 1));
    EXPECT_FALSE(c.SolarToLunar(2013, 2, 29));
    EXPECT_FALSE(c.SolarToLunar(2013, 4, 0));
    EXPECT_FALSE(c.SolarToLunar(1841, 1, 22));   // before the table's first day
    // Neither the successful LunarToSolar nor the refused SolarToLunar calls may leave a lunar
    // year behind.
    EXPECT_EQ(c.lunarYear(), 0);
}

TEST(LunarCal, MonthLengths)
{
    EXPECT_EQ(LunarCal::getLunarMonthCount(2012, 3, true), 30);
    EXPECT_EQ(LunarCal::getLunarMonthCount(2012, 3, false), 30);
    EXPECT_EQ(LunarCal::getLunarMonthCount(2020, 4, true), 29);
    EXPECT_EQ(LunarCal::getLunarMonthCount(2013, 2, false), 29);
    // Zero means there is no such month. Unlike LunarToSolar, the length query does not fall back
    // to the ordinary month when the leap one is missing.
    EXPECT_EQ(LunarCal::getLunarMonthCount(2013, 3, true), 0);
    EXPECT_EQ(LunarCal::getLunarMonthCount(2044, 1, false), 0);
    EXPECT_FALSE(LunarCal::isYoondal(2013, 3));
    EXPECT_FALSE(LunarCal::isYoondal(1840, 3));
}

TEST(LunarCal, EverySolarDayRoundTrips)
{
    QDate d(1841, 1, 23);
    // The walk ends here because SolarToLunar takes no date in 2044.
    const QDate last(2043, 12, 31);
    int previousDay = 0;
    long count = 0;
    for (; d <= last; d = d.addDays(1), ++count) {
        LunarCal lunar;
        ASSERT_TRUE(lunar.SolarToLunar(d.year(), d.month(), d.day())) << d.toString().toStdString();
        // Lunar days run 1, 2, ... and start again at 1 with each new month.
        ASSERT_TRUE(lunar.lunarDay() == previousDay + 1 || lunar.lunarDay() == 1)
            << d.toString(Qt::ISODate).toStdString();
        previousDay = lunar.lunarDay();
        LunarCal solar;
        ASSERT_TRUE(solar.LunarToSolar(lunar.lunarYear(), lunar.lunarMonth(), lunar.lunarDay(),
                                       lunar.isYoondal()));
        ASSERT_EQ(QDate(solar.sunYear(), solar.sunMonth(), solar.sunDay()), d);
    }
    // 74122 days, which is the table's 74151 less the 29 that fall in January 2044.
    EXPECT_EQ(count, QDate(1841, 1, 23).daysTo(last) + 1);
}

// Day 1 is 1 January of year 1, counted by Gregorian rules throughout. The 1840 full years give
// 671600 + 460 - 18 + 4 = 672046 days, and 23 more reach 672069.
TEST(LunarCal, SolarDayNumberAnchor)
{
    EXPECT_EQ(LunarCal::solarDayNumber(1, 1, 1), 1);
    EXPECT_EQ(LunarCal::solarDayNumber(1841, 1, 23), 672069);
}

// Zero can stand for a refusal because the first real day has number 1. Month 13 must not roll
// over into the next January.
TEST(LunarCal, SolarDayNumberRejectsDatesThatDoNotExist)
{
    struct Case { int y, m, d; };
    const Case bad[] = {{2013, 14, 1}, {2013, 13, 1}, {2013, 0, 1}, {2013, -3, 1}, {0, 1, 1},
                        {2013, 1, 0}, {2013, 2, 29}, {2013, 4, 31}};
    for (const Case& c : bad)
        EXPECT_EQ(LunarCal::solarDayNumber(c.y, c.m, c.d), 0) << c.y << '-' << c.m << '-' << c.d;
    EXPECT_EQ(LunarCal::solarDayNumber(2012, 2, 29), LunarCal::solarDayNumber(2012, 2, 28) + 1);
    EXPECT_EQ(LunarCal::solarDayNumber(2013, 12, 31) + 1, LunarCal::solarDayNumber(2014, 1, 1));
}
