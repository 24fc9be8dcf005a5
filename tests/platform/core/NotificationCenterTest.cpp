#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(NotificationCenter, DeliversOnPostingThreadInOrderToMatchingObservers)
{
    NotificationCenter center;
    QStringList seen;
    int a = 0, b = 0;
    center.addObserver(&a, "NOTI_LOADNOTELIST", [&](const Notification& n) { seen << "a:" + n.name; });
    center.addObserver(&b, "NOTI_LOADNOTELIST", [&](const Notification& n) { seen << "b:" + n.object.toString(); });
    center.addObserver(&b, "NOTI_CHANGEDATE", [&](const Notification&) { seen << "b:date"; });

    center.postNotification("NOTI_LOADNOTELIST", 4);
    EXPECT_EQ(seen, QStringList({"a:NOTI_LOADNOTELIST", "b:4"}));

    center.removeObserver(&a);
    seen.clear();
    center.postNotification("NOTI_LOADNOTELIST");
    center.postNotification("NOTI_CHANGEDATE");
    EXPECT_EQ(seen, QStringList({"b:", "b:date"}));

    center.removeObserver(&b, "NOTI_CHANGEDATE");
    seen.clear();
    center.postNotification("NOTI_CHANGEDATE");
    EXPECT_TRUE(seen.isEmpty());
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileBeingCalled)
{
    NotificationCenter center;
    int owner = 0, calls = 0;
    center.addObserver(&owner, "X", [&](const Notification&) {
        ++calls;
        center.removeObserver(&owner);
    });
    center.postNotification("X");
    center.postNotification("X");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, PostFromWorkerThreadRunsOnThatThread)
{
    NotificationCenter center;
    int owner = 0;
    std::atomic<QThread*> ranOn{nullptr};
    center.addObserver(&owner, "W", [&](const Notification&) { ranOn = QThread::currentThread(); });
    QThread* worker = QThread::create([&] { center.postNotification("W"); });
    worker->start();
    worker->wait();
    EXPECT_EQ(ranOn.load(), worker);
    delete worker;
}

TEST(MainThread, RunOnMainThreadIsDirectAndPostIsQueued)
{
    ASSERT_TRUE(MainThread::isCurrent());
    bool ran = false;
    MainThread::run([&] { ran = true; });
    EXPECT_TRUE(ran);   // no wait on ourselves

    bool posted = false;
    MainThread::post([&] { posted = true; });
    EXPECT_FALSE(posted);
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted);
}

TEST(MainThread, WorkerHopsToMainThread)
{
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        MainThread::run([&] { onMain = MainThread::isCurrent(); });
        done = true;
    });
    worker->start();
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker->wait();
    delete worker;
    EXPECT_TRUE(onMain);
}

TEST(NotificationCenterContext, QueuedToTheContextAndNeverAfterItIsDestroyed)
{
    auto& center = NotificationCenter::defaultCenter();
    std::atomic<int> delivered{0};
    auto* receiver = new QObject;
    center.addObserver(receiver, QStringLiteral("CTX_TEST"), [&](const Notification&) { ++delivered; });

    // Posted from a worker: queued, nothing runs on the worker.
    std::thread worker([&] { center.postNotification(QStringLiteral("CTX_TEST")); });
    worker.join();
    EXPECT_EQ(delivered.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.load(), 1);

    // A worker posting in a loop while the receiver is destroyed: nothing
    // reaches the dead receiver (ASan reports any use after free).
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop)
            center.postNotification(QStringLiteral("CTX_TEST"));
    });
    QThread::msleep(5);
    delete receiver;
    const int atDeath = delivered.load();
    QThread::msleep(5);
    stop = true;
    poster.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.load(), atDeath);
}
