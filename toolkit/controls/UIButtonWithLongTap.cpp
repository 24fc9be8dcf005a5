/*
 * Runs a single-shot timer alongside the normal press: if it fires before a release or too much
 * movement, pressHeld() reports the long press and the rest of the touch is kept from DrawnButton.
 */
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QMouseEvent>

namespace {
// How far a finger may wander before the press is no longer a long press.
const int kAllowableMovement = 10;
}

UIButtonWithLongTap::UIButtonWithLongTap(QWidget* parent)
    : DrawnButton(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kMinimumPressMs);
    connect(&timer_, &QTimer::timeout, this, &UIButtonWithLongTap::pressHeld);
}

void UIButtonWithLongTap::mousePressEvent(QMouseEvent* e)
{
    longTapped_ = false;
    if (e->button() == Qt::LeftButton) {
        pressPos_ = e->position().toPoint();
        timer_.start();
    }
    DrawnButton::mousePressEvent(e);
}

void UIButtonWithLongTap::mouseMoveEvent(QMouseEvent* e)
{
    // Manhattan length adds both axes, so 6 across and 5 down already cancel the long press; the
    // ordinary press goes on.
    if (timer_.isActive() && (e->position().toPoint() - pressPos_).manhattanLength() > kAllowableMovement)
        timer_.stop();
    if (!longTapped_)
        DrawnButton::mouseMoveEvent(e);
}

void UIButtonWithLongTap::mouseReleaseEvent(QMouseEvent* e)
{
    timer_.stop();
    if (longTapped_) {
        // The long press took the touch: no click.
        longTapped_ = false;
        e->accept();
        return;
    }
    DrawnButton::mouseReleaseEvent(e);
}

void UIButtonWithLongTap::pressHeld()
{
    longTapped_ = true;
    // Lifts the pressed state now, because the release will not reach DrawnButton.
    setDown(false);
    if (delegate_)
        delegate_->buttonDidLongTap(tag());
    emit longTapped(tag());
}
