#pragma once
// The wait the note service asks for when it limits the rate of calls: whole
// seconds, one step at a time, with the caller's stop asked before each step,
// so that a stop ends the wait within a second.
//
// A step passes on the program's clock (platform/core/Clock): a pinned clock
// (tests) is moved on by one second, otherwise the thread sleeps a second.

#include "evernote/client/ServiceError.h"

#include <QString>

#include <functional>

// True when the wait ran its course (at once for seconds <= 0); false as soon
// as abortTest answers true before a step. `label` names the waiting operation
// in the log only.
bool delayRateLimited(int seconds, const QString& label, const std::function<bool()>& abortTest);

// Runs call() and, while it answers the rate limit, waits the given seconds and
// runs it again. A wait cut short answers the rate-limited result, without
// another call.
template <typename Call>
auto callWaitingOutRateLimit(const QString& label, const std::function<bool()>& abortTest, Call&& call)
    -> decltype(call())
{
    for (;;) {
        auto result = call();
        if (!result.error.isRateLimit() || !delayRateLimited(*result.error.rateLimitDuration, label, abortTest))
            return result;
    }
}
