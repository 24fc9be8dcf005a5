/*
 * Opens locks, write groups and worker holds on the store behind db_, handing each to the caller.
 */
#include "store/ports/StorePort.h"

#include "store/DBAccess.h"
#include "store/StoreChange.h"

std::unique_lock<StoreLock> StorePort::lock() { return std::unique_lock(db_.lock()); }

StoreChange StorePort::change(const char* savepoint) { return StoreChange(db_, savepoint); }

WorkerHolds::Hold StorePort::holdForWorker() { return db_.holdForWorker(); }
