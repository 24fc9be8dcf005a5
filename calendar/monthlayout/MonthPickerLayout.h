#pragma once
// Geometry of the month picker (a 400 x 500 popover with one page of 12 month
// tiles per year) and of the small month calendar it and the folder panel
// draw (MonthDatePicker: mode 0 with a weekday row, mode 2 a picker tile).

#include <QRectF>
#include <QSizeF>

namespace MonthPickerLayout {

constexpr QSizeF kContentSize{400, 500};
constexpr QRectF kScrollFrame{0, 44, 400, 456};
constexpr QRectF kTitleFrame{44, 6, 312, 44};
constexpr QRectF kLeftArrowFrame{0, 6, 88, 44};
constexpr QRectF kRightArrowFrame{312, 6, 88, 44};
constexpr double kPageWidth = 400;

// The tile of a month (1..12) on a year page whose height is scrollHeight:
// 4 rows of 3, h = (scrollHeight - 44) / 4.
QRectF tileRect(int month, double scrollHeight);

// The year page the arrows move to: one either way, kept inside the range.
int arrowTarget(int currentYearPage, int direction);

} // namespace MonthPickerLayout

// Sizes of a small month calendar (MonthDatePicker) of a size and row count.
struct MiniMonthMetrics {
    int mode = 2;            // 0 folder panel, 2 picker tile
    double width = 0;
    double height = 0;
    int rows = 5;
    double dayHeight = 0;
    double dayWidth = 0;
    double dayFontSize = 0;
    double monthFontSize = 0;
    double monthHeight = 0;

    static MiniMonthMetrics make(int mode, const QSizeF& size, int rows);

    // The day number's rectangle of a cell (below the weekday row in mode 0).
    QRectF dayRect(int cell) const;
    // The weekday initial of a column (mode 0).
    QRectF weekdayRect(int column) const;
    // The month name's rectangle.
    QRectF monthRect() const;
    // Today's circle around a day number's rectangle.
    QRectF todayCircle(int cell) const;
};
