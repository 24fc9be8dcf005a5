// What a run of the note-service engine shares with the main thread: the
// settings it reads are the ones copied as it started, and the store, closed
// meanwhile, waits for the run.
#include "EngineFixture.h"

#include "Eventually.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/defaults/UserDefaults.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class EvernoteRunThreadsTest : public EngineFixture {};

// A full sync asked for while a run is under way is for the next run: the
// run under way neither reads nor clears it. That next run clears it on the
// main thread's settings, and saves it.
TEST_F(EvernoteRunThreadsTest, TheFullSyncFlagIsTheOneTakenAtTheStart)
{
    addTags(4);
    setAccount(4, 5000);
    service.account().setFullSyncBefore(1000);   // local only, nothing to send
    gSettings.OPT_EVERNOTEFULLSYNC = false;
    const auto real = engine.makeClient;
    std::atomic<bool> asked{false};
    QSemaphore changed;
    engine.makeClient = [&]() {
        asked = true;
        changed.acquire();   // the engine's thread waits while the main thread changes the setting
        return real();
    };
    gSettings.userStartedSync = false;
    engine.start(storedAccount());
    ASSERT_EVENTUALLY(asked.load());
    gSettings.OPT_EVERNOTEFULLSYNC = true;
    changed.release();
    ASSERT_EVENTUALLY_WITHIN(!engine.syncing.load() && !engine.engineThread.isRunning() &&
                                 !owner.lines().filter("result").isEmpty() && owner.lines().last() == "setting 1",
                             60000);
    EXPECT_TRUE(gSettings.OPT_EVERNOTEFULLSYNC) << "the run cleared a flag set after it started";

    engine.makeClient = real;
    UserDefaults::standard().setBool(QStringLiteral("OPT_EVERNOTEFULLSYNC"), true);
    runSync(false);
    EXPECT_FALSE(gSettings.OPT_EVERNOTEFULLSYNC);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("OPT_EVERNOTEFULLSYNC")));
}

// The store closing while a run is under way waits for the run. The run's
// first hand-over to the main thread, which waits for the store meanwhile,
// is given up instead of waiting for ever.
TEST_F(EvernoteRunThreadsTest, ClosingTheStoreWaitsForTheRun)
{
    DBAccess* store = gDBAccess;
    std::atomic<bool> readDone{false};
    std::atomic<int> folders{-1};
    engine.makeClient = [&]() -> std::shared_ptr<NoteServiceClient> {
        // Give the closing store the time to go, were nothing holding it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        folders = int(store->getFolderList().size());
        readDone = true;
        return nullptr;
    };
    gSettings.userStartedSync = true;
    engine.start(storedAccount());
    ASSERT_TRUE(engine.engineThread.isRunning());
    destroySharedStore();
    EXPECT_TRUE(readDone.load()) << "the store went while the run still used it";
    ASSERT_TRUE(engine.engineThread.wait(20000));
    EXPECT_GT(folders.load(), 0);
}

} // namespace
