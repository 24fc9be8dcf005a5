#pragma once
// One prepared SQLite statement, finalised on destruction. Every value that
// comes from outside the store is bound with bind*() to a "?" of the SQL text.
// Columns are read by index or by result-column name. Use under the store lock.
// A failure (prepare or step) is logged and counted: see StoreError.h.

#include "store/StatementCache.h"

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>
#include <QString>
#include <cstdint>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class DBStatement {
public:
    DBStatement(sqlite3* db, const QString& sql);
    ~DBStatement();
    DBStatement(const DBStatement&) = delete;
    DBStatement& operator=(const DBStatement&) = delete;

    // False when the SQL text did not compile; errorText() says why.
    bool isValid() const { return stmt_ != nullptr; }

    // Parameters count from 1, as in SQLite. A null QString binds the empty text.
    DBStatement& bindInt(int index, int value);
    DBStatement& bindInt64(int index, int64_t value);
    DBStatement& bindDouble(int index, double value);
    DBStatement& bindText(int index, const QString& value);
    DBStatement& bindNull(int index);

    // One step: true when a result row is ready.
    bool next();
    // Steps to the end; true when the statement completed (SQLITE_DONE).
    bool run();
    // Makes the statement ready to run again with new values.
    void reset();

    int columnCount() const;
    int columnInt(int col) const;
    int64_t columnInt64(int col) const;
    double columnDouble(int col) const;
    QString columnText(int col) const;   // empty for NULL
    bool columnIsNull(int col) const;
    // Index of the result column called name; -1 when there is none.
    int columnIndex(const char* name) const;
    // Reads by result-column name; 0, 0.0 or empty when there is no such column.
    int intNamed(const char* name) const;
    double doubleNamed(const char* name) const;
    QString textNamed(const char* name) const;

    // The SQLite result code of the last prepare or step, and its message.
    int resultCode() const { return rc_; }
    QString errorText() const { return error_; }

private:
    void noteError();
    void report();   // logs the failure and counts it (StoreErrorCheck)
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = 0;
    QString error_;
    QString sqlText_;
    QByteArray sqlUtf8_;   // the key the statement goes back under
    // Result-column names, read from SQLite on the first lookup by name and
    // kept with the statement across runs and users (StatementCache): a row
    // reader asks for each of its columns on every row. Read again when
    // SQLite has prepared the statement anew (a schema change), which only
    // the first step of a run may do.
    mutable std::shared_ptr<StatementColumns> columns_;
    // Readers ask for the columns mostly in their order: the search starts
    // one past the last hit. Only when no name repeats, so the answer is
    // still the first column of that name.
    mutable int lastHit_ = -1;
};
