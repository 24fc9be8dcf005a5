/*
 * Darkens the content below by filling itself with black at the current alpha, which ViewAnimation
 * moves step by step through setDim. Either fade starts from the alpha reached so far, and only
 * the fade out ends by hiding the button.
 */
#include "platform/ui/DimmingLayer.h"

#include "platform/ui/ViewAnimation.h"

#include <QPainter>
#include <QPointer>

DimmingLayer::DimmingLayer(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void DimmingLayer::setDim(double a)
{
    dim_ = a;
    // Paints its own darkness: no opacity effect, so it stays cheap over the panels.
    setAttribute(Qt::WA_TransparentForMouseEvents, a < 0.01);
    update();
}

void DimmingLayer::fadeTo(double to, int ms)
{
    show();
    raise();
    QPointer<DimmingLayer> self(this);
    ViewAnimation::animateValue(this, "dim", dim_, to, ms, [self](double v) { if (self) self->setDim(v); });
}

void DimmingLayer::fadeOut(int ms)
{
    QPointer<DimmingLayer> self(this);
    ViewAnimation::animateValue(this, "dim", dim_, 0.0, ms,
                                [self](double v) { if (self) self->setDim(v); },
                                [self] { if (self) self->hide(); });
}

void DimmingLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // int() drops the fraction: a dim of 0.5 gives 127 of 255.
    p.fillRect(rect(), QColor(0, 0, 0, int(dim_ * 255)));
}
