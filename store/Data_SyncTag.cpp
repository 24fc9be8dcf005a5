/*
 * Passes a sync tag row to gDBAccess together with syncsite; idx_ decides between insert and
 * update, whichever save method was called.
 */
#include "store/Data_SyncTag.h"

#include "store/DBAccess.h"

bool Data_SyncTag::insertToDB(int syncsite)
{
    if (!gDBAccess)
        return false;
    return idx_ == -1 ? gDBAccess->insertSyncTag(*this, syncsite) : gDBAccess->updateSyncTag(*this, syncsite);
}

bool Data_SyncTag::updateToDB(int syncsite) { return insertToDB(syncsite); }

bool Data_SyncTag::deleteDB(int syncsite)
{
    return gDBAccess && gDBAccess->deleteSyncTag(*this, syncsite);
}
