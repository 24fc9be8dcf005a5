// The lane that runs a caller's jobs one at a time on a thread of its own.
#include "sync/evernotebodies/CallLane.h"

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

} // namespace
