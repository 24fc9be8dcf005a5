// A one-way job, or a list read, uses the shared store from a thread of its
// own: the store, closed meanwhile, waits for it before it goes.

#include "StoreTestSupport.h"

#include "sync/oneway/OffMainThread.h"
#include "sync/oneway/OneWayRunner.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include "Eventually.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

TEST_F(StoreTest, ClosingTheStoreWaitsForARunningOneWayJob)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    ASSERT_GT(gDBAccess->insertFolderWithTitle(QStringLiteral("Exported"), QString(), QString(), 1, 2, false, 0, 16, 0,
                                               0, 0, 0, true, 0, 0, 0),
              0);
    DBAccess* store = gDBAccess;
    std::atomic<bool> closing{false};
    std::atomic<bool> readDone{false};
    QStringList titles;   // the job's, read once it has ended
    {
        OneWayRunner runner;
        ASSERT_TRUE(runner.start(
            [&](OneWayProgress&) {
                while (!closing.load())
                    std::this_thread::yield();
                // Give the closing store the time to go, were nothing holding it.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                for (const DBAccess::FolderRef& f : store->getFolderList())
                    titles << f->title();
                readDone = true;
                return OneWayResult{};
            },
            {}, {}));
        closing = true;
        destroySharedStore();
        EXPECT_TRUE(readDone.load()) << "the store went while the job still read it";
    }
    ASSERT_EVENTUALLY(readDone.load());
    EXPECT_TRUE(titles.contains(QStringLiteral("Exported"))) << titles.join(", ").toStdString();
}

TEST_F(StoreTest, ClosingTheStoreWaitsForAListReadOffTheMainThread)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    ASSERT_GT(gDBAccess->insertFolderWithTitle(QStringLiteral("Listed"), QString(), QString(), 1, 2, false, 0, 16, 0,
                                               0, 0, 0, true, 0, 0, 0),
              0);
    QObject screen;
    std::atomic<bool> closing{false};
    std::atomic<bool> readDone{false};
    QStringList shown;
    readStoreOffMainThread<QStringList>(
        &screen,
        [&](DBAccess& store) {
            while (!closing.load())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QStringList titles;
            for (const DBAccess::FolderRef& f : store.getFolderList())
                titles << f->title();
            readDone = true;
            return titles;
        },
        [&](QStringList titles) { shown = titles; });
    closing = true;
    destroySharedStore();
    EXPECT_TRUE(readDone.load()) << "the store went while the read was under way";
    ASSERT_EVENTUALLY(!shown.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("Listed"))) << shown.join(", ").toStdString();
}
