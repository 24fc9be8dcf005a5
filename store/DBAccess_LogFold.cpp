// ---- Folding the write-ahead log without the store lock -----------------------------

#include "store/DBAccess.h"
#include "store/StoreError.h"

#include <QFile>

#include <sqlite3.h>

namespace {
// Writes the file's user_version back unchanged (a pragma takes no bound
// value; the number is the file's own): the smallest write there is.
int writeBackUserVersion(void* side, int, char** values, char**)
{
    const QByteArray sql = "PRAGMA user_version=" + QByteArray::number(QByteArray(values[0]).toLongLong());
    return sqlite3_exec(static_cast<sqlite3*>(side), sql.constData(), nullptr, nullptr, nullptr);
}
} // namespace

bool DBAccess::foldLog(int afterPages)
{
    if (!walOn_.load())
        return true;
    // Every write goes through this connection: what it has written and not
    // yet seen folded bounds the log.
    int written = 0;
    int highwater = 0;
    if (sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highwater, 0) != SQLITE_OK)
        return false;
    if (written - pagesAtFold_.load() < afterPages)
        return true;
    sqlite3* side = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &side,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(side, 250);
        // A connection finds the log at its first read.
        rc = sqlite3_exec(side, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    }
    int logPages = 0;
    int foldedPages = 0;
    if (rc == SQLITE_OK)
        rc = sqlite3_wal_checkpoint_v2(side, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &foldedPages);
    // Folded whole, the log starts over at the next write, which waits for
    // the disk once to do it: that write is made here, so that no commit
    // under the store lock waits for it. (Left open on a failure, the
    // transaction ends with the connection.)
    if (rc == SQLITE_OK && foldedPages == logPages && logPages > 0)
        rc = sqlite3_exec(side, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                     && sqlite3_exec(side, "PRAGMA user_version", writeBackUserVersion, side, nullptr) == SQLITE_OK
                     && sqlite3_exec(side, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
                 ? SQLITE_OK
                 : sqlite3_errcode(side);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)   // busy: another checkpoint is folding it
        qCWarning(lcStore, "log fold: %s", side ? sqlite3_errmsg(side) : sqlite3_errstr(rc));
    sqlite3_close_v2(side);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        return false;
    pagesAtFold_.store(written);
    return true;
}
