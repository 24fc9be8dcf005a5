#pragma once
// The recent list's rules without widgets: row heights, the kind pictures,
// the position rectangle handed to the main screen, and the frames of the
// controls in a view of a given size.

#include <QRect>
#include <QString>

namespace RecentRules {

// Height of a row whose title is set in a table of that width; titles are
// limited to 40 points, so a row is at most 74 high.
int rowHeight(const QString& title, int tableWidth);
// The width the title is drawn in, in a row as wide as the table.
double titleWidth(double rowWidth);
// The title's height when drawn that wide (limited to 40).
double titleHeight(const QString& title, double width);
QString typeImage(int notetype);
// The rectangle the main screen shows an event or reminder from.
QRect posRect(const QRect& cellInTable, const QPoint& viewOrigin);

struct Frames {
    QRect background, title, clearButton, filterButton, table;
};
Frames frames(int w, int h);

} // namespace RecentRules
