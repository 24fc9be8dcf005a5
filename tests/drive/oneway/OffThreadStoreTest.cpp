// A one-way job's local step on the shared pool (unpacking, store writes)
// uses the shared store: the store, closed meanwhile, waits for it.

#include "StoreTestSupport.h"

#include "drive/oneway/OffThread.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include "Eventually.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

TEST_F(StoreTest, ClosingTheStoreWaitsForAPooledStep)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    ASSERT_GT(gDBAccess->insertFolderWithTitle(QStringLiteral("Imported"), QString(), QString(), 1, 2, false, 0, 16, 0,
                                               0, 0, 0, true, 0, 0, 0),
              0);
    DBAccess* store = gDBAccess;
    QObject job;
    std::atomic<bool> closing{false};
    std::atomic<bool> readDone{false};
    std::atomic<bool> then{false};
    QStringList titles;   // the step's, read once it is done
    OffThread::pool()(
        &job,
        [&] {
            while (!closing.load())
                std::this_thread::yield();
            // Give the closing store the time to go, were nothing holding it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const DBAccess::FolderRef& f : store->getFolderList())
                titles << f->title();
            readDone = true;
        },
        [&] { then = true; });
    closing = true;
    destroySharedStore();
    EXPECT_TRUE(readDone.load()) << "the store went while the step still read it";
    ASSERT_EVENTUALLY(then.load());
    EXPECT_TRUE(titles.contains(QStringLiteral("Imported"))) << titles.join(", ").toStdString();
}
