/*
 * Checks how posted notices reach their observers and how work gets to the main thread. An
 * observer registered under a plain address is called on the posting thread, inside
 * postNotification(). One registered under a QObject is tied to that object: a post from another
 * thread is queued to the object's own thread, and its destruction ends delivery. Several tests
 * share the default center, so each uses a notice name of its own. Their counters are atomic where
 * worker threads are involved.
 */
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The two ints serve only as addresses that identify an owner. Observers of one name are called in
// the order they were added, and the post has reached them all when it returns, so `seen` can be
// compared at once.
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

    // Without a name, every registration of the owner goes; with one, as for b further down, just
    // that name.
    center.removeObserver(&a);
    seen.clear();
    // A post without an object gives the handler an empty value, hence "b:" where the earlier post
    // gave "b:4".
    center.postNotification("NOTI_LOADNOTELIST");
    center.postNotification("NOTI_CHANGEDATE");
    EXPECT_EQ(seen, QStringList({"b:", "b:date"}));

    center.removeObserver(&b, "NOTI_CHANGEDATE");
    seen.clear();
    center.postNotification("NOTI_CHANGEDATE");
    EXPECT_TRUE(seen.isEmpty());
}

// Removal waits for a handler running on another thread, but here the handler removes its own
// owner. Waiting for itself would never end, so this case has to return at once and still stop the
// second post.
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
    // Inside a thread made by QThread::create(), currentThread() is that very object, so the
    // pointers can be compared.
    EXPECT_EQ(ranOn.load(), worker);
    delete worker;
}

TEST(MainThread, RunOnMainThreadIsDirectAndPostIsQueued)
{
    // Precondition for the rest: from any other thread, run() would need the main thread to
    // process events, and nothing here would do so.
    ASSERT_TRUE(MainThread::isCurrent());
    bool ran = false;
    MainThread::run([&] { ran = true; });
    EXPECT_TRUE(ran);   // no wait on ourselves

    bool posted = false;
    MainThread::post([&] { posted = true; });
    EXPECT_FALSE(posted);
    // Posted work runs only when the main thread gets to its events, even if it was posted from
    // there.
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
    // The worker's run() is served by this thread's events. Calling wait() straight away would
    // leave each thread waiting for the other.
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
    // Joining first means the post has returned, so a count of 0 shows that it was queued and not
    // merely late.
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
    // No events are processed during this sleep, so notices pile up for the receiver and are still
    // undelivered when it is deleted.
    QThread::msleep(5);
    delete receiver;
    const int atDeath = delivered.load();
    QThread::msleep(5);
    stop = true;
    poster.join();
    // Anything still queued for the dead receiver would run here and raise the count above
    // `atDeath`.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.load(), atDeath);
}

namespace {

// Receivers remember who has died, so a delivery to a dead one is counted
// without touching it (and ASan reports the touch in onNotice if one happens).
QMutex g_deadMutex;
// Holds ids rather than pointers, because a new object may get the address of a freed one. Workers
// and the main thread may both reach it, hence the mutex.
QSet<int> g_dead;

// The destructor body runs before the QObject part is torn down, so the id is marked dead before
// the base class lets go of its connections. A delivery in between is counted as after death.
class Receiver : public QObject {
public:
    explicit Receiver(int id) : id_(id) {}
    ~Receiver() override
    {
        QMutexLocker lock(&g_deadMutex);
        g_dead.insert(id_);
    }
    // The members are not atomic: they are to be touched on the receiver's thread only, or after
    // an atomic flag has shown that the call is over.
    void onNotice() { ++count_; thread_ = QThread::currentThread(); }
    int count_ = 0;
    QThread* thread_ = nullptr;

private:
    int id_;
};

bool isDead(int id)
{
    QMutexLocker lock(&g_deadMutex);
    return g_dead.contains(id);
}

} // namespace

TEST(NotificationCenterContext, ReceiversDestroyedWhileWorkersPostGetNothing)
{
    auto& center = NotificationCenter::defaultCenter();
    const QString name = QStringLiteral("CTX_DESTROY");
    std::atomic<int> delivered{0};
    std::atomic<int> afterDeath{0};
    std::vector<Receiver*> receivers;
    for (int id = 1; id <= 40; ++id) {
        auto* r = new Receiver(id);
        center.addObserver(r, name, [r, id, &delivered, &afterDeath](const Notification&) {
            // The check comes before `r` is used, since a late call would hold a dangling pointer.
            if (isDead(id))
                ++afterDeath;
            r->onNotice();
            ++delivered;
        });
        receivers.push_back(r);
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int i = 0; i < 2; ++i)
        posters.emplace_back([&] {
            while (!stop)
                center.postNotification(name);
        });
    // Some notices reach the living first.
    QElapsedTimer waited;
    waited.start();
    while (delivered == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    // Events are processed before each deletion, so deliveries to the living alternate with deaths
    // while both workers keep posting.
    for (Receiver* r : receivers) {
        QCoreApplication::processEvents();
        delete r;
    }
    stop = true;
    for (std::thread& t : posters)
        t.join();
    // With the posters joined, nothing new can arrive; this last round runs whatever was left in
    // the queue.
    QCoreApplication::processEvents();
    EXPECT_GT(delivered.load(), 0);
    EXPECT_EQ(afterDeath.load(), 0);
}

TEST(NotificationCenterContext, DeliveredOnTheContextsThread)
{
    auto& center = NotificationCenter::defaultCenter();
    QThread worker;
    worker.start();
    // The id lies outside the 1 to 40 of the test before, whose ids stay in the set of the dead.
    auto* r = new Receiver(1000);
    r->moveToThread(&worker);
    std::atomic<bool> got{false};
    center.addObserver(r, QStringLiteral("CTX_THREAD"), [r, &got](const Notification&) {
        r->onNotice();
        // Set after onNotice(), so that once the main thread sees it, `thread_` is already written
        // and may be read.
        got = true;
    });
    center.postNotification(QStringLiteral("CTX_THREAD"));   // from the main thread
    QElapsedTimer t;
    t.start();
    while (!got && t.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_TRUE(got.load());
    EXPECT_EQ(r->thread_, &worker);
    // A QObject has to be deleted on the thread it lives in. The blocking call makes sure it is
    // gone before the next post.
    QMetaObject::invokeMethod(r, [r] { delete r; }, Qt::BlockingQueuedConnection);
    center.postNotification(QStringLiteral("CTX_THREAD"));   // no registration left: nothing queued
    worker.quit();
    worker.wait();
}

// A plain owner has no thread or lifetime the center could follow, so removeObserver() returning
// is the owner's sign that it may go.
TEST(NotificationCenter, RemoveObserverWaitsForACallOnAnotherThread)
{
    auto& center = NotificationCenter::defaultCenter();
    const QString name = QStringLiteral("PLAIN_WAIT");
    int owner = 0;
    std::atomic<bool> inCall{false};
    std::atomic<bool> callDone{false};
    std::atomic<int> calls{0};
    center.addObserver(&owner, name, [&](const Notification&) {
        ++calls;
        inCall = true;
        QThread::msleep(50);   // still running when the owner goes
        callDone = true;
    });
    std::thread worker([&] { center.postNotification(name); });
    // Removal must fall in the middle of the call. Without this wait it could come before the
    // post, and there would be nothing to wait for.
    while (!inCall)
        QThread::yieldCurrentThread();
    center.removeObserver(&owner);
    // The owner may be destroyed now: its handler has returned.
    EXPECT_TRUE(callDone.load());
    worker.join();
    center.postNotification(name);
    EXPECT_EQ(calls.load(), 1);
}
