#pragma once
// What every port has: the store's lock and one all-or-nothing group of
// writes. A port is a handle over the store: copies reach the same store, so
// a part that may outlive its maker keeps a copy of its own.

#include "store/StoreLock.h"
#include "store/WorkerHolds.h"

#include <mutex>

class DBAccess;
class StoreChange;

class StorePort {
public:
    // The store's lock, held until the returned lock is released.
    std::unique_lock<StoreLock> lock();
    // One all-or-nothing group (StoreChange's contract: its own transaction,
    // or a savepoint inside the caller's). savepoint: a fixed SQL identifier.
    StoreChange change(const char* savepoint);
    // Taken on the store's thread before work on another: the store waits for
    // it before it goes.
    WorkerHolds::Hold holdForWorker();

protected:
    explicit StorePort(DBAccess& db) : db_(db) {}

    DBAccess& db_;
};
