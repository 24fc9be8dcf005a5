/*
 * Gives the system time in seconds, to the millisecond, or a pinned value held in atomics.
 */
#include "platform/core/Clock.h"

#include <QDateTime>
#include <atomic>

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<double> g_value{0.0};
}

namespace Clock {

double now()
{
    if (g_fixed.load())
        return g_value.load();
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

void setFixed(double seconds)
{
    // Stored before the flag, so now() cannot pair a fresh pin with the old value.
    g_value.store(seconds);
    g_fixed.store(true);
}

void advance(double seconds)
{
    if (g_fixed.load())
        g_value.store(g_value.load() + seconds);
}

void reset() { g_fixed.store(false); }

bool isFixed() { return g_fixed.load(); }

} // namespace Clock
