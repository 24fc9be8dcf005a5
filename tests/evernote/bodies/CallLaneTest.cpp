// The lane that runs a caller's jobs one at a time on a thread of its own.
#include "evernote/bodies/CallLane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CallLane, JobsRunInOrderOffTheCallersThreadAndWaitSeesThemDone)
{
    std::vector<int> order;
    std::atomic<int> offThread{0};
    const std::thread::id caller = std::this_thread::get_id();
    {
        CallLane lane;
        for (int i = 0; i < 50; ++i) {
            // Each start waits for the job before it, so order needs no lock.
            lane.start([&, i] {
                order.push_back(i);
                offThread += std::this_thread::get_id() != caller;
            });
        }
        lane.wait();
        EXPECT_EQ(order.size(), 50u);
        lane.wait();   // nothing running: returns at once
        lane.start([&] { order.push_back(50); });
    }   // the last job ends before the lane goes
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(offThread.load(), 50);
}

// A follow-up is decided on the lane right after the job before it, with that
// job's result in hand, and started there only when its gate answers true.
TEST(CallLane, FollowUpRunsAfterTheJobBeforeOnlyWhenItsGateAgrees)
{
    struct Case {
        bool busy;   // a job is running when the follow-up is handed over
        bool gate;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "busy " << c.busy << " gate " << c.gate);
        CallLane lane;
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> release{!c.busy};
        std::vector<int> order;   // written on the lane only
        if (c.busy) {
            lane.start([&] {
                while (!release.load())
                    std::this_thread::yield();
                order.push_back(1);
            });
        }
        bool gateSawFirstDone = false;
        bool gateOffThread = false;
        std::thread releaser([&] { release = true; });
        const bool started = lane.follow(
            [&] {
                gateSawFirstDone = !c.busy || order == std::vector<int>{1};
                gateOffThread = std::this_thread::get_id() != caller;
                return c.gate;
            },
            [&] { order.push_back(2); });
        releaser.join();
        lane.wait();
        EXPECT_EQ(started, c.gate);
        EXPECT_TRUE(gateSawFirstDone);
        EXPECT_TRUE(gateOffThread);
        std::vector<int> expected;
        if (c.busy)
            expected.push_back(1);
        if (c.gate)
            expected.push_back(2);
        EXPECT_EQ(order, expected);
        // The lane takes plain jobs again afterwards.
        lane.start([&] { order.push_back(3); });
        lane.wait();
        EXPECT_EQ(order.back(), 3);
    }
}

} // namespace
