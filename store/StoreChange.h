#pragma once
// The store's one way to make a group of operations all-or-nothing (inside
// the store too; StoreWriter::inTransaction is the same in function form).
//
// Contract: outside a transaction the group is a store transaction of its
// own; inside the caller's it is a savepoint, so a failure undoes only this
// group and leaves the caller's transaction open. The store lock is held
// from construction to destruction, so no other thread's statements slip
// into the group. Destroyed without commit(), it rolls back. When SQLite
// rolls the whole transaction back itself after a failed statement (a full
// disk, an I/O error, no memory), the group's later writes are refused
// rather than run on their own, and commit() answers false.
//
//     StoreChange change(*gDBAccess, "my_change");
//     if (!change.started()) return false;
//     ... store operations; on any failure: return (rolls back) ...
//     return change.commit();

#include "store/DBAccess.h"

#include <QString>

#include <mutex>

class StoreChange {
public:
    // savepoint: a plain SQL identifier, fixed text (never outside input).
    StoreChange(DBAccess& store, const char* savepoint);
    ~StoreChange();
    StoreChange(const StoreChange&) = delete;
    StoreChange& operator=(const StoreChange&) = delete;

    // False when no transaction could be opened (nothing may be written then).
    bool started() const { return open_; }
    // True when the changes are kept (committed, or released into the
    // caller's transaction); false when the commit failed (then everything
    // was rolled back).
    [[nodiscard]] bool commit();
    void rollback();

private:
    std::unique_lock<StoreLock> lock_;   // declared first: released last
    DBAccess& store_;
    QString savepoint_;
    bool nested_ = false;
    bool open_ = false;
};
