/*
 * Lets a rate limit's wait pass second by second, stopping early when the caller's test says so.
 */
#include "evernote/client/RateLimitWait.h"

#include "platform/core/Clock.h"

#include <QLoggingCategory>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcRateLimit, "vq.sync.ratelimit")

void oneStep()
{
    if (Clock::isFixed())
        Clock::advance(1.0);
    else
        QThread::msleep(1000);
}
} // namespace

bool delayRateLimited(int seconds, const QString& label, const std::function<bool()>& abortTest)
{
    if (seconds <= 0)
        return true;
    qCInfo(lcRateLimit) << label << "waits" << seconds << "seconds for the note service's rate limit";
    for (int i = 0; i < seconds; ++i) {
        // Asked before each step but not after the last: with seconds 3 it is asked three times,
        // and a stop during the third step still answers true.
        if (abortTest && abortTest())
            return false;
        oneStep();
    }
    return true;
}
