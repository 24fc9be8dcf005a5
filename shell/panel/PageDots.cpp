/*
 * Draws a centred row of page dots and turns a click into a step of one page. Painting and the
 * click test both place dots through firstDotX, so they agree on where the current dot lies. A
 * click reports through valueChanged, while setCurrentPage stays silent and clamps against the
 * count, so the count has to be set first.
 */
#include "shell/panel/PageDots.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {
constexpr double kDot = 7;
constexpr double kGap = 9;
}

PageDots::PageDots(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void PageDots::setNumberOfPages(int n)
{
    pages_ = std::max(0, n);
    update();
}

void PageDots::setCurrentPage(int p)
{
    current_ = std::clamp(p, 0, std::max(0, pages_ - 1));
    update();
}

// Three pages take 3 * 7 + 2 * 9 = 39, so in a width of 100 the first dot starts at 30.5.
double PageDots::firstDotX() const { return (width() - (pages_ * kDot + (pages_ - 1) * kGap)) / 2; }

void PageDots::paintEvent(QPaintEvent*)
{
    if (pages_ <= 1)
        return;    // a single page shows no dots
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double y = (height() - kDot) / 2;
    for (int i = 0; i < pages_; ++i) {
        p.setBrush(i == current_ ? QColor(255, 255, 255) : QColor(255, 255, 255, 90));
        p.drawEllipse(QRectF(firstDotX() + i * (kDot + kGap), y, kDot, kDot));
    }
}

void PageDots::mousePressEvent(QMouseEvent* e)
{
    pressed_ = true;
    QWidget::mousePressEvent(e);
}

void PageDots::mouseReleaseEvent(QMouseEvent* e)
{
    if (!std::exchange(pressed_, false) || pages_ <= 1)
        return;
    const double cx = firstDotX() + current_ * (kDot + kGap) + kDot / 2;
    const int to = e->position().x() < cx ? current_ - 1 : current_ + 1;
    if (to < 0 || to >= pages_)
        return;
    current_ = to;
    update();
    if (valueChanged)
        valueChanged();
}
