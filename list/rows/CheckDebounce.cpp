/*
 * Keeps one pending reload time, which request() sets or moves and fire() clears once due.
 */
#include "list/rows/CheckDebounce.h"

namespace CheckDebounce {

bool Schedule::request(double now)
{
    if (!pending_) {
        pending_ = true;
        fireAt_ = now + kDelay;
        return true;
    }
    // With the reload due at 12, a tap at 11 leaves it, one at 11.5 moves it to 13.5.
    if (fireAt_ - now < kMoveBelow) {
        fireAt_ = now + kDelay;
        return true;
    }
    return false;
}

bool Schedule::fire(double now)
{
    if (!pending_ || now < fireAt_)
        return false;
    pending_ = false;
    return true;
}

} // namespace CheckDebounce
