// The store's lock lets the threads queued for it in before its holder, who
// gave it back between two pieces of a long write, takes it again.

#include "store/StoreLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

void waitUntilQueued(const StoreLock& lock, int threads)
{
    while (lock.queued() < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(StoreLockTest, ThreadsQueuedWhenTheHolderLetsThemInHaveTheLockBeforeItsNextHold)
{
    StoreLock lock;
    std::vector<char> order;   // written under the lock
    lock.lock();
    auto queue = [&] {
        lock.lock();
        order.push_back('q');
        lock.unlock();
    };
    std::thread first(queue);
    std::thread second(queue);
    waitUntilQueued(lock, 2);
    lock.unlock();
    lock.letQueuedIn();
    lock.lock();
    order.push_back('h');
    lock.unlock();
    first.join();
    second.join();
    EXPECT_EQ(order, (std::vector<char>{'q', 'q', 'h'}));
    EXPECT_EQ(lock.queued(), 0);
}

TEST(StoreLockTest, LettingInReturnsAtOnceWithNoneQueuedOrWhenTheCallerHoldsTheLock)
{
    StoreLock lock;
    lock.letQueuedIn();   // nobody queued
    lock.lock();
    lock.lock();          // recursive, as the store's operations nest
    std::thread other([&] {
        lock.lock();
        lock.unlock();
    });
    waitUntilQueued(lock, 1);
    lock.letQueuedIn();   // would wait for itself
    lock.unlock();
    EXPECT_EQ(lock.queued(), 1);   // still held one level deep
    lock.unlock();
    other.join();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

} // namespace
