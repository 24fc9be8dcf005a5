#pragma once
// One all-or-nothing group of store operations for code outside the store
// (the repeat roll-forward, bulk edits): the store lock is held from
// construction to commit or rollback, so no other thread's statements slip
// into the group, and the group is a transaction of its own (a savepoint
// when the caller already has one open). Destroyed without commit(), it rolls
// back.
//
//     StoreChange change(*gDBAccess, "my_change");
//     if (!change.started()) return false;
//     ... store operations; on any failure: return (rolls back) ...
//     return change.commit();

#include "store/DBAccess.h"
#include "store/FolderAtomic.h"

#include <mutex>

class StoreChange {
public:
    // savepoint: a plain SQL identifier, fixed text (never outside input).
    StoreChange(DBAccess& store, const char* savepoint) : lock_(store.lock()), atomic_(store, savepoint) {}
    StoreChange(const StoreChange&) = delete;
    StoreChange& operator=(const StoreChange&) = delete;

    // False when no transaction could be opened (nothing may be written then).
    bool started() const { return atomic_.started(); }
    // True when the changes are kept (committed, or released into the
    // caller's transaction); false when the commit failed (then everything
    // was rolled back).
    [[nodiscard]] bool commit() { return atomic_.commit(); }
    void rollback() { atomic_.rollback(); }

private:
    std::unique_lock<std::recursive_mutex> lock_;   // declared first: released last
    FolderAtomic atomic_;
};
