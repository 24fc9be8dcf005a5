// Which copy is newer: the one rule of both engines.
#include "sync/ConflictRule.h"

#include <gtest/gtest.h>

namespace {

// The fields stand in the argument order of compareSyncTimes: the stored service time, the
// service's time now, the stored local time, the note's time now. An empty localTime means that
// the local note is gone.
struct Case {
    const char* what;
    double servupdate, serverTime, localupdate;
    std::optional<double> localTime;
    SyncNewer expected;
};

constexpr double T = 1781000000;   // a fixed moment
constexpr double D = 86400;        // a day

TEST(ConflictRule, Table)
{
    // A side counts as moved from 6 s on, and 5.9 s is still unmoved; for the service a step back
    // of 6 s counts as well. If both moved, the edit times decide, not the sizes of the moves. In
    // the first row with D the service moved by D + 100 and the local note by only 200, yet local
    // wins, since T + D + 200 is later than T + D + 100.
    const Case cases[] = {
        {"nothing moved", T, T, T, T, SyncNewer::Neither},
        {"server 5 s", T, T + 5, T, T, SyncNewer::Neither},
        {"server 5.9 s", T, T + 5.9, T, T, SyncNewer::Neither},
        {"server 6 s", T, T + 6, T, T, SyncNewer::Server},
        {"server 6 s back", T, T - 6, T, T, SyncNewer::Server},
        {"local 5 s", T, T, T, T + 5, SyncNewer::Neither},
        {"local 6 s", T, T, T, T + 6, SyncNewer::Local},
        {"server 5, local 5", T, T + 5, T, T + 5, SyncNewer::Neither},
        {"both 10 s: a tie keeps the service's copy", T, T + 10, T, T + 10, SyncNewer::Server},
        {"local 0.5 s later, in the same second: the service's copy", T, T + 10, T, T + 10.5, SyncNewer::Server},
        {"local a second later", T, T + 10, T, T + 11, SyncNewer::Local},
        {"server 20, local 10", T, T + 20, T, T + 10, SyncNewer::Server},
        {"server 10, local 20", T, T + 10, T, T + 20, SyncNewer::Local},
        {"server 6.5, local 6.4: raw moves compared", T, T + 6.5, T, T + 6.4, SyncNewer::Server},
        // The row's two times a day or a week apart: the later edit still wins.
        {"came down a day after the service's edit; local edit later", T, T + D + 100, T + D, T + D + 200,
         SyncNewer::Local},
        {"came down a day after the service's edit; service edit later", T, T + D + 200, T + D, T + D + 100,
         SyncNewer::Server},
        {"went up a day after the local edit; service edit later", T + D, T + D + 200, T, T + D + 100,
         SyncNewer::Server},
        {"went up a day after the local edit; local edit later", T + D, T + D + 100, T, T + D + 200, SyncNewer::Local},
        {"a copy timed a week ahead came down; service edit later", T + 7 * D, T + 200, T, T + 100, SyncNewer::Server},
        {"a copy timed a week ahead came down; local edit later", T + 7 * D, T + 100, T, T + 200, SyncNewer::Local},
        {"no service time kept; service edit later", 0, T + 200, T, T + 100, SyncNewer::Server},
        {"no service time kept; local edit later", 0, T + 100, T, T + 200, SyncNewer::Local},
        {"no service time kept, none on the service", 0, 0, T, T, SyncNewer::Neither},
        {"missing local note with a stored time", T, T, T, std::nullopt, SyncNewer::Local},
        {"missing local note, server moved too", T, T + 20, T, std::nullopt, SyncNewer::Server},
        {"missing local note, never stored", T, T, 0, std::nullopt, SyncNewer::Neither},
    };
    // The description is printed on failure, because the line number would be the same for every
    // row.
    for (const Case& c : cases)
        EXPECT_EQ(compareSyncTimes(c.servupdate, c.serverTime, c.localupdate, c.localTime), c.expected) << c.what;
}

// The conversion has to cut and not round: 1781000005999 rounded would give 1781000006, which is 6
// s after T and would count as a change on the service.
TEST(ConflictRule, ServiceMillisecondsDropTheirRemainder)
{
    EXPECT_EQ(serverSecondsFromMillis(1781000005999LL), 1781000005.0);
    // 5.999 s after the stored time is still 5 whole seconds: no change.
    EXPECT_EQ(compareSyncTimes(T, serverSecondsFromMillis(1781000005999LL), T, T), SyncNewer::Neither);
    // One millisecond more than above makes six whole seconds, the first value that counts as
    // moved.
    EXPECT_EQ(compareSyncTimes(T, serverSecondsFromMillis(1781000006000LL), T, T), SyncNewer::Server);
}

} // namespace
