#include "sync/ConflictRule.h"

#include "model/Data_Note.h"
#include "store/Data_SyncNote.h"
#include "store/SyncBits.h"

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
        return std::trunc(local) > std::trunc(serverTime) ? SyncNewer::Local : SyncNewer::Server;
    if (serverChanged)
        return SyncNewer::Server;
    if (localChanged)
        return SyncNewer::Local;
    return SyncNewer::Neither;
}

SyncNewer compareNoteTimes(const Data_SyncNote& row, double serverTime, const std::optional<Data_Note>& note)
{
    std::optional<double> localTime;
    if (note)
        localTime = note->regdate().value_or(0);
    // A roll-forward copy meeting the other device's copy of the same
    // occurrence for the first time: its row holds no service time and the
    // to-do's creation time. Both devices made their copy with the
    // occurrence's due time as its own, so each side's change counts from
    // that; with neither changed the service's copy is taken.
    if (row.servupdate() == 0 && serverTime != 0 && (row.beLUpdated() & SyncBits::RollCopy) && note
        && note->duedate()) {
        const double due = *note->duedate();
        const SyncNewer newer = compareSyncTimes(due, serverTime, due, localTime);
        return newer == SyncNewer::Neither ? SyncNewer::Server : newer;
    }
    // A row an earlier version left holds no service time, nor does the copy
    // it sent: a copy with a time has changed since.
    return compareSyncTimes(row.servupdate(), serverTime, row.localupdate(), localTime);
}

SyncNewer compareDeletedNoteTimes(const Data_SyncNote& row, double serverTime)
{
    // Counted from 0, the deletion's time has always moved.
    return compareSyncTimes(row.servupdate(), serverTime, 0, row.localupdate());
}

double serverSecondsFromMillis(long long millis)
{
    return double(millis / 1000);
}
