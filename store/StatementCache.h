#pragma once
// Prepared statements kept per connection, so that a statement text the store
// runs again (every insert, every lookup by index) is compiled once. A
// connection takes part only after attach(); release() finalizes what it keeps
// and must come before the connection closes. Thread-safe; a kept statement is
// handed to one user at a time.

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

namespace StatementCache {

void attach(sqlite3* db);
void release(sqlite3* db);

// An idle statement of this text, reset and without bindings; nullptr when
// none is kept (or db takes no part).
sqlite3_stmt* take(sqlite3* db, const QByteArray& sql);

// Takes the statement back after use: resets it and keeps it, or finalizes it
// when db takes no part or enough are kept.
void give(sqlite3* db, const QByteArray& sql, sqlite3_stmt* stmt);

} // namespace StatementCache
