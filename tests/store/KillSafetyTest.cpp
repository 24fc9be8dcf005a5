// A process killed in the middle of the upgrade leaves the old version or the
// new one, never a mix.

#include "StoreTestSupport.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/StoreStartup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

namespace {

// Checks the file is a whole version-8 or version-17 database; returns the version.
int wholeVersion(const QString& path)
{
    const int v = TestDB::version(path);
    const bool v17Tables = TestDB::hasTable(path, "syncuserinfo") && TestDB::hasTable(path, "recentnote");
    const bool v17Columns = TestDB::columns(path, "note").contains("alarmeveryday")
        && TestDB::columns(path, "notefolder").contains("showcalendar");
    const bool v8Only = !TestDB::hasTable(path, "taglist") && !TestDB::columns(path, "note").contains("tagids")
        && !TestDB::hasTable(path, "syncuserinfo");
    if (v == 8 && v8Only)
        return 8;
    if (v == 17 && v17Tables && v17Columns)
        return 17;
    return -1;
}

void addNotes(const QString& path, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO note (title, folderidx, text, summary) VALUES (?, 1, ?, ?)", -1, &st, nullptr);
    const QByteArray text(600, 'n');
    for (int i = 0; i < count; ++i) {
        const QByteArray title = "note " + QByteArray::number(i);
        sqlite3_bind_text(st, 1, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, text.constData(), 80, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Starts the upgrade child with args and polls every pollMs until it wrote
// marker or ended, a minute at most; false when it did not start.
bool startUntilMarker(QProcess& child, const QStringList& args, const QString& marker, int pollMs)
{
    child.start(STORE_UPGRADE_CHILD, args);
    if (!child.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && child.state() != QProcess::NotRunning && waited.elapsed() < 60000)
        child.waitForFinished(pollMs);
    return true;
}

} // namespace

TEST_F(StoreTest, KilledInTheMiddleOfTheUpgradeLeavesTheOldVersion)
{
    ASSERT_TRUE(QDir().mkpath(quilo()));
    ASSERT_TRUE(writeV8(dbPath()));
    addNotes(dbPath(), 2000);
    const QString marker = home->file("step14.marker");

    QProcess child;
    ASSERT_TRUE(startUntilMarker(child, {home->path(), "pause", marker}, marker, 5));
    ASSERT_TRUE(QFile::exists(marker)) << child.readAllStandardError().toStdString();
    // The transaction's pages are in the file, with the journal beside it.
    EXPECT_TRUE(QFile::exists(dbPath() + "-journal"));
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    EXPECT_EQ(wholeVersion(dbPath()), 8);
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM note"), "2001");

    // The next start upgrades the recovered file.
    QProcess again;
    again.start(STORE_UPGRADE_CHILD, {home->path(), "run"});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(wholeVersion(dbPath()), 17);
}

TEST_F(StoreTest, KilledBeforeAnyUpgradeStatementNeverLeavesAMix)
{
    ASSERT_TRUE(QDir().mkpath(quilo()));
    const QString pristine = home->file("pristine.db");
    ASSERT_TRUE(writeV8(pristine));
    addNotes(pristine, 3000);
    ASSERT_TRUE(TestDB::exec(pristine, "INSERT INTO syncfolder_ever (servfolderid, localfolderid) VALUES ('', 2)"));

    // Statement by statement: kill the child just before the n-th statement
    // runs (with everything before it pushed into the file), until a child
    // gets through the whole upgrade.
    bool finished = false;
    for (int n = 1; n < 200 && !finished; ++n) {
        QFile::remove(dbPath());
        QFile::remove(dbPath() + "-journal");
        ASSERT_TRUE(QFile::copy(pristine, dbPath()));
        const QString marker = home->file(QStringLiteral("stmt%1.marker").arg(n));
        QProcess child;
        ASSERT_TRUE(startUntilMarker(child, {home->path(), "stmt", QString::number(n), marker}, marker, 2));
        if (QFile::exists(marker)) {
            child.kill();
            child.waitForFinished();
            EXPECT_EQ(wholeVersion(dbPath()), 8) << "killed before statement " << n;
            EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM syncfolder_ever"), "1");
        } else {
            ASSERT_EQ(child.state(), QProcess::NotRunning);
            EXPECT_EQ(child.exitCode(), 0);
            EXPECT_EQ(wholeVersion(dbPath()), 17) << "after " << n - 1 << " statements";
            EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM syncfolder_ever"), "0");
            finished = true;
        }
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM note"), "3001");
    }
    EXPECT_TRUE(finished);
}

TEST_F(StoreTest, AChangeCommittedBeforeAKillIsThereAfterReopening)
{
    const QString marker = home->file("commit.marker");
    QProcess child;
    ASSERT_TRUE(startUntilMarker(child, {home->path(), "commit", marker}, marker, 5));
    ASSERT_TRUE(QFile::exists(marker)) << child.readAllStandardError().toStdString();
    // The commit is in the log beside the file, not yet folded back.
    EXPECT_TRUE(QFile::exists(dbPath() + "-wal"));
    child.kill();   // SIGKILL: no close, no checkpoint
    ASSERT_TRUE(child.waitForFinished());

    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_TRUE(gDBAccess->integrityScanned());   // no clean close: the whole file was checked
    EXPECT_TRUE(gDBAccess->writeAheadLogOn());
    {
        // Checkpoints (each waiting for the disk) come every 4,000 pages, not 1,000.
        DBStatement st(gDBAccess->handle(), QStringLiteral("PRAGMA wal_autocheckpoint"));
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.columnInt(0), 4000);
    }
    EXPECT_EQ(gDBAccess->findNoteWithTitle("committed", "kept") > 0, true);
    destroySharedStore();
    // A clean close folds the log back and removes it.
    EXPECT_FALSE(QFile::exists(dbPath() + "-wal"));
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM note WHERE title='committed'"), "1");
}
