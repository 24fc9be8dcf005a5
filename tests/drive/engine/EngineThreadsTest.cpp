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
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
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

TEST_F(EngineThreadsTest, TheFoldersAreRenamedOnTheMainThreadBeforeTheRunGoesOn)
{
    const int first = addFolder(QStringLiteral("Plans"));
    const int second = addFolder(QStringLiteral("plans"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    gDBAccess->getFolderList();   // the cache the screens read
    std::mutex m;
    QStringList order;
    QThread* renamedOn = nullptr;
    engine->foldersRenamed = [&] {
        std::lock_guard lock(m);
        renamedOn = QThread::currentThread();
        order.append(QStringLiteral("renamed"));
    };
    engine->stepPassed = [&](int step) {
        std::lock_guard lock(m);
        order.append(QString::number(step));
    };
    ASSERT_EQ(runSync(), SyncResult::Done);

    std::lock_guard lock(m);
    EXPECT_EQ(renamedOn, QThread::currentThread()) << "renamed on the engine's thread";
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), QStringLiteral("renamed")) << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(order.count(QStringLiteral("renamed")), 1);
    const DBAccess::FolderRef cached = gDBAccess->getFolderFromDic(second);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->title(), QStringLiteral("plans_"));
    // The run sent the titles as renamed.
    QStringList onDrive;
    for (const FakeDriveFile& f : fake->files())
        if (f.mimeType == QLatin1String("application/vnd.google-apps.folder") && !f.trashed)
            onDrive.append(f.title);
    EXPECT_TRUE(onDrive.contains(QStringLiteral("Plans"))) << onDrive.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(onDrive.contains(QStringLiteral("plans_"))) << onDrive.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(onDrive.contains(QStringLiteral("plans"))) << onDrive.join(QLatin1Char(',')).toStdString();
}

TEST_F(EngineThreadsTest, AStopWhileTheRenamingWaitsForTheMainThreadEndsTheRun)
{
    addFolder(QStringLiteral("Plans"));
    addFolder(QStringLiteral("plans"));
    std::atomic<bool> renamed = false;
    std::atomic<bool> stepped = false;
    engine->foldersRenamed = [&] { renamed = true; };
    engine->stepPassed = [&](int) { stepped = true; };
    const qsizetype before = reports.results.size();
    const auto countBefore = storedAccount().lastupdatecount();
    engine->serverUpdateCount = -1;
    engine->start(storedAccount());
    // The main thread serves no events meanwhile: once the run has read the
    // largest change id it waits for the renaming, which cannot run yet.
    for (int i = 0; i < 2000 && engine->serverUpdateCount.load() == -1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(engine->serverUpdateCount.load(), -1) << "the run did not read the change id";
    engine->forceTerminate();
    // Still without serving the main thread: the run lets the renaming go
    // and ends.
    for (int i = 0; i < 2000 && engine->syncing.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(engine->syncing.load()) << "the run still waits for the main thread";
    ASSERT_TRUE(advanceUntil([&] {
        for (qsizetype i = before; i < reports.results.size(); ++i)
            if (reports.results[i] != SyncResult::Started)
                return true;
        return false;
    }));
    EXPECT_FALSE(renamed.load()) << "renamed after the run had given the renaming up";
    EXPECT_FALSE(stepped.load()) << "the run went on past its stop";
    EXPECT_EQ(reports.results.mid(before).count(SyncResult::Done), 1);
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore) << "a stopped run saved its change id";
}
