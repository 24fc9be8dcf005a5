#pragma once
// The trash at the foot of the list during a drag: its closed and open
// images, whether the image is over it, and what a lift over it asks.
// States: 0 hide, 1 dragged away from the trash, 2 over the trash,
// 3 lifted, 4 reset. A state other than 0 that repeats the last is ignored.

namespace TrashStates {

enum class Extra {
    None,
    AskDelete,       // lifted over the open trash: ask before deleting
    HideAndUnmark,   // lifted elsewhere: hide both images, unmark the row
    Unmark,          // reset: unmark the row
};

struct Step {
    bool ignored = false;
    bool setsAlpha = true;   // false: the images stay as they are
    double closedAlpha = 0;
    double openAlpha = 0;
    bool overTrash = false;
    Extra extra = Extra::None;
};

class Machine {
public:
    Step apply(int state);
    int last() const { return last_; }
    bool overTrash() const { return over_; }
    void reset() { last_ = -1; over_ = false; }

private:
    int last_ = -1;
    bool over_ = false;
};

} // namespace TrashStates
