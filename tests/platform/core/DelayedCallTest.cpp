// Calls waiting for the pinned clock, as a test or a bench drives them.

#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>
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

TEST(DelayedCall, AMoverThatMovesOnAtOnceNeedsNoRoundForALoneCall)
{
    Clock::setFixed(1'700'000'000);
    DelayedCall::dropAll();
    DelayedCall::setMoveOnSchedule(true);

    // A call of an engine's thread for that thread: the clock is at its time
    // when it runs there, and it never waited for advance().
    QThread thread;
    thread.start();
    QObject engine;
    engine.moveToThread(&thread);
    std::atomic<double> seen{0};
    std::atomic<bool> onItsThread{false};
    std::atomic<int> pendingWhenRun{-1};
    QMetaObject::invokeMethod(&engine, [&] {
        DelayedCall::onContextThread(&engine, 1.0, [&] {
            seen = Clock::now();
            onItsThread = QThread::currentThread() == &thread;
            pendingWhenRun = DelayedCall::pendingCount();
        });
    });
    for (int i = 0; i < 600'000 && seen == 0; ++i)
        QThread::usleep(100);
    EXPECT_EQ(seen.load(), 1'700'000'001.0);
    EXPECT_TRUE(onItsThread);
    EXPECT_EQ(pendingWhenRun.load(), 0);
    thread.quit();
    thread.wait();

    // A call made while another is on its way waits for the mover, and the
    // two run in time order.
    QObject context;
    std::vector<QString> order;
    const double start = Clock::now();
    DelayedCall::onContextThread(&context, 1.0, [&] { order.push_back(QStringLiteral("first")); });
    EXPECT_EQ(Clock::now(), start + 1.0);
    DelayedCall::onContextThread(&context, 0.5, [&] { order.push_back(QStringLiteral("second")); });
    EXPECT_EQ(DelayedCall::pendingCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(order, std::vector<QString>{QStringLiteral("first")});
    DelayedCall::advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(Clock::now(), start + 1.5);

    // A call dropped with its context no longer counts as on its way.
    auto* gone = new QObject;
    bool goneRan = false;
    DelayedCall::onContextThread(gone, 2.0, [&] { goneRan = true; });
    DelayedCall::dropFor(gone);
    delete gone;
    bool nextRan = false;
    DelayedCall::onContextThread(&context, 0.25, [&] { nextRan = true; });
    EXPECT_EQ(DelayedCall::pendingCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(goneRan);
    EXPECT_TRUE(nextRan);
    EXPECT_EQ(Clock::now(), start + 3.75);

    // Off again: a call waits for advance().
    DelayedCall::setMoveOnSchedule(false);
    bool waited = false;
    DelayedCall::onContextThread(&context, 0.1, [&] { waited = true; });
    EXPECT_EQ(DelayedCall::pendingCount(), 1);
    DelayedCall::advance(0.1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited);
    DelayedCall::dropAll();
    Clock::reset();
}
