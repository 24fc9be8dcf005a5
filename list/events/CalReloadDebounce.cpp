#include "list/events/CalReloadDebounce.h"

#include "list/events/CalendarReloadFlags.h"

#include <algorithm>
#include <cmath>

CalReloadDebounce::Step CalReloadDebounce::noticeChanged(double now)
{
    if (CalendarReloadFlags::reloadAtOnce()) {
        Step s = timerFired(now);
        CalendarReloadFlags::setReloadAtOnce(false);
        return s;
    }
    if (fireAt_ && now < *firstNoticeAt_) {
        // The clock was set back: the burst is counted from here, or its
        // bound would lie as far ahead as the clock went back.
        fireAt_ = now + kDelay;
        firstNoticeAt_ = now;
    } else if (fireAt_) {
        if (std::fabs(*fireAt_ - now) < kDelay)
            fireAt_ = std::min(now + kDelay, *firstNoticeAt_ + kMaxWait);
    } else {
        fireAt_ = now + kDelay;
        firstNoticeAt_ = now;
    }
    return Step{false, fireAt_};
}

CalReloadDebounce::Step CalReloadDebounce::timerFired(double)
{
    cancel();
    if (CalendarReloadFlags::reloadAtOnce() || !CalendarReloadFlags::skipOne()) {
        reloaded();
        return Step{true, std::nullopt};
    }
    // The firing that follows our own save: swallowed once.
    CalendarReloadFlags::setSkipOne(false);
    return Step{false, std::nullopt};
}

void CalReloadDebounce::reloaded() { CalendarReloadFlags::setSkipOne(false); }
