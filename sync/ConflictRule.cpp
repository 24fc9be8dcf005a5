#include "sync/ConflictRule.h"

#include <cmath>

namespace {
// A move in whole seconds: the difference cut toward zero, without its sign.
double wholeSecondsMoved(double before, double now)
{
    return std::fabs(std::trunc(before - now));
}
constexpr double kChangedAfterSeconds = 6;
} // namespace

SyncNewer compareSyncTimes(double servupdate, double serverTime, double localupdate,
                           std::optional<double> localTime)
{
    const double local = localTime.value_or(0);
    const bool serverChanged = wholeSecondsMoved(servupdate, serverTime) >= kChangedAfterSeconds;
    const bool localChanged = wholeSecondsMoved(localupdate, local) >= kChangedAfterSeconds;
    if (serverChanged && localChanged)
        return serverTime - servupdate > local - localupdate ? SyncNewer::Server : SyncNewer::Local;
    if (serverChanged)
        return SyncNewer::Server;
    if (localChanged)
        return SyncNewer::Local;
    return SyncNewer::Neither;
}

double serverSecondsFromMillis(long long millis)
{
    return double(millis / 1000);
}
