// The loader's work and loads hold the shared store from their queueing to
// their end: a store that closes while one runs (a quit that stopped waiting
// for the work off the UI thread) waits for it, and a load queued behind it
// still reads a living store.

#include "Eventually.h"
#include "ListFixture.h"

#include "list/model/NoteListLoader.h"
#include "platform/core/Background.h"
#include "platform/core/Clock.h"
#include "store/WorkerHolds.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <atomic>
#include <thread>

namespace {

class LoaderStoreHoldTest : public ListTest::ListFixture {};

// Long enough for a store that does not wait to be gone.
constexpr int kStoreWouldBeGoneMs = 500;

// A loader whose worker is held in a piece of work until `open` is released,
// with a load of folder 1 queued behind it.
struct HeldLoader {
    HeldLoader()
    {
        QObject::connect(&loader, &NoteListLoader::loaded, &loader, [this](const ListResult& r) { got.push_back(r); });
        loader.runOnWorker([this] {
            entered.release();
            open.acquire();
        });
        ListJob job;
        job.folderIdx = 1;
        job.now = Clock::now();
        loader.request(job);
    }
    std::vector<ListResult> got;
    QSemaphore entered, open;
    NoteListLoader loader;   // last: gone first, before what its answers reach
};

} // namespace

TEST_F(LoaderStoreHoldTest, TheStoreWaitsForTheWorkAndTheLoadQueuedBehindIt)
{
    addFolder(1, QStringLiteral("Home"));
    for (int i = 0; i < 3; ++i)
        addNote(ListTest::row(QStringLiteral("item %1").arg(i), 0, 1, ListTest::seoul(2026, 5, 1) + i * 3600.0,
                              ListTest::seoul(2026, 4, 1), std::nullopt, 1, 0, 0, 1));
    HeldLoader held;
    ASSERT_TRUE(held.entered.tryAcquire(1, kEventuallyMs));

    // The store closes on another thread while the work is held; this
    // test's own hold tells when the close has begun waiting.
    WorkerHolds::Hold ours = gDBAccess->holdForWorker();
    DBAccess* store = gDBAccess;
    std::atomic<bool> closed{false};
    std::thread closer([store, &closed] {
        delete store;
        closed = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ours.ownerClosing(); }, kEventuallyMs));
    ours.release();
    EXPECT_FALSE(QTest::qWaitFor([&] { return closed.load(); }, kStoreWouldBeGoneMs))
        << "the store closed while the loader's work still ran";
    held.open.release();
    // The load behind the work runs on the living store, then the store goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !held.got.empty() && !held.got.back().partial; }, kEventuallyMs));
    EXPECT_EQ(ListTest::ListFixture::titlesOf(held.got.back().items).size(), 3);
    EXPECT_TRUE(held.got.back().readError.isEmpty());
    closer.join();
    EXPECT_TRUE(closed.load());
    gDBAccess = nullptr;   // closed above
}

namespace {
std::atomic<bool> gEndBegun{false};
}

// The quit's wait for the work off the UI thread: a load queued when the run
// ends is not read (nobody sees the list again); the loader's other work
// (the store's writes) still runs.
TEST_F(LoaderStoreHoldTest, ALoadQueuedWhenTheRunEndsIsDroppedAndTheWorkBehindItRuns)
{
    addFolder(1, QStringLiteral("Home"));
    addNote(ListTest::row(QStringLiteral("item"), 0, 1, ListTest::seoul(2026, 5, 1), ListTest::seoul(2026, 4, 1),
                          std::nullopt, 1, 0, 0, 1));
    static const bool hooked = [] {
        Background::addEndHook([] { gEndBegun = true; }, [] { gEndBegun = false; });
        return true;
    }();
    (void)hooked;
    HeldLoader held;
    std::atomic<bool> workRan{false};
    held.loader.runOnWorker([&workRan] { workRan = true; });
    ASSERT_TRUE(held.entered.tryAcquire(1, kEventuallyMs));

    std::atomic<bool> allEnded{false};
    std::thread ender([&allEnded] { allEnded = Background::stopAndWait(kEventuallyMs); });
    ASSERT_TRUE(QTest::qWaitFor([] { return gEndBegun.load(); }, kEventuallyMs));
    held.open.release();
    ender.join();
    EXPECT_TRUE(allEnded.load());
    // Whatever the worker answered is on the way by now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(held.got.empty()) << "the load ran after the run's end began";
    EXPECT_TRUE(workRan.load());
    Background::restart();
}
