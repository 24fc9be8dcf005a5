// A one-way job's local step on the shared pool (unpacking, store writes)
// uses the shared store: the store, closed meanwhile, waits for it.

#include "StoreTestSupport.h"

#include "drive/oneway/OffThread.h"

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
        OffThread::pool()(&job, [store, work] { work(*store); }, [&] { then = true; });
        return std::function<bool()>([&] { return then.load(); });
    });
}

TEST(OffThreadPool, NoAnswerReachesAJobDeletedWhileItsStepRuns)
{
    expectNoAnswerAfterTheReceiverGoes(
        [](QObject* c, std::function<void()> w, std::function<void()> d) { OffThread::pool()(c, w, d); });
}
