#pragma once
// Prepared statements kept per connection, so that a statement text the store
// runs again (every insert, every lookup by index) is compiled once. A
// connection takes part only after attach(); release() finalizes what it keeps
// and must come before the connection closes. Thread-safe; a kept statement is
// handed to one user at a time.

#include <QByteArray>
#include <QVarLengthArray>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The result-column names of a prepared statement as SQLite gives them, kept
// with the statement: they stay valid until SQLite prepares it again, which
// its re-prepare count tells.
struct StatementColumns {
    QVarLengthArray<const char*, 48> names;
    bool repeat = false;   // some name stands twice (a join may give two "idx")
    int prepared = -1;     // the re-prepare count they were read at
};

namespace StatementCache {

void attach(sqlite3* db);
void release(sqlite3* db);

// An idle statement of this text, reset and without bindings, and into
// *columns the names kept with it (may be null); nullptr when none is kept
// (or db takes no part).
sqlite3_stmt* take(sqlite3* db, const QByteArray& sql, std::shared_ptr<StatementColumns>* columns = nullptr);

// Takes the statement back after use, with its names when read: resets it and
// keeps it, or finalizes it when db takes no part or enough are kept.
void give(sqlite3* db, const QByteArray& sql, sqlite3_stmt* stmt,
          std::shared_ptr<StatementColumns> columns = nullptr);

} // namespace StatementCache
