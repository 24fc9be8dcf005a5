// Nesting transactions, rollback and compaction.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <sqlite3.h>

#include <QFileInfo>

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
    const qint64 before = QFileInfo(dbPath()).size();
    ASSERT_TRUE(gDBAccess->vacuumDB());
    EXPECT_LT(QFileInfo(dbPath()).size(), before);
}
