// The write-ahead log is folded into the file from a connection of its own,
// while another thread holds the store lock; afterwards the log starts over
// without a commit of the store having to do it.

#include "StoreTestSupport.h"

#include "store/StoreStartup.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class LogFoldTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    }
    // Pages in the log and pages of it in the file once a passive
    // checkpoint of the store's own connection has run.
    static std::pair<int, int> logState()
    {
        std::unique_lock held(gDBAccess->lock());
        int log = -1;
        int folded = -1;
        sqlite3_wal_checkpoint_v2(gDBAccess->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
        return {log, folded};
    }
    static void writePages()
    {
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO note (title, text) SELECT 'fold ' || i, hex(randomblob(1500)) FROM n")));
    }
};

TEST_F(LogFoldTest, AFoldNeedsNoStoreLockAndLeavesTheLogToStartOver)
{
    ASSERT_TRUE(gDBAccess->writeAheadLogOn());
    ASSERT_TRUE(gDBAccess->foldLog(0));
    writePages();

    // Not due yet: nothing is done.
    ASSERT_TRUE(gDBAccess->foldLog(1 << 30));

    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool done = false;
    std::thread holder([&] {
        std::unique_lock store(gDBAccess->lock());
        std::unique_lock l(m);
        held = true;
        cv.notify_all();
        cv.wait(l, [&] { return done; });
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return held; });
    }
    EXPECT_TRUE(gDBAccess->foldLog(100));   // the lock is another thread's all along
    {
        std::unique_lock l(m);
        done = true;
        cv.notify_all();
    }
    holder.join();

    // All of it is in the file and the log began again with one page.
    const auto [log, folded] = logState();
    EXPECT_EQ(log, 1);
    EXPECT_EQ(folded, 1);
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM note WHERE title LIKE 'fold %'"), "300");
}

} // namespace
