/*
 * Keeps a single horizontal offset and shows it by moving the content widget the opposite way.
 * Jumps, animation frames and drags all go through setContentOffset, which clamps the offset and
 * emits didScroll. Mouse events reach handlePointer either from the pages, through the event
 * filter, or from this widget's own handlers, and become beginDrag, dragTo and endDrag. A finished
 * drag starts the snap animation, and didEndScrolling follows when an animation completes.
 */
#include "calendar/month/PagingScroller.h"

#include "platform/core/SideDrags.h"

#include <QChildEvent>
#include <QDateTime>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// At least one page is assumed, so that the clamps to 0 .. pageCount_ - 1 have a valid range.
PagingScroller::PagingScroller(int pageCount, QWidget* parent)
    : QWidget(parent), content_(new QWidget(this)), pageCount_(std::max(1, pageCount))
{
    setAttribute(Qt::WA_NoSystemBackground);
    SideDrags::keep(this);
    // Watching the content reports each page added later, and eventFilter then starts watching
    // that page too.
    content_->installEventFilter(this);
    animation_.setDuration(kAnimationMs);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setContentOffset(v.toDouble()); });
    // Qt emits finished only when an animation runs to its end, not on stop(). An animation
    // interrupted by a press or a new move therefore sends no didEndScrolling.
    connect(&animation_, &QVariantAnimation::finished, this, [this] { emit didEndScrolling(); });
}

double PagingScroller::maxOffset() const { return double(pageCount_ - 1) * width(); }

// The offset keeps its fraction and only the widget position is rounded to whole pixels. didScroll
// is emitted even when clamping leaves the offset unchanged.
void PagingScroller::setContentOffset(double x)
{
    offset_ = std::clamp(x, 0.0, std::max(0.0, maxOffset()));
    content_->move(-int(std::lround(offset_)), 0);
    emit didScroll();
}

void PagingScroller::scrollToPage(int page, bool animated)
{
    page = std::clamp(page, 0, pageCount_ - 1);
    const double target = double(page) * width();
    animation_.stop();
    if (!animated) {
        setContentOffset(target);
        return;
    }
    animation_.setStartValue(offset_);
    animation_.setEndValue(target);
    animation_.start();
}

void PagingScroller::finishAnimation()
{
    if (!isAnimating())
        return;
    // The explicit emit below is needed because stop() does not send finished.
    const double end = animation_.endValue().toDouble();
    animation_.stop();
    setContentOffset(end);
    emit didEndScrolling();
}

void PagingScroller::resizeEvent(QResizeEvent*)
{
    content_->resize(int(pageCount_) * width(), height());
}

// A press catches a strip that is still moving. It is not a drag yet: dragging_ stays false until
// the pointer has travelled kDragThreshold, so a click on a page does not shift it.
void PagingScroller::beginDrag(double x)
{
    animation_.stop();
    pressed_ = true;
    dragging_ = false;
    pressX_ = lastX_ = x;
    pressOffset_ = offset_;
    lastMs_ = QDateTime::currentMSecsSinceEpoch();
    velocity_ = 0;
}

void PagingScroller::dragTo(double x)
{
    if (!pressed_)
        return;
    if (!dragging_ && std::abs(x - pressX_) < kDragThreshold)
        return;
    dragging_ = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Two moves within the same millisecond would divide by zero, so the previous velocity is
    // kept.
    if (now > lastMs_)
        velocity_ = (x - lastX_) / double(now - lastMs_);
    lastX_ = x;
    lastMs_ = now;
    // Measured from the press rather than from the last move, so no error builds up. Pressed at x
    // 200 with offset 400, a pointer at 150 gives 400 - (150 - 200) = 450.
    setContentOffset(pressOffset_ - (x - pressX_));
}

void PagingScroller::endDrag(double x)
{
    if (!pressed_)
        return;
    // Takes in the release position and updates the velocity: a pointer held still before release
    // ends with velocity 0 and does not count as a flick.
    if (dragging_)
        dragTo(x);
    pressed_ = false;
    if (!dragging_)
        return;
    dragging_ = false;
    const double w = std::max(1, width());
    const double startPage = std::round(pressOffset_ / w);
    double page = std::round(offset_ / w);
    // A quick flick moves one page even when the pointer travelled less than half.
    if (std::abs(velocity_) > 0.3 && page == startPage)
        page = startPage + (velocity_ < 0 ? 1 : -1);
    // With width 400 and a drag from page 2, offset 900 rounds to page 2; at velocity -0.5 the
    // flick makes it 3. However far the drag went, it ends at most one page from its start, and
    // the next clamp keeps that within the existing pages.
    page = std::clamp(page, startPage - 1, startPage + 1);
    const int target = std::clamp(int(page), 0, pageCount_ - 1);
    animation_.stop();
    animation_.setStartValue(offset_);
    animation_.setEndValue(double(target) * width());
    animation_.start();
}

void PagingScroller::handlePointer(QEvent::Type type, const QPointF& globalPos)
{
    // Events from a page carry that page's coordinates, and pages move during the drag. Mapping
    // from global coordinates gives a steady x in the scroller.
    const double x = mapFromGlobal(globalPos).x();
    if (type == QEvent::MouseButtonPress)
        beginDrag(x);
    else if (type == QEvent::MouseMove)
        dragTo(x);
    else if (type == QEvent::MouseButtonRelease)
        endDrag(x);
}

bool PagingScroller::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == content_) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // Presses on the bare content reach this widget's own handlers instead.
        if (watched == content_)
            break;
        auto* me = static_cast<QMouseEvent*>(event);
        // Only the press is tested for its button, because move events report none. Later moves
        // and releases count only if a press set pressed_.
        if (event->type() == QEvent::MouseButtonPress && me->button() != Qt::LeftButton)
            break;
        handlePointer(event->type(), me->globalPosition());
        break;
    }
    default:
        break;
    }
    // The event is observed but not consumed, so the pages still handle their own clicks.
    return QWidget::eventFilter(watched, event);
}

void PagingScroller::mousePressEvent(QMouseEvent* e) { handlePointer(e->type(), e->globalPosition()); }
void PagingScroller::mouseMoveEvent(QMouseEvent* e) { handlePointer(e->type(), e->globalPosition()); }
void PagingScroller::mouseReleaseEvent(QMouseEvent* e) { handlePointer(e->type(), e->globalPosition()); }

void PagingScroller::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // Either wheel pages: down or right goes to the next page.
    const int delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
    // Turns that arrive during an animation are not queued, so a fast spin advances one page per
    // animation.
    if (delta == 0 || isAnimating()) {
        event->ignore();
        return;
    }
    const int page = int(std::round(offset_ / std::max(1, width())));
    scrollToPage(page + (delta < 0 ? 1 : -1), true);
    event->accept();
}
