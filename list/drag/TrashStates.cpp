/*
 * Turns the drag's numbered states into steps for showing the trash, remembering the last state
 * and whether it was over the trash, which decides if state 3 asks to delete.
 */
#include "list/drag/TrashStates.h"

namespace TrashStates {

Step Machine::apply(int state)
{
    Step s;
    // State 0 is exempt and runs even when repeated.
    if (state != 0 && state == last_) {
        s.ignored = true;
        s.setsAlpha = false;
        s.overTrash = over_;
        return s;
    }
    switch (state) {
    case 1:
        s.closedAlpha = 1;
        break;
    case 2:
        s.openAlpha = 1;
        s.overTrash = true;
        break;
    case 3:
        if (over_) {
            s.setsAlpha = false;
            s.extra = Extra::AskDelete;
        } else {
            s.extra = Extra::HideAndUnmark;
        }
        break;
    case 4:
        s.extra = Extra::Unmark;
        break;
    default:
        break;
    }
    over_ = s.overTrash;
    last_ = state;
    return s;
}

} // namespace TrashStates
