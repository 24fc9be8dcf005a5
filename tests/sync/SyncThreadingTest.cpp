// Reports from an engine's thread reach the owner in order on the main
// thread, never a destroyed owner; terminating waits for the thread, bounded.
#include "RecordingSyncOwner.h"

#include "Eventually.h"
#include "TempHome.h"

#include "sync/Sync.h"
#include "sync/SyncThread.h"

#include "model/EditingNote.h"
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>

#include <atomic>

namespace {

// An engine whose run is a script on its own thread.
class ScriptedEngine : public Sync {
public:
    // The syncing flag is raised before the thread starts, so a waiter cannot take a run that has
    // not begun for one that has ended. The script is captured by value because it outlives this
    // call.
    void start(std::function<void(ScriptedEngine&)> script)
    {
        syncing = true;
        engineThread.start([this, script] {
            script(*this);
            syncing = false;
        });
    }
    // Counts the releases instead of making them, which lets the tests see whether and when
    // terminateSync frees the engine.
    void freeMemory() override { ++freed; }
    std::atomic<int> freed{0};
};

TEST(SyncThreading, ReportsArriveInOrderOnTheMainThread)
{
    TempHome home;
    // The script hands over a setting, so the defaults need a file of their own.
    UserDefaults::standard().open(home.file(QStringLiteral("prefs.ini")));
    ScriptedEngine engine;
    RecordingSyncOwner owner({kNotiSyncRewroteNote});
    owner.attach(engine);
    engine.start([](ScriptedEngine& e) {
        e.sendResponse(0);
        e.sendProgressValue(0);
        e.items = 4;
        for (int i = 0; i < 4; ++i) {
            e.increaseServerProgress();
            if (i == 1)
                postSyncRewroteNote(17);
        }
        // A waiting hand-over: the setting is written before the run goes on.
        Sync::onMainThread([&e] { e.sendUserDefaults({2, false}); }, true);
        e.sendProgressValue(20);
        e.sendResponse(1);
    });
    // The main thread keeps turning its loop: it never waits on the engine.
    ASSERT_EVENTUALLY(!engine.syncing.load());
    // The run has cleared its flag, so its waiting hand-over to this thread is done, and blocking
    // here cannot lock the two threads against each other.
    ASSERT_TRUE(engine.engineThread.wait(10000));
    // Two results, six progress reports, one notice and one setting make ten.
    ASSERT_EVENTUALLY_EQ(owner.events().size(), 10);
    EXPECT_EQ(owner.lines(), (QStringList{"result 0", "progress 0 100", "progress 2 25", "progress 2 50",
                                          "notice NOTI_SYNC_REWROTE_NOTE 17", "progress 2 75", "progress 2 100",
                                          "setting 2", "progress 20 100", "result 1"}));
    for (const auto& e : owner.events())
        EXPECT_EQ(e.thread, QCoreApplication::instance()->thread());
    EXPECT_FALSE(engine.syncing.load());
}

TEST(SyncThreading, AReceiverDestroyedMeanwhileGetsNothing)
{
    ScriptedEngine engine;
    auto owner = std::make_unique<RecordingSyncOwner>(QStringList{kNotiSyncRewroteNote});
    owner->attach(engine);
    // The log is shared, so it can still be read after its owner is gone.
    const std::shared_ptr<const RecordingSyncOwner::Log> log = owner->log();
    QSemaphore queued;
    QSemaphore ownerGone;
    engine.start([&queued, &ownerGone](ScriptedEngine& e) {
        e.sendResponse(0);   // queued before the owner goes
        queued.release();
        ownerGone.acquire();
        for (int i = 0; i < 50; ++i)
            e.increaseLocalProgress();
        postSyncRewroteNote(3);
        e.sendResponse(2);
    });
    // Blocks without turning the event loop, so the first report stays queued until the owner has
    // been destroyed.
    ASSERT_TRUE(queued.tryAcquire(1, 10000));
    owner.reset();   // before the queued reports are delivered
    ownerGone.release();
    ASSERT_TRUE(engine.engineThread.wait(10000));
    // Gives the leftover reports their chance to be delivered, so an empty log means they were
    // dropped and not merely late.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log->isEmpty());
}

TEST(SyncThreading, ForceTerminateStopsARunAtItsNextAbortTest)
{
    ScriptedEngine engine;
    std::atomic<int> rounds{0};
    engine.start([&rounds](ScriptedEngine& e) {
        while (!e.checkAbort()) {
            ++rounds;
            QThread::msleep(1);
        }
    });
    // The stop is asked for only after at least one round, so the run is really interrupted
    // midway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds.load() > 0; }, 5000));
    engine.forceTerminate();
    EXPECT_TRUE(engine.terminateSync(10000));
    EXPECT_EQ(engine.freed.load(), 1);
    EXPECT_FALSE(engine.engineThread.isRunning());
}

TEST(SyncThreading, TerminateWaitsBoundedAndReleasesNothingEarly)
{
    ScriptedEngine engine;
    QSemaphore release;
    engine.start([&release](ScriptedEngine&) { release.acquire(); });   // ignores the abort flag
    EXPECT_FALSE(engine.terminateSync(50));
    // The flag is set although the wait ran out after 50 ms, so a run that tests it can still end
    // later.
    EXPECT_TRUE(engine.abortSync.load());
    EXPECT_EQ(engine.freed.load(), 0) << "nothing released while the thread runs";
    release.release();
    // A call that timed out may be repeated; only the one that sees the thread end releases, so
    // the count is 1.
    EXPECT_TRUE(engine.terminateSync(10000));
    EXPECT_EQ(engine.freed.load(), 1);
}

TEST(SyncThreading, LoopThreadRunsPostedWorkInOrderUntilQuit)
{
    SyncThread thread;
    ASSERT_TRUE(thread.startLoop());
    EXPECT_FALSE(thread.startLoop()) << "one run at a time";
    QList<int> order;
    QSemaphore done;
    for (int i = 0; i < 5; ++i) {
        // The list needs no lock: only the loop thread writes it, and it is read here after wait
        // has returned.
        ASSERT_TRUE(thread.post([&order, &thread, &done, i] {
            EXPECT_TRUE(thread.isCurrent());
            order << i;
            if (i == 4)
                done.release();
        }));
    }
    // The fifth task signals, and waiting for it before quit makes sure that all five have run.
    ASSERT_TRUE(done.tryAcquire(1, 10000));
    thread.quit();
    EXPECT_FALSE(thread.post([] {})) << "nothing is queued once quit was asked";
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(thread.isRunning());
}

TEST(SyncThreading, EditingNoteIsSharedAcrossThreads)
{
    editingNoteIdx = 12;
    std::atomic<int> seen{0};
    SyncThread thread;
    thread.start([&seen] { seen = editingNoteIdx; });
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(seen.load(), 12);
    // The index is shared by the whole process, so it is put back for the tests that follow.
    editingNoteIdx = -1;
}

} // namespace
