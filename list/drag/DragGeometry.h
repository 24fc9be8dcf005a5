#pragma once
// Where things are while a note is dragged out of the list: the trash zone
// per orientation, the points handed to the Today tabs, the month calendar
// and the folder panel for the pointer, the image's two sizes. The image sits
// on the pointer, so each target is asked about the point under it. Plain
// numbers in the list panel's points.

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace DragGeometry {

inline constexpr double kItemWidth = 118;
inline constexpr double kItemHeight = 66;
inline constexpr double kShrink = 1.3;
inline constexpr double kHoldSeconds = 0.2;

// Whether the image's point (x, y) lies over the trash.
bool overTrash(double x, double y, bool portrait);

// The point handed to the Today bar's hover test for a pointer in the panel:
// the pointer in the bar, lowered by the 10 points the test takes off its y.
QPointF tabCursor(const QPointF& pointer, const QRect& barFrame);
// The point handed to the month calendar's day test for a pointer in the
// panel: the pointer in the calendar, moved right by the 8 points the test
// takes off its x, so the day found is the cell drawn under the pointer.
QPointF calendarPoint(const QPointF& pointer, const QRect& calendarFrame);

// What the folder panel is handed for the pointer at a point of the window:
// the panel shifts every report by (+680, -140) before it tests its tiles.
QPointF panelReport(const QPointF& windowPoint);

// The image's frame about a centre: full size, or shrunk over a target.
QRectF itemFrame(const QPointF& centre, bool full);


} // namespace DragGeometry
