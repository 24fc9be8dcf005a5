// Kept statements: reused with fresh bindings, never shared between two users
// at once, and all finalized before their connection closes.

#include "store/DBStatement.h"
#include "store/StatementCache.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("t.db")));
        ASSERT_EQ(sqlite3_open(path.constData(), &db_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT);"
                                    "INSERT INTO t VALUES (1,'one'),(2,'two'),(3,'three');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        StatementCache::attach(db_);
    }
    void TearDown() override
    {
        if (db_) {
            StatementCache::release(db_);
            sqlite3_close_v2(db_);
        }
    }
    QString valueOf(int k)
    {
        DBStatement st(db_, QStringLiteral("SELECT v FROM t WHERE k=?"));
        st.bindInt(1, k);
        return st.next() ? st.columnText(0) : QStringLiteral("(none)");
    }

    QTemporaryDir dir_;
    sqlite3* db_ = nullptr;
};

TEST_F(StatementCacheTest, AKeptStatementAnswersForItsNewBindingsOnly)
{
    EXPECT_EQ(valueOf(1), "one");
    EXPECT_EQ(valueOf(3), "three");
    {
        // Taken back unbound: an unbound parameter is NULL, matching nothing.
        DBStatement st(db_, QStringLiteral("SELECT v FROM t WHERE k=?"));
        EXPECT_FALSE(st.next());
    }
    EXPECT_EQ(valueOf(2), "two");
}

TEST_F(StatementCacheTest, TheSameTextInUseTwiceGivesTwoStatements)
{
    DBStatement outer(db_, QStringLiteral("SELECT v FROM t WHERE k>=? ORDER BY k"));
    outer.bindInt(1, 1);
    QStringList seen;
    while (outer.next()) {
        // A nested reader of the same text must not disturb the outer one.
        DBStatement inner(db_, QStringLiteral("SELECT v FROM t WHERE k>=? ORDER BY k"));
        inner.bindInt(1, 3);
        ASSERT_TRUE(inner.next());
        EXPECT_EQ(inner.columnText(0), "three");
        seen << outer.columnText(0);
    }
    EXPECT_EQ(seen, QStringList({"one", "two", "three"}));
}

TEST_F(StatementCacheTest, AStatementLeftMidReadDoesNotHoldTheReadOpen)
{
    {
        DBStatement st(db_, QStringLiteral("SELECT v FROM t ORDER BY k"));
        ASSERT_TRUE(st.next());   // one row of three, then dropped
    }
    // With a read still open on this connection the file could not be
    // rewritten by a VACUUM.
    EXPECT_EQ(sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST_F(StatementCacheTest, AfterReleaseTheConnectionClosesAndLateStatementsAreFinalized)
{
    EXPECT_EQ(valueOf(1), "one");
    StatementCache::release(db_);
    {
        // Not kept any more: prepared and finalized as without a cache.
        EXPECT_EQ(valueOf(2), "two");
    }
    // sqlite3_close (not _v2) refuses while any statement is unfinalized.
    EXPECT_EQ(sqlite3_close(db_), SQLITE_OK);
    db_ = nullptr;
}

TEST_F(StatementCacheTest, ColumnsByNameInAnyOrderAndTheFirstOfARepeatedName)
{
    DBStatement st(db_, QStringLiteral("SELECT k, v, k*10 AS x FROM t WHERE k=2"));
    ASSERT_TRUE(st.next());
    // In order, out of order, again, and a name that is not there.
    const struct { const char* name; int index; } reads[] = {
        {"k", 0}, {"v", 1}, {"x", 2}, {"V", 1}, {"k", 0}, {"x", 2}, {"x", 2}, {"nope", -1}, {"k", 0},
    };
    for (const auto& r : reads)
        EXPECT_EQ(st.columnIndex(r.name), r.index) << r.name;
    EXPECT_EQ(st.intNamed("x"), 20);

    // A join may give a name twice: the first column of that name answers.
    DBStatement joined(db_, QStringLiteral("SELECT a.v, b.k, a.k FROM t a JOIN t b ON b.k=a.k+1 WHERE a.k=1"));
    ASSERT_TRUE(joined.next());
    EXPECT_EQ(joined.columnIndex("v"), 0);
    EXPECT_EQ(joined.columnIndex("k"), 1);
    EXPECT_EQ(joined.columnIndex("k"), 1);
    EXPECT_EQ(joined.intNamed("k"), 2);
}

TEST_F(StatementCacheTest, ColumnsByNameFollowTheTableWhenItGrowsBetweenRuns)
{
    // A "*" statement is prepared again by SQLite after the table changes:
    // names read in an earlier run must not answer for the new one.
    DBStatement st(db_, QStringLiteral("SELECT * FROM t WHERE k=?"));
    st.bindInt(1, 2);
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.textNamed("v"), "two");
    EXPECT_EQ(st.columnIndex("w"), -1);
    st.reset();
    ASSERT_EQ(sqlite3_exec(db_, "ALTER TABLE t ADD COLUMN w TEXT DEFAULT 'new';"
                                "ALTER TABLE t RENAME COLUMN v TO vv;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    st.bindInt(1, 3);
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.columnIndex("v"), -1);
    EXPECT_EQ(st.textNamed("vv"), "three");
    EXPECT_EQ(st.textNamed("w"), "new");
    EXPECT_EQ(st.intNamed("k"), 3);
    EXPECT_FALSE(st.next());

    // The kept statement, taken again, reads the grown table too.
    st.reset();
    DBStatement again(db_, QStringLiteral("SELECT * FROM t WHERE k=?"));
    again.bindInt(1, 1);
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.textNamed("vv"), "one");
    EXPECT_EQ(again.textNamed("w"), "new");
}

TEST_F(StatementCacheTest, NamesKeptWithAnIdleStatementFollowASchemaChange)
{
    // The names go back into the cache with the statement and serve its next
    // users, until SQLite prepares it again for a changed table.
    const QString sql = QStringLiteral("SELECT * FROM t WHERE k=?");
    for (const int k : {2, 1}) {
        DBStatement st(db_, sql);
        st.bindInt(1, k);
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.textNamed("v"), k == 2 ? "two" : "one");
        EXPECT_EQ(st.columnIndex("w"), -1);
    }
    ASSERT_EQ(sqlite3_exec(db_, "ALTER TABLE t RENAME COLUMN v TO vv;"
                                "ALTER TABLE t ADD COLUMN v TEXT DEFAULT 'added';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    DBStatement st(db_, sql);
    st.bindInt(1, 3);
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.textNamed("vv"), "three");
    EXPECT_EQ(st.textNamed("v"), "added");
    EXPECT_EQ(st.columnIndex("v"), 2);
    EXPECT_EQ(st.intNamed("k"), 3);
}

} // namespace
