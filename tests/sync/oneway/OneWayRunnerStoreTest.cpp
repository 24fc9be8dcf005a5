// A one-way job reads and writes the shared store from its own thread: the
// store, closed meanwhile, waits for the job before it goes.

#include "StoreTestSupport.h"

#include "sync/oneway/OneWayRunner.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include "Eventually.h"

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
