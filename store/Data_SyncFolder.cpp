/*
 * Forwards a sync folder row to gDBAccess, where idx_ alone picks insert or update; updateToDB()
 * simply takes the insertToDB() path.
 */
#include "store/Data_SyncFolder.h"

#include "store/DBAccess.h"

bool Data_SyncFolder::insertToDB(int syncsite)
{
    if (!gDBAccess)
        return false;
    return idx_ == -1 ? gDBAccess->insertSyncFolder(*this, syncsite) : gDBAccess->updateSyncFolder(*this, syncsite);
}

bool Data_SyncFolder::updateToDB(int syncsite) { return insertToDB(syncsite); }

bool Data_SyncFolder::deleteDB(int syncsite)
{
    return gDBAccess && gDBAccess->deleteSyncFolder(*this, syncsite);
}
