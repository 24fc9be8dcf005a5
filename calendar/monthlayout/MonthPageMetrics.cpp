/*
 * Works out the sizes of a month page once in make(), then answers every rectangle and hit test
 * from those stored numbers. Cells are numbered row by row from 0, so cell % 7 is the column and
 * cell / 7 the row. Bars, titles and strike lines share the base rowTop + barOffset + 14 per line,
 * so a change to that spacing has to reach all three and isLineDrawn().
 */
#include "calendar/monthlayout/MonthPageMetrics.h"

#include <cmath>

namespace {

QRectF roundedOut(const QRectF& r)
{
    // Floors the near edges and ceils the far ones, so the result always covers r.
    const double x0 = std::floor(r.left());
    const double y0 = std::floor(r.top());
    const double x1 = std::ceil(r.right());
    const double y1 = std::ceil(r.bottom());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

MonthPageMetrics MonthPageMetrics::make(const QSizeF& size, int rows, bool upright)
{
    MonthPageMetrics m;
    m.width = size.width();
    m.height = size.height();
    // Only 5 or 6 rows exist here; other counts become 5, which keeps the divisions below valid.
    m.rows = rows == 6 ? 6 : 5;
    m.weekDayFontSize = 10;
    m.dayNumFontSize = upright ? 15 : 10;
    m.dayWidth = m.width / 7;
    m.dayHeight_5Line = m.height / 5;
    m.dayHeight_6Line = m.height / 6;
    // A height of 704 with 5 rows gives 140.8, cut to 140, so 4 points stay unused under the last
    // row.
    m.dayHeight = std::floor(m.rows == 5 ? m.dayHeight_5Line : m.dayHeight_6Line);
    return m;
}

QRectF MonthPageMetrics::cellRect(int cell) const
{
    return QRectF((cell % 7) * dayWidth, rowTop(cell / 7), dayWidth, dayHeight);
}

QRectF MonthPageMetrics::barRect(const CalItem& p) const
{
    const double w = dayWidth;
    const int span = p.drawEndBlockX - p.drawBeginBlockX + 1;
    double x = p.drawBeginBlockX * w;
    // An end that continues in another piece runs to the cell edge or past it, a real end stops
    // short. With w 100 and two columns from 0, before rounding: middle piece 0 to 201.5, whole
    // item 1.5 to 198.5, first piece 1.5 to 200.5, last piece 0 to 198.5.
    double width = span * w + 1.5;
    if (p.isFirstItem && p.isLastItem) {
        x += 1.5;
        width = span * w - 3;
    } else if (p.isFirstItem) {
        x += 1.5;
        width = span * w - 1;
    } else if (p.isLastItem) {
        width = span * w - 1.5;
    }
    const double y = rowTop(p.drawBeginBlockY) + barOffset() + 14 * p.drawLineInBlock + 1;
    return roundedOut(QRectF(x, y, width, 13));
}

QRectF MonthPageMetrics::titleRect(const CalItem& p) const
{
    const int span = p.drawEndBlockX - p.drawBeginBlockX + 1;
    return roundedOut(QRectF(p.drawBeginBlockX * dayWidth + 4,
                             rowTop(p.drawBeginBlockY) + barOffset() + 14 * p.drawLineInBlock + 2,
                             span * dayWidth - 8, 14));
}

double MonthPageMetrics::strikeY(const CalItem& p) const
{
    return rowTop(p.drawBeginBlockY) + barOffset() + 14 * p.drawLineInBlock + 8;
}

QRectF MonthPageMetrics::dayNumberRect(int cell) const
{
    return QRectF((cell % 7) * dayWidth + 2, rowTop(cell / 7) + 2, dayWidth / 2, dayHeight);
}

QRectF MonthPageMetrics::weekdayRect(int column) const
{
    return QRectF(dayWidth * (column + 0.5) + 1, 4, dayWidth * 0.5 - 8, 17);
}

QRectF MonthPageMetrics::lunarRect(int row) const
{
    const double bottom = rowTop(row) + dayHeight;
    return QRectF(0, bottom - weekDayFontSize - 6, dayWidth, dayHeight);
}

QRectF MonthPageMetrics::selectedRect(int cell) const
{
    if (cell < 0)
        return QRectF();
    return QRectF((cell % 7) * dayWidth, (cell / 7) * dayHeight + weekTitleCY, dayWidth, dayHeight);
}

int MonthPageMetrics::tapCell(const QPointF& p) const
{
    // Negative x is refused here because int() cuts toward zero and would put -0.5 in column 0.
    if (p.y() < weekTitleCY || dayWidth <= 0 || dayHeight <= 0 || p.x() < 0)
        return -1;
    const int column = int(p.x() / dayWidth);
    const int row = int((p.y() - weekTitleCY) / dayHeight);
    if (column > 6 || row >= rows)
        return -1;
    return column + 7 * row;
}

int MonthPageMetrics::dropCell(const QPointF& p) const
{
    if (dayWidth <= 0 || dayHeight <= 0)
        return -1;
    // Cut toward zero: a point a little left of x 8 still lands in column 0.
    const int column = int(std::trunc((p.x() - 8) / dayWidth));
    const int row = int(std::trunc((p.y() - weekTitleCY) / dayHeight));
    // With dayWidth 100 the columns accept x from just above -92 up to just below 708.
    if (column < 0 || column > 6 || row < 0 || row >= rows)
        return -1;
    // A point just above the first row truncates to row 0 too; keep it out.
    if (p.y() < weekTitleCY)
        return -1;
    return column + 7 * row;
}
