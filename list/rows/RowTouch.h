#pragma once
// The touch protocols of the rows. A finger resting 0.2 seconds on a row
// outside edit mode starts a drag of the item (phase 1), and the tap that
// ends that touch is then not passed on; moves (2), the lift (0) and a
// cancel (3) are reported for every touch. The caller owns the 0.2-second
// timer and calls holdFired when it runs out. Positions are in the table's
// content coordinates.

#include "model/Data_Note.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <vector>

namespace RowTouch {

inline constexpr int kHoldMs = 200;

struct Report {
    int phase = 0;   // 1 start, 2 move, 0 end, 3 cancel
    QPointF pos;
};

// The drawn rows of the list, to-do, detail and diary modes.
class HoldTouch {
public:
    void began(QPointF pos);
    Report moved(QPointF pos);
    // passOn: the table may take the touch as a tap (no drag started).
    Report ended(QPointF pos, bool* passOn);
    Report cancelled();
    // In edit mode nothing happens.
    std::optional<Report> holdFired(bool editing);
    bool holdPending() const { return pending_; }
    bool cancelTouches() const { return cancelTouches_; }

private:
    bool cancelTouches_ = false;
    bool pending_ = false;
    QPointF finger_;
};

// The tile and photo rows: the row hit-tests its three tiles itself.
class TileTouch {
public:
    enum class Action { None, Select, Open };
    struct Outcome {
        std::optional<Report> drag;
        Action action = Action::None;
        int position = -1;     // the tile
        QRectF anchor;         // popover anchor, row coordinates
    };
    // items: the row's three items (null where the row has none); rowOrigin in content coordinates.
    void began(const std::array<const Data_Note*, 3>& items, QPointF local, QPointF rowOrigin, bool photo, bool editing);
    Outcome moved(QPointF local);
    Outcome ended(QPointF local);
    Outcome cancelled();
    Outcome holdFired();
    bool cancelTouches() const { return cancelTouches_; }
    bool holdPending() const { return pending_; }
    const Data_Note* item() const { return item_; }
    int position() const { return position_; }

private:
    const Data_Note* item_ = nullptr;
    int position_ = -1;
    QRectF anchor_;
    QPointF finger_, origin_;
    bool editing_ = false;
    bool cancelTouches_ = false;
    bool pending_ = false;
};

// With a mouse a drag begins only when the pointer moves after the hold: a
// press held still and released drags nothing. The held item is kept as a
// copy, so rows reloaded under the pointer cannot put another note in its
// place.
class HeldDrag {
public:
    // How far (points, either axis) the pointer moves before the drag begins.
    static constexpr double kStartDistance = 4;

    // The hold fired: start is its phase-1 report.
    void held(const Report& start, const Data_Note& item);
    // A move of the held touch: nothing until the pointer leaves the press
    // point, then the start (phase 1) once and the move (phase 2).
    std::vector<Report> moved(QPointF pos);
    // The lift: phase 0 when a drag began. Forgets the hold.
    std::optional<Report> ended(QPointF pos);
    // Phase 3 when a drag began. Forgets the hold.
    std::optional<Report> cancelled();
    void reset();

    bool armed() const { return item_.has_value(); }
    bool started() const { return started_; }
    const Data_Note* item() const { return item_ ? &*item_ : nullptr; }

private:
    std::optional<Data_Note> item_;
    Report start_;
    QPointF last_;
    bool started_ = false;
};

} // namespace RowTouch
