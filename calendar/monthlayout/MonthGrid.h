#pragma once
// The day grid of one month: 7 columns starting at the user's first weekday,
// 5 week rows when the leading days plus the month's days fit into 35 cells,
// else 6. Cell = column + 7 x row; the first cell holds the first grid day and
// every further cell the next calendar day. Pure calendar arithmetic on
// Gregorian dates: no time zone, no wall clock.

#include <QDate>

struct MonthGrid {
    int year = 0;
    int month = 0;                  // 1..12
    int firstDayOfCalWeekDay = 1;   // first weekday of the user's calendar, 1 = Sunday .. 7
    int currentMonthDayCount = 0;
    int previewMonthDayCount = 0;   // days of the month before
    int firstWeekDay = 1;           // weekday of the 1st, 1 = Sunday .. 7
    int firstStartPos = 0;          // leading cells taken by the previous month
    int firstDayOfCal = 1;
    int firstDayOfCalMonth = 1;
    int firstDayOfCalYear = 0;
    bool isThisMonth5Row = true;
    int sundayPosOfCal = 0;         // column of Sundays

    // The grid of a month for a first weekday (1 = Sunday .. 7 = Saturday).
    static MonthGrid make(int year, int month, int firstWeekday);

    int rows() const { return isThisMonth5Row ? 5 : 6; }
    int cellCount() const { return rows() * 7; }
    QDate firstCellDate() const { return QDate(firstDayOfCalYear, firstDayOfCalMonth, firstDayOfCal); }
    // The day of a cell (any index; counted in calendar days from the first cell).
    QDate dateOfCell(int cell) const { return firstCellDate().addDays(cell); }
    // Calendar days from the first cell to a day (negative before it).
    qint64 daysFromFirstCell(const QDate& day) const { return firstCellDate().daysTo(day); }
    // The cell of a day when it lies on the page (0 .. cellCount - 1), else -1.
    int cellOfDate(const QDate& day) const;
    // Whether a cell belongs to the page's own month.
    bool isInMonth(int cell) const { return cell >= firstStartPos && cell < firstStartPos + currentMonthDayCount; }
    int columnOfWeekday(int weekday) const { return (weekday - firstDayOfCalWeekDay + 7) % 7; }
    // The weekday (1 = Sunday .. 7) standing in a column.
    int weekdayOfColumn(int column) const { return (firstDayOfCalWeekDay - 1 + column) % 7 + 1; }
};

// Days of a month: the days 1..31 that the toolkit accepts for it.
int monthDayCount(int year, int month);
