/*
 * Draws a vertical line, or one or two horizontal ones, over an optional background. lines()
 * derives the geometry from the current size and paintEvent() adjusts and strokes it, while
 * childEvent() decides whether the widget takes mouse events.
 */
#include "toolkit/controls/LineView.h"

#include <QChildEvent>
#include <QPainter>

LineView::LineView(const QRect& frame, int colorType, const QColor& bgColor, double lineWidth, bool isVertical,
                   QWidget* parent)
    : QWidget(parent)
    , lineColor_(colorForType(colorType))
    , bgColor_(bgColor.isValid() ? bgColor : QColor(Qt::transparent))
    , lineWidth_(lineWidth)
    , isVertical_(isVertical)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor LineView::colorForType(int colorType)
{
    switch (colorType) {
    case 1: return QColor(208, 207, 210);
    case 2: return QColor(228, 227, 230);
    case 3: return QColor(0, 0, 0, qRound(255 * 0.04));
    default: return QColor(Qt::black);
    }
}

QList<QLineF> LineView::lines() const
{
    if (isVertical_)
        return {QLineF(0, 0, 0, height())};
    QList<QLineF> out{QLineF(0, 0.5, width(), 0.5)};
    // At a height of 10 the second line is at y = 10, which paintEvent() moves to 9, the last
    // pixel row.
    if (height() > 1)
        out << QLineF(0, height(), width(), height());
    return out;
}

void LineView::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (!event->added() && !event->removed())
        return;
    bool holdsWidgets = false;
    for (QObject* child : children())
        holdsWidgets = holdsWidgets || (child && child->isWidgetType());
    // The attribute also shuts out the children, so it must go once a child widget is there to be
    // clicked, and it returns when the last one leaves.
    setAttribute(Qt::WA_TransparentForMouseEvents, !holdsWidgets);
}

void LineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (bgColor_.alpha() > 0)
        p.fillRect(rect(), bgColor_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(lineColor_, lineWidth_));
    // Lines on the far edge would fall outside the pixels; pull them in by one.
    for (QLineF line : lines()) {
        if (line.y1() >= height())
            line.translate(0, -1);
        p.drawLine(line);
    }
}
