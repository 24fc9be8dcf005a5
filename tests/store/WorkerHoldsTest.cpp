// A thread that uses the store keeps it alive: the store's destructor waits
// for every hold taken for such a thread.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/WorkerHolds.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A one-shot signal between two threads.
class Latch {
public:
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace

TEST(WorkerHolds, CountsHoldsAndReleasesOnceWhateverTheWay)
{
    WorkerHolds holds;
    EXPECT_EQ(holds.count(), 0);
    {
        WorkerHolds::Hold a = holds.take();
        WorkerHolds::Hold b = holds.take();
        EXPECT_EQ(holds.count(), 2);
        WorkerHolds::Hold moved = std::move(a);
        EXPECT_FALSE(a.held());
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(holds.count(), 2);
        b.release();
        b.release();   // a second release is nothing
        EXPECT_EQ(holds.count(), 1);
        moved = WorkerHolds::Hold();   // assigning over a hold releases it
        EXPECT_EQ(holds.count(), 0);
        WorkerHolds::Hold c = holds.take();
        EXPECT_EQ(holds.count(), 1);
    }   // c goes out of scope
    EXPECT_EQ(holds.count(), 0);
    holds.waitForNone();   // at once
}

TEST(WorkerHolds, WaitingEndsWhenTheLastHoldOnAnotherThreadIsReleased)
{
    WorkerHolds holds;
    Latch waiting;
    std::atomic<bool> released{false};
    std::thread worker([&waiting, &released, hold = holds.take()]() mutable {
        waiting.wait();
        released = true;
        hold.release();
    });
    waiting.open();
    holds.waitForNone();
    EXPECT_TRUE(released.load());
    worker.join();
}

// A worker that would otherwise wait for the owner's thread learns that the
// owner now waits for it, and lets go.
TEST(WorkerHolds, AHoldSeesItsOwnerWaiting)
{
    WorkerHolds holds;
    std::atomic<bool> sawClosing{false};
    std::thread worker([&sawClosing, hold = holds.take()]() mutable {
        EXPECT_TRUE(hold.held());
        while (!hold.ownerClosing())
            std::this_thread::yield();
        sawClosing = true;
        hold.release();
        EXPECT_FALSE(hold.ownerClosing()) << "a released hold knows no owner";
    });
    holds.waitForNone();
    EXPECT_TRUE(sawClosing.load());
    worker.join();
}

// The store's destructor begins while a worker still has a read to do: the
// read runs on a live store, and the destructor returns only after it.
TEST_F(StoreTest, ClosingTheStoreWaitsForTheThreadsThatHoldIt)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    const int folder = gDBAccess->insertFolderWithTitle(QStringLiteral("Held"), QString(), QString(), 1, 2, false, 0,
                                                        16, 0, 0, 0, 0, true, 0, 0, 0);
    ASSERT_GT(folder, 0);
    DBAccess* store = gDBAccess;
    Latch closing;
    std::atomic<bool> readDone{false};
    QStringList titles;   // the worker's, read after it is joined
    std::thread worker([&, hold = store->holdForWorker()]() mutable {
        closing.wait();
        // The cache is built on this thread: the store must still be whole.
        for (const DBAccess::FolderRef& f : store->getFolderList())
            titles << f->title();
        store->getNoteListByFolderIdxFull(0, 0, 0, std::nullopt, std::nullopt, true, false);
        readDone = true;
        hold.release();
    });
    closing.open();
    destroySharedStore();
    EXPECT_TRUE(readDone.load()) << "the store went while a thread still read it";
    worker.join();
    EXPECT_TRUE(titles.contains(QStringLiteral("Held"))) << titles.join(", ").toStdString();
}
