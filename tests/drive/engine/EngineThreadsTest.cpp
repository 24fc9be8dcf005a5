// What a Drive run shares with the main thread: the settings it reads are
// the ones copied as it was handed to the engine's thread, its changes to
// them are made on the main thread and saved, and the store, closed
// meanwhile, waits for the run.

#include "EngineFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "store/StoreStartup.h"

#include <QSemaphore>

#include <chrono>
#include <thread>

class EngineThreadsTest : public EngineFixture {
protected:
    // A first run (the engine's thread keeps running afterwards), then a
    // local change for the next run to send.
    void firstRunThenAChange()
    {
        addNote(0, QStringLiteral("First"), QStringLiteral("First\nbody"));
        ASSERT_EQ(runSync(), SyncResult::Done);
        Clock::advance(60);
        addNote(0, QStringLiteral("One more"), QStringLiteral("One more\nbody"));
    }
    // Starts a run while the engine's thread waits on `busy`: the run is
    // handed over, and does nothing until busy is released.
    void startBehind(QSemaphore& busy)
    {
        ASSERT_TRUE(engine->engineThread.post([&busy] { busy.acquire(); }));
        engine->start(storedAccount());
    }
    QList<int> waitForTheEnd(qsizetype before)
    {
        EXPECT_TRUE(advanceUntil([&] { return reports.results.mid(before).count(SyncResult::Done) > 0; }));
        EXPECT_TRUE(advanceUntil([&] { return !engine->syncing; }));
        return reports.results.mid(before);
    }
};

TEST_F(EngineThreadsTest, ARunReadsTheSettingsTakenAtItsStart)
{
    firstRunThenAChange();
    // Started by the user, with a full sync asked for (and saved).
    gSettings.userStartedSync = true;
    gSettings.OPT_GOOGLEAUTOSYNC = true;
    gSettings.OPT_GOOGLEFULLSYNC = true;
    UserDefaults::standard().setBool(QStringLiteral("OPT_GOOGLEFULLSYNC"), true);
    qsizetype before = reports.results.size();
    QSemaphore busy;
    startBehind(busy);
    gSettings.userStartedSync = false;   // the main thread moves on meanwhile
    busy.release();
    QList<int> got = waitForTheEnd(before);
    EXPECT_EQ(got.count(SyncResult::Started), 1) << "the run announced itself again, as an automatic one";
    EXPECT_EQ(got.count(SyncResult::Done), 1);
    // Cleared on the main thread's settings, and saved.
    EXPECT_FALSE(gSettings.OPT_GOOGLEFULLSYNC);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("OPT_GOOGLEFULLSYNC")));

    // A full sync asked for once the run was handed over is for the next run.
    Clock::advance(60);
    addNote(0, QStringLiteral("A third"), QStringLiteral("A third\nbody"));
    gSettings.userStartedSync = true;
    before = reports.results.size();
    startBehind(busy);
    gSettings.OPT_GOOGLEFULLSYNC = true;
    busy.release();
    got = waitForTheEnd(before);
    EXPECT_EQ(got.count(SyncResult::Done), 1);
    EXPECT_TRUE(gSettings.OPT_GOOGLEFULLSYNC) << "the run cleared a flag set after it started";
}

TEST_F(EngineThreadsTest, ClosingTheStoreWaitsForTheRun)
{
    firstRunThenAChange();
    gSettings.userStartedSync = true;
    QSemaphore busy;
    startBehind(busy);
    // The main thread is about to wait in the store's destructor: another
    // thread lets the engine's thread go.
    std::thread opener([&busy] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        busy.release();
    });
    destroySharedStore();
    opener.join();
    // The run ended (stopped at its abort test) before the store went.
    EXPECT_EQ(engine->driveService, nullptr) << "the store went while the run still used it";
    EXPECT_TRUE(engine->abortSync.load());
}
