/*
 * Pure arithmetic between the coordinate systems a drag passes through; nothing is stored, so
 * calls can come in any order.
 */
#include "list/drag/DragGeometry.h"

namespace DragGeometry {

bool overTrash(double x, double y, bool portrait)
{
    if (portrait)
        return x > 337 && x < 520 && y > 900 && y < 980;
    return x > 370 && x < 522 && y > 630 && y < 720;
}

QRectF itemFrame(const QPointF& centre, bool full)
{
    // The shrunk size is about 90.8 x 50.8 (118 / 1.3 by 66 / 1.3), still centred on the same
    // point.
    const double w = full ? kItemWidth : kItemWidth / kShrink;
    const double h = full ? kItemHeight : kItemHeight / kShrink;
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

QPointF tabCursor(const QPointF& pointer, const QRect& barFrame)
{
    // A pointer at y 100 over a bar at y 60 gives 50.
    return QPointF(pointer.x() - barFrame.x(), pointer.y() - barFrame.y() + 10);
}

QPointF panelReport(const QPointF& windowPoint) { return windowPoint + QPointF(-680, 140); }

QPointF calendarPoint(const QPointF& pointer, const QRect& calendarFrame)
{
    return QPointF(pointer.x() - calendarFrame.x() + 8, pointer.y() - calendarFrame.y());
}

} // namespace DragGeometry
