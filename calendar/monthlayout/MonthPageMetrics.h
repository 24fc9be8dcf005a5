#pragma once
// Geometry of a month page at a size (1 point = 1 pixel): cell sizes, the
// rectangles of bars, titles, day numbers, weekday initials and lunar dates,
// and which cell a tap or a dragged note points at.

#include "calendar/monthlayout/MonthLayout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct MonthPageMetrics {
    double width = 0;
    double height = 0;
    int rows = 5;
    double weekTitleCY = 0;          // height reserved above the first row; always 0
    double weekDayFontSize = 10;
    double dayNumFontSize = 15;      // 15 upright, else 10
    double dayWidth = 0;             // width / 7
    double dayHeight = 0;            // height / rows, cut to whole points
    double dayHeight_5Line = 0;
    double dayHeight_6Line = 0;

    static MonthPageMetrics make(const QSizeF& size, int rows, bool upright);

    double rowTop(int row) const { return weekTitleCY + row * dayHeight; }
    // Bars begin this far below a row's top: 22 points upright, 17 otherwise.
    double barOffset() const { return 2 + dayNumFontSize + 5; }
    // Whether a line's bar still fits into its row.
    bool isLineDrawn(int line) const { return barOffset() + 14 * line + 1 <= dayHeight + 6; }

    QRectF cellRect(int cell) const;
    // The bar of a piece, rounded outward to whole points.
    QRectF barRect(const CalItem& piece) const;
    // The title of a piece (rounded outward).
    QRectF titleRect(const CalItem& piece) const;
    // The y of the strike-through line of a checked item.
    double strikeY(const CalItem& piece) const;
    QRectF dayNumberRect(int cell) const;
    QRectF weekdayRect(int column) const;
    QRectF lunarRect(int row) const;
    // The 1-point selection frame along the inside of a cell.
    QRectF selectionFrame(int cell) const { return cellRect(cell).adjusted(0.5, 0.5, -0.5, -0.5); }
    // getSelectedRect: x = column x dayWidth, y = row x dayHeight + weekTitleCY.
    QRectF selectedRect(int cell) const;

    // The cell a tap hits, -1 above the first row, beside the columns or below the last row.
    int tapCell(const QPointF& point) const;
    // The cell a dragged note targets: column = (x - 8) / dayWidth and row =
    // y / dayHeight, cut toward zero; -1 outside the columns and rows.
    int dropCell(const QPointF& point) const;
};
