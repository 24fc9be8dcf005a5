/*
 * Writes or deletes a sync note row through gDBAccess; both save methods share one path, so a row
 * with idx_ -1 is inserted by either.
 */
#include "store/Data_SyncNote.h"

#include "store/DBAccess.h"

bool Data_SyncNote::insertToDB(int syncsite)
{
    if (!gDBAccess)
        return false;
    return idx_ == -1 ? gDBAccess->insertSyncNote(*this, syncsite) : gDBAccess->updateSyncNote(*this, syncsite);
}

bool Data_SyncNote::updateToDB(int syncsite) { return insertToDB(syncsite); }

bool Data_SyncNote::deleteDB(int syncsite)
{
    return gDBAccess && gDBAccess->deleteSyncNote(*this, syncsite);
}
