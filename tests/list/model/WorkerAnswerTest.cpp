// Work and loads off the UI thread answer the loader on the UI thread, and
// only while it lives: a loader deleted while they run gets nothing, and the
// work itself still runs (a store change queued as the list goes is kept).

#include "Eventually.h"
#include "HeldListRead.h"
#include "ListFixture.h"

#include "list/model/NoteListLoader.h"
#include "platform/core/Background.h"
#include "platform/core/Clock.h"

#include <QSemaphore>

#include <atomic>

namespace {

// Lets answers queued for the UI thread arrive.
void settle()
{
    (void)QTest::qWaitFor([] { return Background::pending() == 0; }, kEventuallyMs);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(NoteListLoaderWorker, NoAnswerReachesALoaderDeletedWhileItsWorkRuns)
{
    for (const bool deleteLoader : {false, true}) {
        SCOPED_TRACE(deleteLoader ? "loader deleted" : "loader kept");
        auto* loader = new NoteListLoader;
        QSemaphore entered, open;
        std::atomic<int> answers{0};
        std::atomic<bool> laterRan{false};
        loader->runOnWorker([&] { entered.release(); open.acquire(); },
                            [&answers, loader] {
                                (void)loader->droppedCount();   // freed memory, should the loader be gone
                                ++answers;
                            });
        loader->runOnWorker([&laterRan] { laterRan = true; });
        ASSERT_TRUE(entered.tryAcquire(1, kEventuallyMs));
        if (deleteLoader)
            delete loader;   // returns at once: the work is still held
        open.release();
        settle();
        EXPECT_TRUE(laterRan.load());
        EXPECT_EQ(answers.load(), deleteLoader ? 0 : 1);
        if (!deleteLoader)
            delete loader;
    }
}

class LoaderGoneTest : public ListTest::ListFixture {};

TEST_F(LoaderGoneTest, ALoadRunningWhenItsLoaderIsDeletedDeliversNothing)
{
    addFolder(1, QStringLiteral("Home"));
    for (int i = 0; i < 5; ++i)
        addNote(ListTest::row(QStringLiteral("item %1").arg(i), 0, 1, ListTest::seoul(2026, 5, 1) + i * 3600.0,
                              ListTest::seoul(2026, 4, 1), std::nullopt, 1, 0, 0, 1));
    for (const bool deleteLoader : {false, true}) {
        SCOPED_TRACE(deleteLoader ? "loader deleted" : "loader kept");
        auto* loader = new NoteListLoader;
        auto results = std::make_shared<int>(0);
        QObject::connect(loader, &NoteListLoader::loaded, loader, [results, loader](const ListResult&) {
            (void)loader->droppedCount();   // freed memory, should the loader be gone
            ++*results;
        });
        HeldListRead hold;
        ListJob job;
        job.folderIdx = 1;
        job.now = Clock::now();
        loader->request(job);
        ASSERT_TRUE(hold.waitHeld());
        if (deleteLoader)
            delete loader;
        hold.release();
        settle();
        EXPECT_EQ(*results, deleteLoader ? 0 : 1);
        if (!deleteLoader)
            delete loader;
    }
}
