// A one-way job, or a list read, uses the shared store from a thread of its
// own: the store, closed meanwhile, waits for it before it goes.

#include "StoreTestSupport.h"

#include "sync/oneway/OffMainThread.h"
#include "sync/oneway/OneWayRunner.h"

#include "StoreClosingCheck.h"

#include <QObject>

#include <atomic>

TEST_F(StoreTest, ClosingTheStoreWaitsForARunningOneWayJob)
{
    OneWayRunner runner;
    std::atomic<bool> ended{false};
    expectClosingTheStoreWaitsFor(QStringLiteral("Exported"), [&](StoreReadingWork work) {
        DBAccess* store = gDBAccess;
        const bool started = runner.start(
            [store, work](OneWayProgress&) {
                work(*store);
                return OneWayResult{};
            },
            {}, [&](const OneWayResult&) { ended = true; });
        return started ? std::function<bool()>([&] { return ended.load(); }) : std::function<bool()>();
    });
}

TEST_F(StoreTest, ClosingTheStoreWaitsForAListReadOffTheMainThread)
{
    QObject screen;
    QStringList shown;
    expectClosingTheStoreWaitsFor(QStringLiteral("Listed"), [&](StoreReadingWork work) {
        readStoreOffMainThread<QStringList>(&screen, work, [&](QStringList titles) { shown = titles; });
        return std::function<bool()>([&] { return !shown.isEmpty(); });
    });
    EXPECT_TRUE(shown.contains(QStringLiteral("Listed"))) << shown.join(", ").toStdString();
}
