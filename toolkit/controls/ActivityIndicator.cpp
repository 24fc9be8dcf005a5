/*
 * Draws a ring of twelve fading spokes and turns it by a timer. Each tick advances a shared step
 * and asks for a repaint, and the paint code derives the spokes' opacity from that step; whether
 * the timer runs is also the animating state.
 */
#include "toolkit/controls/ActivityIndicator.h"

#include <QPainter>

ActivityIndicator::ActivityIndicator(QWidget* parent, const QColor& color)
    : QWidget(parent)
    , color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
    resize(sizeHint());
    setVisible(!hidesWhenStopped_);
}

void ActivityIndicator::startAnimating()
{
    timer_.start();
    show();
}

void ActivityIndicator::stopAnimating()
{
    timer_.stop();
    if (hidesWhenStopped_)
        hide();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    if (hides && !isAnimating())
        hide();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const double inner = side * 0.22, outer = side * 0.46;
    for (int i = 0; i < 12; ++i) {
        QColor c = color_;
        // At step 3, spoke 3 has the lowest opacity, 0.25, and spoke 2 is opaque (11 / 11). Adding
        // 12 keeps the remainder from going negative.
        c.setAlphaF(float(0.25 + 0.75 * (((i - step_ + 12) % 12) / 11.0)));
        p.setPen(QPen(c, side * 0.085, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.rotate(30);
    }
}
