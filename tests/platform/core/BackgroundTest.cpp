// Work off the UI thread: answers reach a living context on its own thread,
// never a deleted one; both lanes run beside a busy global pool; the run's
// end waits for what runs, within its bound.

#include "platform/core/Background.h"

#include "Eventually.h"
#include "ReceiverGoneCheck.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// One way to hand off work: run takes the context c, the work w and the answer d, so a single
// check can be applied to each way in the table below.
struct Runner {
    const char* name;
    OffUiRun run;
};

const Runner kRunners[] = {
    {"post, local lane",
     [](QObject* c, std::function<void()> w, std::function<void()> d) {
         Background::post(Background::Lane::Local, c, std::move(w), std::move(d));
     }},
    {"post, network lane",
     [](QObject* c, std::function<void()> w, std::function<void()> d) {
         Background::post(Background::Lane::Network, c, std::move(w), std::move(d));
     }},
    {"run with a value",
     [](QObject* c, std::function<void()> w, std::function<void()> d) {
         // The answer calls d only if the 7 returned by the work arrives as its argument.
         Background::run<int>(
             c, [w] { w(); return 7; }, [d](int v) { if (v == 7) d(); });
     }},
    {"a reply sent from the worker",
     [](QObject* c, std::function<void()> w, std::function<void()> d) {
         // The post gets no context or answer of its own. The reply is bound to c here, before the
         // work is queued, and travels inside the work, which sends d through it.
         Background::post(Background::Lane::Local, nullptr, [reply = Background::ReplyTo(c), w, d] {
             w();
             reply.send(d);
         });
     }},
    {"a sequence",
     [](QObject* c, std::function<void()> w, std::function<void()> d) {
         // The Sequence is a temporary, destroyed at the end of this statement, so the piece can
         // outlast the object it was posted through.
         Background::Sequence(Background::Lane::Local).post(c, std::move(w), std::move(d));
     }},
};

} // namespace

TEST(Background, NoAnswerReachesAReceiverDeletedWhileItsWorkRuns)
{
    for (const Runner& r : kRunners) {
        SCOPED_TRACE(r.name);
        expectNoAnswerAfterTheReceiverGoes(r.run);
    }
}

TEST(Background, TheAnswerRunsOnTheContextsOwnThread)
{
    QThread other;
    other.start();
    QObject context;
    // An object can only be pushed to another thread from the one it lives on, so the move happens
    // here, before anything is posted. The answer then needs the event loop of other, which
    // start() set going.
    context.moveToThread(&other);
    std::atomic<QThread*> answeredOn{nullptr};
    std::atomic<QThread*> workedOn{nullptr};
    Background::post(
        Background::Lane::Local, &context, [&] { workedOn = QThread::currentThread(); },
        [&] { answeredOn = QThread::currentThread(); });
    ASSERT_EVENTUALLY(answeredOn.load() != nullptr);
    EXPECT_EQ(answeredOn.load(), &other);
    EXPECT_NE(workedOn.load(), &other);
    EXPECT_NE(workedOn.load(), QThread::currentThread());
    // The thread must have finished before context and other are destroyed at the end of the
    // scope: destroying a QThread that still runs aborts the program.
    other.quit();
    other.wait();
}

TEST(Background, BothLanesRunWhileQtsGlobalPoolIsBusy)
{
    QThreadPool* global = QThreadPool::globalInstance();
    QSemaphore open;
    const int n = global->maxThreadCount();
    // One blocked task per thread fills the pool: with a maximum of 8, eight tasks wait on the
    // semaphore and a ninth would stay queued.
    for (int i = 0; i < n; ++i)
        global->start([&open] { open.acquire(); });
    QObject context;
    // A plain int is enough: context lives on the test's thread, so both answers add to it there.
    int answers = 0;
    for (Background::Lane lane : {Background::Lane::Local, Background::Lane::Network})
        Background::post(lane, &context, [] {}, [&answers] { ++answers; });
    ASSERT_EVENTUALLY_EQ(answers, 2);
    // Frees the n blocked tasks, then waits for them, because they hold a reference to the local
    // semaphore.
    open.release(n);
    global->waitForDone();
}

TEST(Background, TheEndWaitsForRunningWorkWithinItsBound)
{
    QSemaphore open;
    std::atomic<bool> finished{false};
    // Blocks until the semaphore is released below, so the 50 ms wait has to run out and return
    // false.
    Background::post(Background::Lane::Network, nullptr, [&] {
        open.acquire();
        finished = true;
    });
    // Work that outlives the bound: the end says so and returns.
    EXPECT_FALSE(Background::stopAndWait(50));
    // Work queued after the end is dropped unrun.
    std::atomic<bool> late{false};
    Background::post(Background::Lane::Local, nullptr, [&] { late = true; });
    open.release();
    // With the semaphore released the work can end, so this second wait returns true. It also
    // makes sure nothing still refers to the locals.
    EXPECT_TRUE(Background::stopAndWait(5000));
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(late.load());
    EXPECT_EQ(Background::pending(), 0);
    // The stopped state belongs to the whole process: without the restart, work posted from here
    // on would be dropped.
    Background::restart();
    std::atomic<bool> again{false};
    Background::post(Background::Lane::Local, nullptr, [&] { again = true; });
    ASSERT_EVENTUALLY(again.load());
}

TEST(Background, ASequenceRunsItsPiecesOneAtATimeInOrder)
{
    Background::Sequence sequence;
    QSemaphore open;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<int> order;   // written by one piece at a time
    constexpr int kPieces = 40;
    for (int i = 0; i < kPieces; ++i) {
        // i is captured by value because the loop moves on before the piece runs; the shared
        // counters are captured by reference.
        sequence.post([&, i] {
            if (i == 0)
                open.acquire();   // the rest queue up behind the first
            // ++running gives the number of pieces inside at this moment. Taken one at a time it
            // goes 0, 1, 0 and most stays 1; an overlap could raise it to 2.
            most = std::max(most.load(), ++running);
            order.push_back(i);
            --running;
        });
    }
    // Other work is not held up behind the sequence.
    std::atomic<bool> other{false};
    Background::post(Background::Lane::Local, nullptr, [&] { other = true; });
    ASSERT_EVENTUALLY(other.load());
    open.release();
    // Waits until the queued pieces have run, so order can be read on this thread without a lock.
    ASSERT_TRUE(Background::stopAndWait(kEventuallyMs));
    Background::restart();
    EXPECT_EQ(most.load(), 1);
    ASSERT_EQ(int(order.size()), kPieces);
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(Background, ASequenceAfterTheEndDropsItsPiecesAndTakesWorkAgainAfterARestart)
{
    Background::Sequence sequence;
    ASSERT_TRUE(Background::stopAndWait(kEventuallyMs));
    std::atomic<bool> late{false};
    sequence.post([&] { late = true; });
    Background::restart();
    std::atomic<bool> again{false};
    sequence.post([&] { again = true; });
    ASSERT_EVENTUALLY(again.load());
    // Checked after again has run: pieces run in order, so if the restart had revived the earlier
    // piece, it would have run first and set late.
    EXPECT_FALSE(late.load());
}

TEST(Background, ASequenceDropsPiecesPostedOnceTheEndBeganWhileOneOfItsPiecesRuns)
{
    Background::Sequence sequence;
    // entered reports that the first piece has started; open keeps it running until the test lets
    // go.
    QSemaphore entered, open;
    std::atomic<bool> queuedBefore{false};
    std::atomic<bool> late{false};
    sequence.post([&] {
        entered.release();
        open.acquire();
    });
    sequence.post([&] { queuedBefore = true; });
    // Without this wait the end could begin before the first piece had started, which is a
    // different case.
    ASSERT_TRUE(entered.tryAcquire(1, kEventuallyMs));
    // The end begins while the sequence's first piece runs.
    EXPECT_FALSE(Background::stopAndWait(50));
    sequence.post([&] { late = true; });
    open.release();
    EXPECT_TRUE(Background::stopAndWait(kEventuallyMs));
    EXPECT_TRUE(queuedBefore.load()) << "a piece queued before the end still runs";
    EXPECT_FALSE(late.load()) << "a piece posted after the end began ran";
    Background::restart();
    std::atomic<bool> again{false};
    sequence.post([&] { again = true; });
    ASSERT_EVENTUALLY(again.load());
}
