// The note document's lock: one holder at a time, waiters in order, a waiter
// whose context is gone passed over.

#include "drive/units/NoteDocumentLock.h"

#include "Eventually.h"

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
