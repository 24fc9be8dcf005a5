// Store work on the loader's thread answers the loader on the UI thread, and
// only while it lives: a loader deleted while the work runs gets nothing.

#include "Eventually.h"

#include "list/model/NoteListLoader.h"

#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <thread>

TEST(NoteListLoaderWorker, NoAnswerReachesALoaderDeletedWhileItsWorkRuns)
{
    for (const bool deleteLoader : {false, true}) {
        SCOPED_TRACE(deleteLoader ? "loader deleted" : "loader kept");
        auto* loader = new NoteListLoader;
        QSemaphore entered, open;
        std::atomic<int> answers{0};
        loader->runOnWorker([&] { entered.release(); open.acquire(); },
                            [&answers, loader] {
                                (void)loader->droppedCount();   // freed memory, should the loader be gone
                                ++answers;
                            });
        ASSERT_TRUE(entered.tryAcquire(1, kEventuallyMs));
        if (deleteLoader) {
            // The loader waits for its thread as it goes: the work ends while it goes.
            std::thread opener([&open] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                open.release();
            });
            delete loader;
            opener.join();
        } else {
            open.release();
        }
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(5);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(answers.load(), deleteLoader ? 0 : 1);
        if (!deleteLoader)
            delete loader;
    }
}
