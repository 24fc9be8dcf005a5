/*
 * Computes a month's grid once in make, from the weekday of the 1st and the lengths of this month
 * and the one before. Dates are then mapped to cells by counting days from the first cell.
 */
#include "calendar/monthlayout/MonthGrid.h"

#include "toolkit/dates/FunctionDates.h"

int monthDayCount(int year, int month)
{
    int count = 0;
    for (int d = 1; d <= 31; ++d) {
        if (FunctionDates::isDayAvailable(year, month, d))
            ++count;
    }
    return count;
}

MonthGrid MonthGrid::make(int year, int month, int firstWeekday)
{
    MonthGrid g;
    g.year = year;
    g.month = month;
    // A first weekday outside 1..7 falls back to Sunday.
    g.firstDayOfCalWeekDay = (firstWeekday >= 1 && firstWeekday <= 7) ? firstWeekday : 1;
    g.currentMonthDayCount = monthDayCount(year, month);
    const int prevYear = month == 1 ? year - 1 : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    g.previewMonthDayCount = monthDayCount(prevYear, prevMonth);
    // QDate: 1 = Monday .. 7 = Sunday; here 1 = Sunday .. 7 = Saturday.
    g.firstWeekDay = QDate(year, month, 1).dayOfWeek() % 7 + 1;
    // A month starting on Wednesday (4) in a week starting on Monday (2) has (4 - 2 + 7) % 7 = 2
    // leading cells. Adding 7 keeps the result from going negative.
    g.firstStartPos = (g.firstWeekDay - g.firstDayOfCalWeekDay + 7) % 7;
    if (g.firstStartPos == 0) {
        g.firstDayOfCal = 1;
        g.firstDayOfCalMonth = month;
        g.firstDayOfCalYear = year;
    } else {
        // With 31 days in the previous month and 2 leading cells, the grid starts on 31 - 2 + 1 =
        // 30.
        g.firstDayOfCal = g.previewMonthDayCount - g.firstStartPos + 1;
        g.firstDayOfCalMonth = prevMonth;
        g.firstDayOfCalYear = prevYear;
    }
    // 5 leading cells plus 30 days fill exactly 35 cells and stay at five rows; 31 days need a
    // sixth.
    g.isThisMonth5Row = g.firstStartPos + g.currentMonthDayCount < 36;
    g.sundayPosOfCal = g.columnOfWeekday(1);
    return g;
}

int MonthGrid::cellOfDate(const QDate& day) const
{
    if (!day.isValid())
        return -1;
    const qint64 n = daysFromFirstCell(day);
    return (n >= 0 && n < cellCount()) ? int(n) : -1;
}
