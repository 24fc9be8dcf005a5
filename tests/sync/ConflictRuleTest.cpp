// Which copy is newer: the one rule of both engines.
#include "sync/ConflictRule.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    double servupdate, serverTime, localupdate;
    std::optional<double> localTime;
    SyncNewer expected;
};

constexpr double T = 1781000000;   // a fixed moment

TEST(ConflictRule, Table)
{
    const Case cases[] = {
        {"nothing moved", T, T, T, T, SyncNewer::Neither},
        {"server 5 s", T, T + 5, T, T, SyncNewer::Neither},
        {"server 5.9 s", T, T + 5.9, T, T, SyncNewer::Neither},
        {"server 6 s", T, T + 6, T, T, SyncNewer::Server},
        {"server 6 s back", T, T - 6, T, T, SyncNewer::Server},
        {"local 5 s", T, T, T, T + 5, SyncNewer::Neither},
        {"local 6 s", T, T, T, T + 6, SyncNewer::Local},
        {"server 5, local 5", T, T + 5, T, T + 5, SyncNewer::Neither},
        {"both 10 s: a tie goes local", T, T + 10, T, T + 10, SyncNewer::Local},
        {"server 20, local 10", T, T + 20, T, T + 10, SyncNewer::Server},
        {"server 10, local 20", T, T + 10, T, T + 20, SyncNewer::Local},
        {"server 6.5, local 6.4: raw moves compared", T, T + 6.5, T, T + 6.4, SyncNewer::Server},
        {"missing local note with a stored time", T, T, T, std::nullopt, SyncNewer::Local},
        {"missing local note, server moved too", T, T + 20, T, std::nullopt, SyncNewer::Server},
        {"missing local note, never stored", T, T, 0, std::nullopt, SyncNewer::Neither},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareSyncTimes(c.servupdate, c.serverTime, c.localupdate, c.localTime), c.expected) << c.what;
}

TEST(ConflictRule, ServiceMillisecondsDropTheirRemainder)
{
    EXPECT_EQ(serverSecondsFromMillis(1781000005999LL), 1781000005.0);
    // 5.999 s after the stored time is still 5 whole seconds: no change.
    EXPECT_EQ(compareSyncTimes(T, serverSecondsFromMillis(1781000005999LL), T, T), SyncNewer::Neither);
    EXPECT_EQ(compareSyncTimes(T, serverSecondsFromMillis(1781000006000LL), T, T), SyncNewer::Server);
}

} // namespace
