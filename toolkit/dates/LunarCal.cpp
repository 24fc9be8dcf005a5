#include "toolkit/dates/LunarCal.h"

#include "toolkit/dates/LunarMonthTable.h"

#include <algorithm>

namespace {

// Solar day number of 22 January 1841, the day before lunar 1841-01-01.
constexpr long kLunarEpochOffset = 672068;

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int solarMonthLength(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool inTable(int year, int month)
{
    return year >= kLunarFirstYear && year <= kLunarLastYear && month >= 1 && month <= 12;
}

int code(int year, int month)
{
    return kLunarMonthCodes[year - kLunarFirstYear][month - 1];
}

// Own length and leap length (0 without a leap month) of a month code.
int ownLength(int c)
{
    return (c == 2 || c == 5 || c == 6) ? 30 : 29;
}

int leapLength(int c)
{
    switch (c) {
    case 3: case 5: return 29;
    case 4: case 6: return 30;
    default: return 0;
    }
}

} // namespace

long LunarCal::solarDayNumber(int y, int m, int d)
{
    // The month table is read by m: check before reading it.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > solarMonthLength(y, m))
        return 0;
    const long p = y - 1;
    long n = 365 * p + p / 4 - p / 100 + p / 400;
    for (int i = 1; i < m; ++i)
        n += solarMonthLength(y, i);
    return n + d;
}

namespace {

// Year lengths, worked out once from the constant table (the walk of every
// conversion then adds one number per year instead of twelve).
struct YearLengths {
    int days[kLunarTableYears];
    long before[kLunarTableYears + 1];   // days of all years before row i
    YearLengths()
    {
        before[0] = 0;
        for (int i = 0; i < kLunarTableYears; ++i) {
            days[i] = 0;
            for (int m = 0; m < 12; ++m) {
                const int c = kLunarMonthCodes[i][m];
                days[i] += ownLength(c) + leapLength(c);
            }
            before[i + 1] = before[i] + days[i];
        }
    }
};

const YearLengths& yearLengths()
{
    static const YearLengths lengths;
    return lengths;
}

} // namespace

int LunarCal::lunarYearLength(int year)
{
    if (!inTable(year, 1))
        return 0;
    return yearLengths().days[year - kLunarFirstYear];
}

int LunarCal::getLunarMonthCount(int year, int month, bool leaf)
{
    if (!inTable(year, month))
        return 0;
    const int c = code(year, month);
    return leaf ? leapLength(c) : ownLength(c);
}

bool LunarCal::isYoondal(int year, int month)
{
    return inTable(year, month) && code(year, month) >= 3;
}

bool LunarCal::SolarToLunar(int year, int month, int day)
{
    if (!inTable(year, month) || day < 1 || day > solarMonthLength(year, month))
        return false;
    long r = solarDayNumber(year, month, day) - kLunarEpochOffset;
    if (r < 1)
        return false;   // 1-22 January 1841 precede the table

    // The year whose days hold r: the last row that starts before it.
    const YearLengths& lengths = yearLengths();
    const long* rowEnd = std::lower_bound(lengths.before + 1, lengths.before + kLunarTableYears + 1, r);
    const long row = rowEnd - (lengths.before + 1);
    if (row >= kLunarTableYears)
        return false;   // cannot happen for solar years up to 2043
    const int y = kLunarFirstYear + int(row);
    r -= lengths.before[row];

    for (int m = 1; m <= 12; ++m) {
        const int c = code(y, m);
        const int own = ownLength(c);
        if (r <= own) {
            lunarYear_ = y, lunarMonth_ = m, lunarDay_ = int(r), isYoondal_ = false;
            return true;
        }
        r -= own;
        const int leap = leapLength(c);
        if (leap > 0) {
            if (r <= leap) {
                lunarYear_ = y, lunarMonth_ = m, lunarDay_ = int(r), isYoondal_ = true;
                return true;
            }
            r -= leap;
        }
    }
    return false;
}

bool LunarCal::LunarToSolar(int year, int month, int day, bool leaf)
{
    if (!inTable(year, month))
        return false;
    const int c = code(year, month);
    const bool leapMeant = leaf && c >= 3;
    const int length = leapMeant ? leapLength(c) : ownLength(c);
    if (day < 1 || day > length)
        return false;

    // Days from 1 January 1841 (day 1); lunar 1841-01-01 is its 23rd day.
    long b = yearLengths().before[year - kLunarFirstYear];
    for (int m = 1; m < month; ++m) {
        const int cm = code(year, m);
        b += ownLength(cm) + leapLength(cm);
    }
    if (leapMeant)
        b += ownLength(c);
    b += day + 22;

    int y = kLunarFirstYear;
    while (b > (isLeapYear(y) ? 366 : 365)) {
        b -= isLeapYear(y) ? 366 : 365;
        ++y;
    }
    int m = 1;
    while (b > solarMonthLength(y, m)) {
        b -= solarMonthLength(y, m);
        ++m;
    }
    sunYear_ = y, sunMonth_ = m, sunDay_ = int(b);
    return true;
}
