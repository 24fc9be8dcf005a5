// Nesting transactions, rollback and compaction.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/StoreStartup.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

class TransactionTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error));
        ASSERT_TRUE(DBUpdate(&error));
    }
    bool inTransaction() const { return sqlite3_get_autocommit(gDBAccess->handle()) == 0; }
    QString title() { return TestDB::scalar(dbPath(), "SELECT title FROM note WHERE idx=1"); }
};

TEST_F(TransactionTest, OnlyTheOutermostPairBeginsAndCommits)
{
    ASSERT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->beginTransaction());
    EXPECT_EQ(gDBAccess->transactionDepth(), 2);
    ASSERT_TRUE(gDBAccess->exec("UPDATE note SET title='inner' WHERE idx=1"));
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_TRUE(inTransaction());
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(title(), "inner");
}

TEST_F(TransactionTest, EndWithoutBeginFails)
{
    EXPECT_FALSE(gDBAccess->endTransaction());
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}

TEST_F(TransactionTest, RollbackAtAnyDepthUndoesEverything)
{
    ASSERT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->exec("UPDATE note SET title='gone' WHERE idx=1"));
    gDBAccess->rollbackTransaction();
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(gDBAccess->endTransaction());
    EXPECT_EQ(title(), "Welcome");
}

TEST_F(TransactionTest, VacuumShrinksAfterDeletes)
{
    ASSERT_TRUE(gDBAccess->beginTransaction());
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO note (title, text) VALUES ('x', '%1')")
                                        .arg(QString(2000, QLatin1Char('t')))));
    ASSERT_TRUE(gDBAccess->endTransaction());
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note WHERE title='x'"));
    // What the store holds on disk: the file and the log beside it.
    const auto onDisk = [&] { return QFileInfo(dbPath()).size() + QFileInfo(dbPath() + "-wal").size(); };
    const qint64 before = onDisk();
    ASSERT_TRUE(gDBAccess->vacuumDB());
    EXPECT_LT(onDisk(), before);
    EXPECT_EQ(QFileInfo(dbPath() + "-wal").size(), 0);   // folded back: the file itself is the compact one
}

// Another thread writes while this one holds a transaction across several
// calls: its write waits for the end, so it lands after the commit (never
// between this transaction's rows) and survives a rollback of this one.
class TransactionThreadsTest : public TransactionTest {
protected:
    // Runs body (which opens a transaction, writes "A1", then "A2", then ends
    // it) while a worker writes "B" as soon as "A1" is in.
    void raceWith(const std::function<void(const std::function<void()>& a1Done)>& body)
    {
        std::atomic<bool> a1{false};
        std::atomic<bool> attempting{false};
        std::thread worker([&] {
            while (!a1)
                QThread::yieldCurrentThread();
            attempting = true;
            workerWrote = gDBAccess->exec("INSERT INTO note (title, text) VALUES ('B', '')");
        });
        body([&] {
            a1 = true;
            while (!attempting)
                QThread::yieldCurrentThread();
            QThread::msleep(30);   // the worker is now waiting on the store
        });
        worker.join();
    }
    QStringList titlesInRowOrder()
    {
        return TestDB::scalar(dbPath(), "SELECT group_concat(title, ',') FROM "
                                        "(SELECT title FROM note WHERE title IN ('A1','A2','B') ORDER BY idx)")
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    bool workerWrote = false;
};

TEST_F(TransactionThreadsTest, OtherThreadsWriteLandsAfterTheCommit)
{
    raceWith([&](const std::function<void()>& a1Done) {
        ASSERT_TRUE(gDBAccess->beginTransaction());
        ASSERT_TRUE(gDBAccess->beginTransaction());   // nesting keeps the hold
        ASSERT_TRUE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('A1', '')"));
        ASSERT_TRUE(gDBAccess->endTransaction());
        a1Done();
        ASSERT_TRUE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('A2', '')"));
        ASSERT_TRUE(gDBAccess->endTransaction());
    });
    EXPECT_TRUE(workerWrote);
    EXPECT_EQ(titlesInRowOrder(), QStringList({"A1", "A2", "B"}));
}

TEST_F(TransactionThreadsTest, OtherThreadsWriteSurvivesARollback)
{
    raceWith([&](const std::function<void()>& a1Done) {
        StoreChange t(*gDBAccess, "scoped");
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('A1', '')"));
        a1Done();
        ASSERT_TRUE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('A2', '')"));
        // Leaving the scope without commit() rolls back.
    });
    EXPECT_TRUE(workerWrote);
    EXPECT_EQ(titlesInRowOrder(), QStringList({"B"}));
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}

TEST_F(TransactionThreadsTest, ScopedTransactionCommits)
{
    {
        StoreChange t(*gDBAccess, "scoped");
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('A1', '')"));
        EXPECT_TRUE(t.commit());
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(titlesInRowOrder(), QStringList({"A1"}));
    // The lock is free again: another thread gets through.
    std::thread other([] { EXPECT_TRUE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('B', '')")); });
    other.join();
    EXPECT_EQ(titlesInRowOrder(), QStringList({"A1", "B"}));
}
