/*
 * Saves a sync account through one shared helper, so both methods act alike and give false without
 * gDBAccess.
 */
#include "store/Data_SyncUser.h"

#include "store/DBAccess.h"

namespace {
bool save(Data_SyncUser& user)
{
    if (!gDBAccess)
        return false;
    return user.idx() == -1 ? gDBAccess->insertSyncUser(user) : gDBAccess->updateSyncUser(user);
}
}

bool Data_SyncUser::insertToDB() { return save(*this); }
bool Data_SyncUser::updateToDB() { return save(*this); }
