#include "list/events/CalReloadDebounce.h"

#include "list/events/CalendarReloadFlags.h"

#include <cmath>

CalReloadDebounce::Step CalReloadDebounce::noticeChanged(double now)
{
    if (CalendarReloadFlags::reloadAtOnce()) {
        Step s = timerFired(now);
        CalendarReloadFlags::setReloadAtOnce(false);
        return s;
    }
    if (fireAt_) {
        if (std::fabs(*fireAt_ - now) < kDelay)
            fireAt_ = now + kDelay;
    } else {
        fireAt_ = now + kDelay;
    }
    return Step{false, fireAt_};
}

CalReloadDebounce::Step CalReloadDebounce::timerFired(double)
{
    fireAt_.reset();
    if (CalendarReloadFlags::reloadAtOnce() || !CalendarReloadFlags::skipOne()) {
        reloaded();
        return Step{true, std::nullopt};
    }
    // The firing that follows our own save: swallowed once.
    CalendarReloadFlags::setSkipOne(false);
    return Step{false, std::nullopt};
}

void CalReloadDebounce::reloaded() { CalendarReloadFlags::setSkipOne(false); }
