#include "store/StoreSnapshot.h"

#include "store/DBStatement.h"
#include "store/NoteListQuery.h"
#include "store/StatementCache.h"
#include "store/StoreError.h"
#include "store/TagText.h"

#include <sqlite3.h>

namespace {

// The snapshot runs on a worker: a writer's commit in progress (or the log's
// recovery after a crash) may be waited for longer than the list's reads do.
constexpr int kBusyWaitMs = 5000;

bool execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        qCWarning(lcStore, "snapshot: %s: %s", sql, qUtf8Printable(text));
        StoreErrorCheck::record(text, (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool inWriteAheadLogMode(sqlite3* db)
{
    DBStatement st(db, QStringLiteral("PRAGMA journal_mode"));
    return st.next() && st.columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

} // namespace

StoreSnapshot::StoreSnapshot(DBAccess& store)
{
    db_ = DBAccess::openReadConnection("snapshot");
    if (!db_)
        return;
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    StatementCache::attach(db_);
    bool fixed = fix();
    // The mode is known once the file was read. Without the log this reader
    // would keep the store's commits out: the moment is fixed again with the
    // store lock held, so writers wait for the snapshot instead.
    if (fixed && !inWriteAheadLogMode(db_)) {
        execute(db_, "ROLLBACK");
        storeLock_ = std::unique_lock(store.lock());
        fixed = fix();
    }
    if (!fixed) {
        StatementCache::release(db_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (storeLock_.owns_lock())
            storeLock_.unlock();
    }
}

StoreSnapshot::~StoreSnapshot()
{
    if (!db_)
        return;
    execute(db_, "ROLLBACK");   // read only: nothing to keep
    StatementCache::release(db_);
    sqlite3_close_v2(db_);
}

bool StoreSnapshot::fix()
{
    if (!execute(db_, "BEGIN"))
        return false;
    // The first read fixes the moment every later read of the transaction sees.
    DBStatement st(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (st.next())
        return true;
    execute(db_, "ROLLBACK");
    return false;
}

QList<Data_Folder> StoreSnapshot::folderListForSync()
{
    return db_ ? DBAccess::readFolderListForSync(db_) : QList<Data_Folder>();
}

QList<int> StoreSnapshot::noteIdxs(int listorder, int listorder2)
{
    QList<int> idxs;
    if (!db_)
        return idxs;
    DBStatement st(db_, QStringLiteral("SELECT idx FROM note ORDER BY ") +
                            NoteListQuery::orderClause(listorder, listorder2) + QStringLiteral(", idx ASC"));
    while (st.next())
        idxs.append(st.columnInt(0));
    return idxs;
}

std::optional<Data_Note> StoreSnapshot::note(int idx)
{
    return db_ ? DBAccess::readNoteRow(db_, idx) : std::nullopt;
}

DBAccess::NoteBodyColumns StoreSnapshot::bodyColumns(int idx)
{
    return db_ ? DBAccess::readNoteBodyColumns(db_, idx) : DBAccess::NoteBodyColumns();
}

QString StoreSnapshot::tagNames(const QString& tagInfo)
{
    if (tagInfo.isEmpty() || !db_)
        return QString();
    if (!tagNames_) {
        // The rows DBAccess's tag dictionary keeps: named ones.
        QHash<int, QString> names;
        DBStatement st(db_, QStringLiteral("SELECT idx, tag FROM taglist"));
        while (st.next()) {
            const QString name = st.columnText(1);
            if (!name.isEmpty())
                names.insert(st.columnInt(0), name);
        }
        tagNames_ = std::move(names);
    }
    QStringList names;
    for (const TagText::Pair& pair : TagText::pairs(tagInfo)) {
        const QString name = tagNames_->value(pair.number);
        if (!name.isEmpty())
            names << name;
    }
    return names.isEmpty() ? QString() : names.join(QLatin1Char(','));
}
