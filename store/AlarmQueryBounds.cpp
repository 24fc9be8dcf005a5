/*
 * Picks the day boundary that limits the badge query.
 */
#include "store/AlarmQueryBounds.h"

#include "toolkit/Function.h"

namespace AlarmQueryBounds {

const FunctionDates& dates() { return functionDates(); }

double badgeLimit(int badgeMode, double now)
{
    const FunctionDates& d = dates();
    switch (badgeMode) {
    case 2: return d.getDayBegin(now);
    // A day's end is its last second: on Monday this gives Wednesday 00:00.
    case 1: return d.getNextDayEnd(now) + 1;
    default: return d.getDayEnd(now) + 1;
    }
}

} // namespace AlarmQueryBounds
