/*
 * Builds the wheel rows and converts between month rows and lunar months, asking LunarCal where
 * the leap month falls.
 */
#include "calendar/options/LunarWheels.h"

#include "toolkit/dates/LunarCal.h"

QStringList LunarWheels::yearRows()
{
    QStringList rows;
    for (int y = kFirstYear; y <= kLastYear; ++y)
        rows << QStringLiteral("%1년").arg(y);
    return rows;
}

const QStringList& LunarWheels::monthNames(int year)
{
    // The returned list is rebuilt in place, so a reference from an earlier call changes when
    // another year is asked.
    if (year != namesYear_ || names_.isEmpty()) {
        names_.clear();
        for (int m = 1; m <= 12; ++m) {
            names_ << QStringLiteral("%1월").arg(m);
            if (LunarCal::isYoondal(year, m))
                names_ << QStringLiteral("%1월(윤달)").arg(m);
        }
        namesYear_ = year;
    }
    return names_;
}

LunarMonth LunarWheels::monthOfRow(int year, int monthRow)
{
    // With a leap month after month 4, row 3 is month 4, row 4 its leap month and row 5 month 5.
    const int r = monthRow + 1;  // counted from 1
    if (r >= 2 && LunarCal::isYoondal(year, r - 1))
        return {r - 1, true};
    for (int m = 1; m < r; ++m)
        if (LunarCal::isYoondal(year, m))
            return {r - 1, false};
    return {r, false};
}

int LunarWheels::rowOfMonth(int year, int month, bool leap)
{
    // A leap month sits one row below its own month, so its row from 0 equals the month number.
    if (leap)
        return month;
    for (int m = 1; m < month; ++m)
        if (LunarCal::isYoondal(year, m))
            return month;
    return month - 1;
}

int LunarWheels::dayCount(int year, int monthRow)
{
    const LunarMonth m = monthOfRow(year, monthRow);
    return LunarCal::getLunarMonthCount(year, m.month, m.leap);
}

QStringList LunarWheels::dayRows(int year, int monthRow)
{
    int n = dayCount(year, monthRow);
    // Outside the table the count is 0; 30 rows keep the wheel from being empty.
    if (n <= 0)
        n = 30;
    QStringList rows;
    for (int d = 1; d <= n; ++d)
        rows << QStringLiteral("%1일").arg(d);
    return rows;
}
