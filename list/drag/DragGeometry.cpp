#include "list/drag/DragGeometry.h"

namespace DragGeometry {

double imageY(double tableY, double contentOffsetY, double tableFrameY)
{
    return tableY - contentOffsetY + tableFrameY - 30;
}

bool overTrash(double x, double y, bool portrait)
{
    if (portrait)
        return x > 337 && x < 520 && y > 900 && y < 980;
    return x > 370 && x < 522 && y > 630 && y < 720;
}

TargetY targetY(double imageY, double tableFrameY, bool todoMode, bool calendarOpen, bool portrait)
{
    double y = imageY - tableFrameY + (todoMode ? 40 : -10);
    if (calendarOpen)
        y += (portrait ? 456 : 320) - (todoMode ? 40 : 0);
    TargetY t;
    t.forCalendar = y;
    t.forPanel = calendarOpen ? y - (portrait ? 54 : 46) : y;
    return t;
}

QRectF itemFrame(const QPointF& centre, bool full)
{
    const double w = full ? kItemWidth : kItemWidth / kShrink;
    const double h = full ? kItemHeight : kItemHeight / kShrink;
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

QPointF tabCursor(const QPointF& pointer, const QRect& barFrame)
{
    return QPointF(pointer.x() - barFrame.x(), pointer.y() - barFrame.y() + 10);
}

QPointF panelReport(const QPointF& windowPoint) { return windowPoint + QPointF(-680, 140); }

QPointF calendarPoint(const QPointF& pointer, const QRect& calendarFrame)
{
    return QPointF(pointer.x() - calendarFrame.x() + 8, pointer.y() - calendarFrame.y());
}

} // namespace DragGeometry
