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
#include <optional>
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

// SQLite rolls the whole transaction back itself when a statement fails for
// a full disk (as for an I/O error or no memory). A database held at its
// size (max_page_count) refuses a write that needs a new page that way.
TEST_F(TransactionTest, AChangeTheDatabaseRolledBackFailsAndWritesNothingOnItsOwn)
{
    ASSERT_TRUE(gDBAccess->exec("CREATE TABLE filler (x)"));
    ASSERT_TRUE(gDBAccess->vacuumDB());   // no free pages to fill instead
    const QString big(200000, QLatin1Char('f'));
    auto fillerRows = [&] { return TestDB::scalar(dbPath(), "SELECT count(*) FROM filler"); };
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "the failure inside a group nested in the change" : "the failure in the change itself");
        const QString pages = TestDB::scalar(dbPath(), "PRAGMA page_count");
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.toInt())));
        {
            StoreChange change(*gDBAccess, "outer");
            ASSERT_TRUE(change.started());
            ASSERT_TRUE(gDBAccess->exec("UPDATE note SET title='inside' WHERE idx=1"));
            std::optional<StoreChange> inner;
            if (nested) {
                inner.emplace(*gDBAccess, "inner");
                ASSERT_TRUE(inner->started());
            }
            EXPECT_FALSE(gDBAccess->exec(QStringLiteral("INSERT INTO filler VALUES ('%1')").arg(big)));
            ASSERT_TRUE(gDBAccess->transactionLost());
            // The change's later writes would otherwise land one by one.
            EXPECT_FALSE(gDBAccess->exec("UPDATE note SET title='after' WHERE idx=1"));
            EXPECT_FALSE(StoreChange(*gDBAccess, "later").started());
            if (nested) {
                EXPECT_FALSE(inner->commit());
                EXPECT_FALSE(gDBAccess->exec("INSERT INTO note (title, text) VALUES ('after', '')"));
            }
            EXPECT_FALSE(change.commit());
        }
        EXPECT_EQ(title(), "Welcome");
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM note WHERE title='after'"), "0");
        EXPECT_EQ(fillerRows(), "0");
        EXPECT_FALSE(gDBAccess->transactionLost());
        EXPECT_EQ(gDBAccess->transactionDepth(), 0);
        EXPECT_FALSE(inTransaction());
    }
    // Room again: the next change writes and commits as ever.
    ASSERT_TRUE(gDBAccess->exec("PRAGMA max_page_count = 1073741823"));
    {
        StoreChange change(*gDBAccess, "again");
        ASSERT_TRUE(change.started());
        ASSERT_TRUE(gDBAccess->exec("UPDATE note SET title='again' WHERE idx=1"));
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO filler VALUES ('%1')").arg(big)));
        EXPECT_TRUE(change.commit());
    }
    EXPECT_EQ(title(), "again");
    EXPECT_EQ(fillerRows(), "1");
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
