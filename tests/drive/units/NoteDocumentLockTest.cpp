// The note document's lock: one holder at a time, waiters in order, a waiter
// whose context is gone passed over.

#include "drive/units/NoteDocumentLock.h"

#include "Eventually.h"
#include "ReceiverGoneCheck.h"

#include <QSemaphore>

#include <thread>

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

TEST(NoteDocumentLockTest, WaitersAreServedInOrderAndGoneOnesPassedOver)
{
    QObject first, third;
    auto second = std::make_unique<QObject>();
    QList<int> order;
    std::shared_ptr<NoteDocumentLock::Hold> held;
    NoteDocumentLock::acquire(&first, [&](std::shared_ptr<NoteDocumentLock::Hold> h) {
        order << 1;
        held = std::move(h);
    });
    NoteDocumentLock::acquire(second.get(), [&](std::shared_ptr<NoteDocumentLock::Hold>) { order << 2; });
    NoteDocumentLock::acquire(&third, [&](std::shared_ptr<NoteDocumentLock::Hold> h) {
        order << 3;
        held = std::move(h);
    });
    ASSERT_EVENTUALLY(order.size() == 1);
    EXPECT_TRUE(NoteDocumentLock::isHeld());
    second.reset();   // its turn never comes
    QTest::qWait(20);
    EXPECT_EQ(order, QList<int>{1});   // still held by the first
    held.reset();
    ASSERT_EVENTUALLY(order.size() == 2);
    EXPECT_EQ(order, (QList<int>{1, 3}));
    held.reset();
    EXPECT_FALSE(NoteDocumentLock::isHeld());
}

// The holder ends on a worker, which serves the next waiter from there while
// that waiter's context goes on the UI thread: the grant never reaches it.
TEST(NoteDocumentLockTest, AGrantServedFromAWorkerNeverReachesADeletedContext)
{
    for (const bool deleteWaiter : {false, true}) {
        SCOPED_TRACE(deleteWaiter ? "waiter deleted" : "waiter kept");
        std::shared_ptr<NoteDocumentLock::Hold> held;
        QObject first;
        NoteDocumentLock::acquire(&first, [&](std::shared_ptr<NoteDocumentLock::Hold> h) { held = std::move(h); });
        ASSERT_EVENTUALLY(held != nullptr);
        auto* waiter = new AnswerReceiver;
        auto granted = std::make_shared<std::atomic<int>>(0);
        NoteDocumentLock::acquire(waiter, [waiter, granted](std::shared_ptr<NoteDocumentLock::Hold>) {
            ++waiter->answers;   // freed memory, should the waiter be gone
            ++*granted;
        });
        QSemaphore open;
        std::thread worker([&open, hold = std::move(held)]() mutable {
            open.acquire();
            hold.reset();   // serves the next waiter from this thread
        });
        if (deleteWaiter)
            delete waiter;
        open.release();
        worker.join();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(granted->load(), deleteWaiter ? 0 : 1);
        ASSERT_EVENTUALLY(!NoteDocumentLock::isHeld());
        if (!deleteWaiter)
            delete waiter;
    }
}
