/*
 * Turns the presses, moves and lifts of one finger or pointer into drag reports and taps.
 * HoldTouch and TileTouch start at began and stay pending until the first move, lift, cancel or
 * hold; whichever comes first clears pending_, so a timer that fires later does nothing. A hold
 * outside edit mode sets cancelTouches_, which suppresses the tap at the lift. HeldDrag takes over
 * a start report and holds it back until the pointer has really moved.
 */
#include "list/rows/RowTouch.h"

#include "list/rows/TileRow.h"

#include <cmath>

namespace RowTouch {

void HoldTouch::began(QPointF pos)
{
    cancelTouches_ = false;
    finger_ = pos;
    pending_ = true;
}

Report HoldTouch::moved(QPointF pos)
{
    finger_ = pos;
    pending_ = false;
    return {2, pos};
}

Report HoldTouch::ended(QPointF pos, bool* passOn)
{
    finger_ = pos;
    pending_ = false;
    if (passOn)
        *passOn = !cancelTouches_;
    return {0, pos};
}

Report HoldTouch::cancelled()
{
    pending_ = false;
    // A cancel brings no position of its own, so the last known one is reported.
    return {3, finger_};
}

std::optional<Report> HoldTouch::holdFired(bool editing)
{
    if (!pending_)
        return std::nullopt;
    pending_ = false;
    if (editing)
        return std::nullopt;
    cancelTouches_ = true;
    return Report{1, finger_};
}

void TileTouch::began(const std::array<const Data_Note*, 3>& items, QPointF local, QPointF rowOrigin, bool photo,
                      bool editing)
{
    item_ = nullptr;
    position_ = TileRow::tileAt(local);
    if (position_ >= 0)
        item_ = items[size_t(position_)];
    // A place in the row without a note counts as no tile, so position_ and item_ are either both
    // set or both unset.
    if (!item_)
        position_ = -1;
    anchor_ = position_ >= 0 ? TileRow::anchorRect(position_, photo) : QRectF();
    cancelTouches_ = false;
    finger_ = local;
    origin_ = rowOrigin;
    editing_ = editing;
    pending_ = true;
}

TileTouch::Outcome TileTouch::holdFired()
{
    Outcome out;
    if (!pending_)
        return out;
    pending_ = false;
    // In edit mode a hold starts nothing, and the tap after it still selects.
    if (editing_)
        return out;
    cancelTouches_ = true;
    // finger_ is in row coordinates; adding the row's origin gives content coordinates: (10, 20)
    // in a row at (0, 300) is reported as (10, 320).
    if (item_)
        out.drag = Report{1, finger_ + origin_};
    return out;
}

TileTouch::Outcome TileTouch::moved(QPointF local)
{
    Outcome out;
    finger_ = local;
    pending_ = false;
    if (item_ && !editing_)
        out.drag = Report{2, finger_ + origin_};
    return out;
}

TileTouch::Outcome TileTouch::ended(QPointF local)
{
    Outcome out;
    finger_ = local;
    pending_ = false;
    if (item_ && !editing_)
        out.drag = Report{0, finger_ + origin_};
    if (cancelTouches_ || !item_)
        return out;
    out.position = position_;
    out.anchor = anchor_;
    out.action = editing_ ? Action::Select : Action::Open;
    return out;
}

TileTouch::Outcome TileTouch::cancelled()
{
    Outcome out;
    pending_ = false;
    if (item_ && !editing_)
        out.drag = Report{3, finger_ + origin_};
    return out;
}

void HeldDrag::held(const Report& start, const Data_Note& item)
{
    item_ = item;
    start_ = start;
    last_ = start.pos;
    started_ = false;
}

std::vector<Report> HeldDrag::moved(QPointF pos)
{
    std::vector<Report> out;
    if (!item_)
        return out;
    last_ = pos;
    if (!started_) {
        const QPointF d = pos - start_.pos;
        // A move of (4, -3) is still held back. (5, 0) passes and returns two reports: the start
        // at its stored position, then the move.
        if (std::abs(d.x()) <= kStartDistance && std::abs(d.y()) <= kStartDistance)
            return out;
        started_ = true;
        out.push_back(start_);
    }
    out.push_back({2, pos});
    return out;
}

std::optional<Report> HeldDrag::ended(QPointF pos)
{
    // Read before reset, which clears both item_ and started_.
    const bool began = item_ && started_;
    reset();
    return began ? std::optional<Report>(Report{0, pos}) : std::nullopt;
}

std::optional<Report> HeldDrag::cancelled()
{
    const bool began = item_ && started_;
    const QPointF at = last_;
    reset();
    return began ? std::optional<Report>(Report{3, at}) : std::nullopt;
}

void HeldDrag::reset()
{
    item_.reset();
    started_ = false;
}

} // namespace RowTouch
