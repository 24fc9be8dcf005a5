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

struct Kept {
    QHash<QByteArray, QList<sqlite3_stmt*>> idle;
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
    Kept kept;
    {
        QMutexLocker lock(&registryMutex());
        kept = registry().take(db);
    }
    for (const QList<sqlite3_stmt*>& list : std::as_const(kept.idle)) {
        for (sqlite3_stmt* st : list)
            sqlite3_finalize(st);
    }
}

sqlite3_stmt* take(sqlite3* db, const QByteArray& sql)
{
    QMutexLocker lock(&registryMutex());
    auto it = registry().find(db);
    if (it == registry().end())
        return nullptr;
    auto list = it->idle.find(sql);
    if (list == it->idle.end() || list->isEmpty())
        return nullptr;
    --it->count;
    return list->takeLast();
}

void give(sqlite3* db, const QByteArray& sql, sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    // Reset at once: a statement left stepped would hold its read open.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    {
        QMutexLocker lock(&registryMutex());
        auto it = registry().find(db);
        if (it != registry().end() && it->count < kMaxKept) {
            it->idle[sql].append(stmt);
            ++it->count;
            return;
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace StatementCache
