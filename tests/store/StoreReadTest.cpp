// A store read off the UI thread: its answer reaches a living context only,
// and the store, closed meanwhile, waits for the read.

#include "StoreTestSupport.h"

#include "store/StoreRead.h"

#include "ReceiverGoneCheck.h"
#include "StoreClosingCheck.h"

#include <atomic>

TEST_F(StoreTest, NoAnswerOfAStoreReadReachesAContextDeletedWhileItReads)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    DBAccess& store = *gDBAccess;
    expectNoAnswerAfterTheReceiverGoes([&store](QObject* c, std::function<void()> w, std::function<void()> d) {
        StoreRead::offUi<int>(
            c, store, [w](DBAccess& db) { w(); return int(db.getFolderList().size()); }, [d](int) { d(); });
    });
    destroySharedStore();
}

TEST_F(StoreTest, ClosingTheStoreWaitsForAReadOffTheUiThread)
{
    QObject screen;
    std::atomic<bool> done{false};
    expectClosingTheStoreWaitsFor(QStringLiteral("Read"), [&](StoreReadingWork work) {
        StoreRead::sharedOffUi<QStringList>(&screen, work, [&](QStringList) { done = true; });
        return std::function<bool()>([&] { return done.load(); });
    });
}
