/*
 * Runs one SQL statement on an SQLite connection and turns its failures into a log line and a
 * StoreErrorCheck record. The constructor takes a prepared statement from StatementCache or
 * compiles a new one; values are bound, next() or run() steps it, and the column readers read the
 * current row. The destructor hands the statement back to the cache with its column names. Without
 * a statement, binds do nothing, steps give false and reads give zero, empty or NULL.
 */
#include "store/DBStatement.h"

#include "store/StatementCache.h"
#include "store/StoreError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

DBStatement::DBStatement(sqlite3* db, const QString& sql) : db_(db)
{
    sqlText_ = sql;
    if (!db_) {
        // With no connection to ask for a message, the code and text are set by hand and report()
        // is called directly instead of noteError().
        rc_ = SQLITE_MISUSE;
        error_ = QStringLiteral("no database");
        report();
        return;
    }
    sqlUtf8_ = sql.toUtf8();
    // On a cache hit the column names kept with the statement come along and the compile step is
    // skipped; rc_ keeps its initial 0.
    stmt_ = StatementCache::take(db_, sqlUtf8_, &columns_);
    if (stmt_)
        return;
    rc_ = sqlite3_prepare_v2(db_, sqlUtf8_.constData(), int(sqlUtf8_.size()), &stmt_, nullptr);
    if (rc_ != SQLITE_OK) {
        noteError();
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

DBStatement::~DBStatement()
{
    if (stmt_)
        StatementCache::give(db_, sqlUtf8_, stmt_, std::move(columns_));
}

void DBStatement::noteError()
{
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    report();
}

void DBStatement::report()
{
    // The SQL text holds no outside values (they are bound), so it may be logged.
    qCWarning(lcStore, "statement failed (%d: %s): %s", rc_, qUtf8Printable(error_),
              qUtf8Printable(sqlText_.left(200)));
    // The low byte is the primary code, so extended codes count too: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc_ & 0xff;
    StoreErrorCheck::record(error_, primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

DBStatement& DBStatement::bindInt(int index, int value)
{
    if (stmt_)
        sqlite3_bind_int(stmt_, index, value);
    return *this;
}

DBStatement& DBStatement::bindInt64(int index, int64_t value)
{
    if (stmt_)
        sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

DBStatement& DBStatement::bindDouble(int index, double value)
{
    if (stmt_)
        sqlite3_bind_double(stmt_, index, value);
    return *this;
}

DBStatement& DBStatement::bindText(int index, const QString& value)
{
    if (stmt_) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during this call; utf8 is gone at the end
        // of the block, before a step reads them.
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

DBStatement& DBStatement::bindNull(int index)
{
    if (stmt_)
        sqlite3_bind_null(stmt_, index);
    return *this;
}

bool DBStatement::next()
{
    if (!stmt_)
        return false;
    rc_ = sqlite3_step(stmt_);
    if (rc_ == SQLITE_ROW)
        return true;
    if (rc_ != SQLITE_DONE)
        noteError();
    return false;
}

bool DBStatement::run()
{
    if (!stmt_)
        return false;
    while (next()) {
    }
    // next() gives false both at the end and on an error; rc_ tells the two apart.
    return rc_ == SQLITE_DONE;
}

void DBStatement::reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    lastHit_ = -1;
}

int DBStatement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
int DBStatement::columnInt(int col) const { return stmt_ ? sqlite3_column_int(stmt_, col) : 0; }
int64_t DBStatement::columnInt64(int col) const { return stmt_ ? sqlite3_column_int64(stmt_, col) : 0; }
double DBStatement::columnDouble(int col) const { return stmt_ ? sqlite3_column_double(stmt_, col) : 0.0; }

QString DBStatement::columnText(int col) const
{
    if (!stmt_)
        return {};
    // The order matters: sqlite3_column_text converts the value to UTF-8 first, so
    // sqlite3_column_bytes then gives the length of that text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, col));
}

bool DBStatement::columnIsNull(int col) const
{
    return !stmt_ || sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

int DBStatement::columnIndex(const char* name) const
{
    if (!stmt_)
        return -1;
    // The final 0 leaves SQLite's re-prepare counter unreset; a count other than the saved one
    // means the names may be stale.
    const int prepared = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (!columns_ || columns_->prepared != prepared) {
        auto columns = std::make_shared<StatementColumns>();
        columns->prepared = prepared;
        const int n = columnCount();
        columns->names.reserve(n);
        for (int i = 0; i < n; ++i) {
            const char* column = sqlite3_column_name(stmt_, i);
            columns->names.append(column ? column : "");
        }
        // Sorted, a repeated name sits next to itself.
        QVarLengthArray<const char*, 48> sorted(columns->names.cbegin(), columns->names.cend());
        std::sort(sorted.begin(), sorted.end(), [](const char* a, const char* b) { return qstricmp(a, b) < 0; });
        for (qsizetype i = 1; i < sorted.size() && !columns->repeat; ++i)
            columns->repeat = qstricmp(sorted[i - 1], sorted[i]) == 0;
        columns_ = std::move(columns);
        lastHit_ = -1;
    }
    const auto& names = columns_->names;
    const int n = int(names.size());
    // With columns id, title, id, a search for id resuming after title would find index 2;
    // scanning from the start gives 0.
    if (columns_->repeat) {
        for (int i = 0; i < n; ++i) {
            if (qstricmp(names[i], name) == 0)
                return i;
        }
        return -1;
    }
    for (int k = 0; k < n; ++k) {
        // Wraps round so that each column is tried once: with n = 4 and lastHit_ = 1 the order is
        // 2, 3, 0, 1.
        const int i = (lastHit_ + 1 + k) % n;
        if (qstricmp(names[i], name) == 0) {
            lastHit_ = i;
            return i;
        }
    }
    return -1;
}

int DBStatement::intNamed(const char* name) const
{
    const int i = columnIndex(name);
    return i < 0 ? 0 : columnInt(i);
}

double DBStatement::doubleNamed(const char* name) const
{
    const int i = columnIndex(name);
    return i < 0 ? 0.0 : columnDouble(i);
}

QString DBStatement::textNamed(const char* name) const
{
    const int i = columnIndex(name);
    return i < 0 ? QString() : columnText(i);
}
