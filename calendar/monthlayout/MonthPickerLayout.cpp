/*
 * Places the twelve month tiles of a year page and the parts of a small month calendar, by plain
 * arithmetic on the given sizes. MiniMonthMetrics must come from make(), since its rectangles read
 * the sizes stored there.
 */
#include "calendar/monthlayout/MonthPickerLayout.h"

#include "calendar/monthlayout/MonthPages.h"

namespace MonthPickerLayout {

QRectF tileRect(int month, double scrollHeight)
{
    // The 44 covers the top margin of 8, three gaps of 6 and 18 points below. A height of 456
    // gives h 103, and month 5 (r 1, c 1) lands at x 139.333, y 117.
    const double h = (scrollHeight - 44) / 4;
    const int r = (month - 1) / 3;
    const int c = (month - 1) % 3;
    return QRectF(12 + c * 127.333, 8 + r * (h + 6), 121.333, h);
}

int arrowTarget(int currentYearPage, int direction)
{
    const int target = currentYearPage + (direction < 0 ? -1 : 1);
    // At the first or last year the arrow returns the current page.
    return MonthPages::isValidYearPage(target) ? target : currentYearPage;
}

} // namespace MonthPickerLayout

MiniMonthMetrics MiniMonthMetrics::make(int mode, const QSizeF& size, int rows)
{
    MiniMonthMetrics m;
    m.mode = mode;
    m.width = size.width();
    m.height = size.height();
    m.rows = rows == 6 ? 6 : 5;
    m.monthHeight = 0.16 * m.height;
    m.monthFontSize = 0.16 * m.height * 0.65;
    // One row more than the weeks is counted, which leaves room for the weekday row.
    m.dayHeight = (m.height - 0.16 * m.height) / (m.rows == 5 ? 6 : 7);
    m.dayWidth = (m.width - 4) / 7;
    m.dayFontSize = m.dayWidth * (mode == 2 ? 0.57 : 0.48);
    return m;
}

QRectF MiniMonthMetrics::dayRect(int cell) const
{
    const int row = cell / 7;
    const int column = cell % 7;
    const double y = monthHeight + row * dayHeight + (mode == 2 ? 8 : dayHeight);
    return QRectF(column * dayWidth + 2, y, dayWidth, dayHeight);
}

QRectF MiniMonthMetrics::weekdayRect(int column) const
{
    return QRectF(column * dayWidth + 2, monthHeight + 3, dayWidth, dayHeight);
}

QRectF MiniMonthMetrics::monthRect() const
{
    return QRectF(8, mode == 2 ? 5 : 1, width - 16, monthHeight);
}

QRectF MiniMonthMetrics::todayCircle(int cell) const
{
    const QRectF r = dayRect(cell);
    const double top = rows == 6 ? r.top() : r.top() - 2;
    return QRectF(r.center().x() - dayHeight / 2, top, dayHeight, dayHeight);
}
