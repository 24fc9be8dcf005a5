// The sync control's work off the main thread (account look-ups, the order
// check after a run) uses the shared store: the store, closed meanwhile,
// waits for it before it goes.

#include "StoreTestSupport.h"

#include "shell/sync/SyncEnvironment.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include "Eventually.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

TEST_F(StoreTest, ClosingTheStoreWaitsForSyncWorkOffTheMainThread)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    ASSERT_GT(gDBAccess->insertFolderWithTitle(QStringLiteral("Synced"), QString(), QString(), 1, 2, false, 0, 16, 0,
                                               0, 0, 0, true, 0, 0, 0),
              0);
    DBAccess* store = gDBAccess;
    QObject controller;
    std::atomic<bool> closing{false};
    std::atomic<bool> readDone{false};
    std::atomic<bool> done{false};
    QStringList titles;   // the work's, read once it is done
    runOffMain(
        &controller,
        [&] {
            while (!closing.load())
                std::this_thread::yield();
            // Give the closing store the time to go, were nothing holding it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const DBAccess::FolderRef& f : store->getFolderList())
                titles << f->title();
            readDone = true;
        },
        [&] { done = true; });
    closing = true;
    destroySharedStore();
    EXPECT_TRUE(readDone.load()) << "the store went while the work still read it";
    ASSERT_EVENTUALLY(done.load());
    EXPECT_TRUE(titles.contains(QStringLiteral("Synced"))) << titles.join(", ").toStdString();
}
