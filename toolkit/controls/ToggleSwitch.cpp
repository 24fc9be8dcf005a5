/*
 * Draws the switch from the inherited checked and enabled states and keeps no state of its own.
 */
#include "toolkit/controls/ToggleSwitch.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QRect ToggleSwitch::pillRect() const
{
    const int h = qMin(kHeight, height());
    const int w = qMin(kWidth, width());
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen comes off each side so that the outline stays inside the pill. At full
    // size 49.5 x 29.5 remain, the knob is 26.5 across and its left edge moves from 2.25 to 22.25.
    const QRectF s = QRectF(pillRect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(QColor(229, 229, 234), 1.5));
    p.setBrush(on ? QColor(76, 217, 100) : QColor(Qt::white));
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(s, s.height() / 2, s.height() / 2);
    const double k = s.height() - 3;
    const QRectF knob(on ? s.right() - k - 1.5 : s.left() + 1.5, s.top() + 1.5, k, k);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}
