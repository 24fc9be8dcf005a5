/*
 * Scrolls a tall content widget behind a fixed view and settles it on whole pages. Mouse events
 * arrive on the pager itself or, for watched children, through eventFilter, and both ways lead to
 * press, move and release. Drags, wheel turns and animated scrolls all end in setContentOffset,
 * which moves the content and calls didScroll; restart alone resets the offset without that call.
 */
#include "shell/panel/TilePager.h"

#include "platform/ui/ViewAnimation.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double kDragStart = 8;
constexpr const char* kScrollKey = "offset";   // the page scroll's animation
}

TilePager::TilePager(QWidget* parent) : QWidget(parent), content_(new QWidget(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    content_->setAttribute(Qt::WA_TranslucentBackground);
}

void TilePager::resizeEvent(QResizeEvent*)
{
    content_->setGeometry(0, int(-offset_), width(), std::max(height(), pages_ * pageHeight_));
}

void TilePager::setPageCount(int n)
{
    pages_ = std::max(1, n);
    content_->setGeometry(0, int(-offset_), width(), std::max(height(), pages_ * pageHeight_));
}

void TilePager::watch(QWidget* child) { child->installEventFilter(this); }

void TilePager::restart()
{
    // A running scroll replaced by one that applies nothing just stops.
    ViewAnimation::animateValue(this, kScrollKey, offset_, offset_, 0, {});
    // Remembers a press still held down, so eventFilter swallows its release; the next press
    // clears the mark.
    dropRelease_ = pressed_;
    pressed_ = false;
    dragging_ = false;
    pressY_ = 0;
    pressOffset_ = 0;
    wheelAccum_ = 0;
    offset_ = 0;
    content_->move(0, 0);
}

void TilePager::setContentOffset(double y)
{
    offset_ = y;
    content_->move(0, int(std::lround(-y)));
    if (didScroll)
        didScroll();
}

int TilePager::nearestPage() const
{
    const int p = int(std::lround(offset_ / std::max(1, pageHeight_)));
    return std::clamp(p, 0, pages_ - 1);
}

void TilePager::scrollToPage(int page, bool animated)
{
    page = std::clamp(page, 0, pages_ - 1);
    const double to = double(page) * pageHeight_;
    if (!animated || !ViewAnimation::enabled()) {
        setContentOffset(to);
        return;
    }
    ViewAnimation::animateValue(this, kScrollKey, offset_, to, 300, [this](double v) { setContentOffset(v); });
}

void TilePager::wheelBy(int notches)
{
    scrollToPage(nearestPage() + notches, true);
}

void TilePager::wheelEvent(QWheelEvent* e)
{
    wheelAccum_ += e->angleDelta().y();
    // Small deltas add up until they reach a notch: three events of 40 turn one page. The sum then
    // starts from 0, so one event of 240 also turns a single page.
    if (std::abs(wheelAccum_) >= 120) {
        const int notches = wheelAccum_ > 0 ? -1 : 1;   // wheel up shows the page before
        wheelAccum_ = 0;
        wheelBy(notches);
    }
    e->accept();
}

void TilePager::press(double y)
{
    pressed_ = true;
    dragging_ = false;
    dropRelease_ = false;
    pressY_ = y;
    pressOffset_ = offset_;
}

bool TilePager::move(double y)
{
    if (!pressed_)
        return false;
    const double dy = y - pressY_;
    if (!dragging_ && std::fabs(dy) < kDragStart)
        return false;
    dragging_ = true;
    double to = pressOffset_ - dy;
    const double max = double(pages_ - 1) * pageHeight_;
    // Past an edge the content follows at half speed: a drag 100 beyond the first page gives an
    // offset of -50.
    if (to < 0)
        to /= 2;    // rubber band past the edges
    else if (to > max)
        to = max + (to - max) / 2;
    setContentOffset(to);
    return true;
}

void TilePager::release()
{
    const bool was = dragging_;
    pressed_ = false;
    dragging_ = false;
    if (!was)
        return;
    const double moved = offset_ - pressOffset_;
    // Counts from the page where the press began, so a drag turns one page at most. With a height
    // of 440, a move of 111 passes the quarter of 110 and goes on; 110 falls back. scrollToPage
    // clamps the result at both ends.
    int page = int(std::lround(pressOffset_ / std::max(1, pageHeight_)));
    if (moved > pageHeight_ / 4.0)
        ++page;
    else if (moved < -pageHeight_ / 4.0)
        --page;
    scrollToPage(page, true);
}

// Global positions, because a watched tile moves along with the content and its local coordinates
// would shift during the drag.
void TilePager::mousePressEvent(QMouseEvent* e) { press(e->globalPosition().y()); }
void TilePager::mouseMoveEvent(QMouseEvent* e) { move(e->globalPosition().y()); }
void TilePager::mouseReleaseEvent(QMouseEvent*) { release(); }

bool TilePager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press still reaches the tile, since it may turn out to be a tap; moves are withheld
        // once the drag has begun.
        press(static_cast<QMouseEvent*>(event)->globalPosition().y());
        break;
    case QEvent::MouseMove:
        if (move(static_cast<QMouseEvent*>(event)->globalPosition().y()))
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        // Has to be read before release(), which clears dragging_.
        const bool swallow = dragging_ || std::exchange(dropRelease_, false);
        release();
        if (swallow)
            return true;
        break;
    }
    case QEvent::Wheel:
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
