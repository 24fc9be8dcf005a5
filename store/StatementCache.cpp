/*
 * Lends compiled statements out and takes them back, with one mutex guarding a process-wide
 * registry from connection to idle statements by text. take removes a statement from the registry,
 * so its user has it alone until give returns it with the names read from it. A statement given
 * back after release finds no entry and is finalized.
 */
#include "store/StatementCache.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <sqlite3.h>

namespace StatementCache {
namespace {

// Far above the store's distinct statement texts; texts built with varying
// parts stop being kept past it.
constexpr int kMaxKept = 400;

struct Idle {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<StatementColumns> columns;
};

struct Kept {
    QHash<QByteArray, QList<Idle>> idle;
    // Equals the sum of the list lengths in idle; statements in use are not counted.
    int count = 0;
};

QMutex& registryMutex()
{
    static QMutex m;
    return m;
}

QHash<sqlite3*, Kept>& registry()
{
    static QHash<sqlite3*, Kept> r;
    return r;
}

} // namespace

void attach(sqlite3* db)
{
    QMutexLocker lock(&registryMutex());
    registry().insert(db, Kept{});
}

void release(sqlite3* db)
{
    // The entry is moved out under the lock and finalized after it, so other connections need not
    // wait.
    Kept kept;
    {
        QMutexLocker lock(&registryMutex());
        kept = registry().take(db);
    }
    for (const QList<Idle>& list : std::as_const(kept.idle)) {
        for (const Idle& st : list)
            sqlite3_finalize(st.stmt);
    }
}

sqlite3_stmt* take(sqlite3* db, const QByteArray& sql, std::shared_ptr<StatementColumns>* columns)
{
    QMutexLocker lock(&registryMutex());
    auto it = registry().find(db);
    if (it == registry().end())
        return nullptr;
    auto list = it->idle.find(sql);
    if (list == it->idle.end() || list->isEmpty())
        return nullptr;
    --it->count;
    Idle st = list->takeLast();
    if (columns)
        *columns = std::move(st.columns);
    return st.stmt;
}

void give(sqlite3* db, const QByteArray& sql, sqlite3_stmt* stmt, std::shared_ptr<StatementColumns> columns)
{
    if (!stmt)
        return;
    // Reset at once: a statement left stepped would hold its read open.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    {
        QMutexLocker lock(&registryMutex());
        auto it = registry().find(db);
        // With 399 kept one more fits; at 400 the statement falls through to the finalize below.
        if (it != registry().end() && it->count < kMaxKept) {
            it->idle[sql].append(Idle{stmt, std::move(columns)});
            ++it->count;
            return;
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace StatementCache
