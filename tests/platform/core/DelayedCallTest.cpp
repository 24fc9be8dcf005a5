// Calls waiting for the pinned clock, as a test or a bench drives them.

#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"

#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(DelayedCall, WhoMovesThePinnedClockWakesWhenACallWaits)
{
    Clock::setFixed(1'700'000'000);
    DelayedCall::dropAll();
    QObject context;
    // Nothing waits: the wait ends empty-handed.
    EXPECT_FALSE(DelayedCall::waitForPending(1000));

    // A call scheduled from another thread ends the wait; it runs only when
    // the clock is moved past it.
    std::atomic<bool> ran{false};
    std::thread engine([&] { DelayedCall::after(&context, 0.5, [&] { ran = true; }); });
    EXPECT_TRUE(DelayedCall::waitForPending(60'000'000));
    engine.join();
    EXPECT_EQ(DelayedCall::pendingCount(), 1);
    EXPECT_FALSE(ran);
    DelayedCall::advance(0.4);
    EXPECT_FALSE(ran);
    DelayedCall::advance(0.1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(DelayedCall::waitForPending(0));
    Clock::reset();
}
