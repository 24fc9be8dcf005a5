/*
 * Scrolls child widgets sideways by keeping each child's frame in content coordinates and moving
 * the widgets whenever the offset changes. Mouse drags, caught by a filter on the whole
 * application, and sideways wheel bursts both run through beginDrag, dragBy and endDrag, which
 * then settles on a target. Offset changes go through applyOffset, which places the children and
 * then tells the delegate. Animations share the key "offset", so a new move or drag replaces the
 * one running, whose completion runs first.
 */
#include "platform/ui/PagingScrollView.h"

#include "platform/core/SideDrags.h"
#include "platform/ui/ViewAnimation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kDragThreshold = 8;       // points before a press becomes a drag
constexpr int kSettleMs = 300;
constexpr int kWheelIdleMs = 150;       // a wheel burst ends after this pause
}

PagingScrollView::PagingScrollView(QWidget* parent) : QWidget(parent)
{
    qApp->installEventFilter(this);
    wheelEnd_.setSingleShot(true);
    wheelEnd_.setInterval(kWheelIdleMs);
    connect(&wheelEnd_, &QTimer::timeout, this, [this] { if (dragging_) endDrag(); });
}

PagingScrollView::~PagingScrollView()
{
    qApp->removeEventFilter(this);
}

void PagingScrollView::addSubview(QWidget* child, const QRect& frame)
{
    child->setParent(this);
    // Listed before its frame is set: placeChildren drops the frame of a widget that order_ does
    // not hold.
    order_.append(child);
    child->raise();
    setSubviewFrame(child, frame);
    child->show();
}

void PagingScrollView::setSubviewFrame(QWidget* child, const QRect& frame)
{
    frames_[child] = frame;
    child->setGeometry(frame.translated(-std::lround(offset_.x()), -std::lround(offset_.y())));
}

QRect PagingScrollView::subviewFrame(const QWidget* child) const
{
    return frames_.value(child);
}

QRect PagingScrollView::visibleFrame(const QWidget* child) const
{
    return child->geometry();
}

// frames_ holds plain pointers, so a widget may be used only if order_, whose guarded pointers
// turn null on deletion, still has it; other entries are erased before anything touches the
// widget.
void PagingScrollView::placeChildren()
{
    const int dx = std::lround(offset_.x());
    const int dy = std::lround(offset_.y());
    for (auto it = frames_.begin(); it != frames_.end();) {
        auto* w = const_cast<QWidget*>(it.key());
        bool alive = false;
        for (const auto& p : order_)
            if (p == w) { alive = true; break; }
        if (!alive) { it = frames_.erase(it); continue; }
        w->setGeometry(it.value().translated(-dx, -dy));
        ++it;
    }
}

// The children are in place before the delegate hears of the scroll, so it can read visibleFrame
// at the new offset.
void PagingScrollView::applyOffset(const QPointF& offset)
{
    offset_ = offset;
    order_.removeAll(nullptr);
    placeChildren();
    if (delegate_)
        delegate_->scrollViewDidScroll(this);
}

void PagingScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    if (!animated) {
        // Ends a running offset animation, which would otherwise overwrite the new offset on its
        // next step.
        ViewAnimation::animateValue(this, "offset", offset_.x(), offset.x(), 0, {}, {});
        applyOffset(offset);
        return;
    }
    animateContentOffset(offset, kSettleMs, [this] {
        if (delegate_)
            delegate_->scrollViewDidEndScrollingAnimation(this);
    });
}

// Only x is animated; y takes its final value on the first step.
void PagingScrollView::animateContentOffset(const QPointF& offset, int ms, std::function<void()> done)
{
    const double y = offset.y();
    ViewAnimation::animateValue(this, "offset", offset_.x(), offset.x(), ms,
                                [this, y](double x) { applyOffset(QPointF(x, y)); }, std::move(done));
}

double PagingScrollView::maxOffsetX() const
{
    return std::max(0.0, contentSize_.width() - width());
}

// With paging on, a view 1024 wide dragged from 1024 to 1240 has moved 216, more than 204.8, and
// settles on 2048; content 2500 wide would cut that to 1476. A flick counts only when the drag as
// a whole went over 10 points the same way.
double PagingScrollView::settleTarget(double velocityHint) const
{
    const double x = offset_.x();
    const double maxX = maxOffsetX();
    if (!paging_)
        return std::clamp(x, 0.0, maxX);
    const double page = std::max(1, width());
    // Page from where the drag started: a fifth of a page, or a quick flick
    // (the last move 15 points or more), turns it.
    double target = std::round(dragStartOffset_ / page) * page;
    const double moved = x - dragStartOffset_;
    if (moved > page * 0.2 || (velocityHint >= 15 && moved > 10))
        target += page;
    else if (moved < -page * 0.2 || (velocityHint <= -15 && moved < -10))
        target -= page;
    return std::clamp(target, 0.0, maxX);
}

void PagingScrollView::beginDrag()
{
    if (!scrollEnabled_)
        return;
    // Stops a settling or programmed move; its completion runs here, so the delegate hears that
    // move end before the new drag begins.
    ViewAnimation::animateValue(this, "offset", offset_.x(), offset_.x(), 0, {}, {});
    dragging_ = true;
    decelerating_ = false;
    dragStartOffset_ = offset_.x();
    dragDistance_ = 0;
    lastDx_ = 0;
    if (delegate_)
        delegate_->scrollViewWillBeginDragging(this);
}

void PagingScrollView::dragBy(double dx)
{
    if (!dragging_)
        return;
    // dragDistance_ is the finger's unhalved way, so turning back from beyond an edge retraces the
    // same path: at x = -60 the content stands at -30.
    dragDistance_ -= dx;
    lastDx_ = dx;
    double x = dragStartOffset_ + dragDistance_;
    const double maxX = maxOffsetX();
    // Past an edge the content follows at half the finger's way.
    if (x < 0)
        x = bounces_ ? x / 2 : 0;
    else if (x > maxX)
        x = bounces_ ? maxX + (x - maxX) / 2 : maxX;
    applyOffset(QPointF(x, offset_.y()));
}

void PagingScrollView::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    if (delegate_)
        delegate_->scrollViewDidEndDragging(this, true);
    settle();
}

void PagingScrollView::settle()
{
    const double target = settleTarget(-lastDx_);
    decelerating_ = true;
    auto finished = [this] {
        decelerating_ = false;
        if (delegate_)
            delegate_->scrollViewDidEndDecelerating(this);
    };
    // Already there within half a point: the end of deceleration is reported before endDrag
    // returns, without an animation.
    if (std::abs(target - offset_.x()) < 0.5) {
        if (target != offset_.x())
            applyOffset(QPointF(target, offset_.y()));
        finished();
        return;
    }
    animateContentOffset(QPointF(target, offset_.y()), kSettleMs, finished);
}

void PagingScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void PagingScrollView::wheelEvent(QWheelEvent* event)
{
    if (!scrollEnabled_) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // Only a sideways wheel pages: a vertical turn that a body inside left
    // unused (at its top or end) must not slide the screen away under it.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : 0;
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (!dragging_)
        beginDrag();
    // One notch of 120 counts as a finger move of 60 points, enough for settleTarget to take it as
    // a flick when paging is on. Each event restarts the pause that ends the drag.
    dragBy(steps / 120.0 * 60.0);
    wheelEnd_.start();
    event->accept();
}

// A dialog or popup parented to a child is a window of its own and does not count as inside.
bool PagingScrollView::isInside(QObject* o) const
{
    for (auto* w = qobject_cast<QWidget*>(o); w; w = w->parentWidget()) {
        if (w == this)
            return true;
        if (w->isWindow())
            return false;
    }
    return false;
}

bool PagingScrollView::startsOnSidePager(QObject* o) const
{
    for (auto* w = qobject_cast<QWidget*>(o); w && w != this; w = w->parentWidget()) {
        if (SideDrags::kept(w))
            return true;
    }
    return false;
}

// Presses anywhere inside are watched, so a drag that starts on a child panel
// still scrolls; once it is a drag the child no longer sees the mouse.
bool PagingScrollView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWidgetType() || !isInside(watched))
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPointF global = me->globalPosition();
    if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        // A view that pages by itself keeps the drag.
        if (startsOnSidePager(watched)) {
            pressed_ = false;
            return false;
        }
        pressed_ = true;
        pressPos_ = global;
        pressTarget_ = qobject_cast<QWidget*>(watched);
        return false;
    }
    if (!pressed_)
        return false;
    if (t == QEvent::MouseMove) {
        const QPointF d = global - pressPos_;
        if (!dragging_) {
            // A move of (12, 9) starts a drag; (9, 12) is mostly vertical and stays with the
            // child.
            if (!scrollEnabled_ || std::abs(d.x()) < kDragThreshold || std::abs(d.x()) < std::abs(d.y()))
                return false;
            // The view pressed may have taken the pointer since (a row held for a drag).
            if (startsOnSidePager(pressTarget_))
                return false;
            // The child that took the press lets go without a click (outside it).
            if (pressTarget_ && pressTarget_ != this) {
                // The made-up release passes through this filter as well; with pressed_ off it
                // goes straight on to the child.
                pressed_ = false;
                QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000),
                                   QPointF(-100000, -100000), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(pressTarget_, &cancel);
                pressed_ = true;
            }
            beginDrag();
        }
        // dragBy takes a step, but d is the whole way since the press. Adding dragDistance_ leaves
        // the difference: 40 points left in all with 30 already done gives -40 + 30 = -10.
        dragBy(d.x() + dragDistance_);
        return true;
    }
    pressed_ = false;
    if (dragging_) {
        endDrag();
        return true;
    }
    return false;
}
