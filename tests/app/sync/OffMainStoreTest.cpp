// The sync control's work off the main thread (account look-ups, the order
// check after a run) uses the shared store: the store, closed meanwhile,
// waits for it before it goes.

#include "StoreTestSupport.h"

#include "app/sync/SyncEnvironment.h"

#include "ReceiverGoneCheck.h"
#include "StoreClosingCheck.h"

#include <QObject>

#include <atomic>

TEST_F(StoreTest, ClosingTheStoreWaitsForSyncWorkOffTheMainThread)
{
    QObject controller;
    std::atomic<bool> done{false};
    expectClosingTheStoreWaitsFor(QStringLiteral("Synced"), [&](StoreReadingWork work) {
        DBAccess* store = gDBAccess;
        runOffMain(&controller, [store, work] { work(*store); }, [&] { done = true; });
        return std::function<bool()>([&] { return done.load(); });
    });
}

TEST(SyncOffMain, NoAnswerReachesAControllerDeletedWhileItsWorkRuns)
{
    expectNoAnswerAfterTheReceiverGoes(
        [](QObject* c, std::function<void()> w, std::function<void()> d) { runOffMain(c, w, d); });
}
