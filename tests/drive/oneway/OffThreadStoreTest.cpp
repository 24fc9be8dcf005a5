// A one-way job's local step on the shared pool (unpacking, store writes)
// uses the shared store: the store, closed meanwhile, waits for it.

#include "StoreTestSupport.h"

#include "drive/oneway/OffThread.h"
#include "store/StoreStartup.h"

#include "ReceiverGoneCheck.h"
#include "StoreClosingCheck.h"

#include <QObject>

#include <atomic>

TEST_F(StoreTest, ClosingTheStoreWaitsForAPooledStep)
{
    QObject job;
    std::atomic<bool> then{false};
    expectClosingTheStoreWaitsFor(QStringLiteral("Imported"), [&](StoreReadingWork work) {
        DBAccess* store = gDBAccess;
        OffThread::pool(DriveStore(*store))(&job, [store, work] { work(*store); }, [&] { then = true; });
        return std::function<bool()>([&] { return then.load(); });
    });
}

// The pool holds the store for its steps: this test has one of its own.
class OffThreadPool : public StoreTest {};

TEST_F(OffThreadPool, NoAnswerReachesAJobDeletedWhileItsStepRuns)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    const OffThreadRun pool = OffThread::pool(DriveStore(*gDBAccess));
    expectNoAnswerAfterTheReceiverGoes(
        [pool](QObject* c, std::function<void()> w, std::function<void()> d) { pool(c, w, d); });
    destroySharedStore();
}
