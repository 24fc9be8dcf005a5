/*
 * Leaves marks in each account's sync folder rows after a local folder is created or changed. Both
 * functions walk store.getUsers() and write through the store with the account's syncsite. The
 * first failed write ends the walk with false; rows already written for earlier accounts are not
 * undone here.
 */
#include "store/FolderSyncMarks.h"

#include "store/DBAccess.h"
#include "store/SyncBits.h"

namespace FolderSyncMarks {

bool folderCreated(DBAccess& store, int folderIdx, const QString& title, double when, bool sync)
{
    for (const Data_SyncUser& user : store.getUsers()) {
        Data_SyncFolder row;
        row.setTitle(title);
        row.setLocalfolderid(folderIdx);
        row.setLocalupdate(when);
        row.addBeLUpdated(SyncBits::Created);
        row.setBeSUpdated(0);
        row.setDosync(sync);
        row.setUseridx(user.useridx());
        if (!store.insertSyncFolder(row, user.syncsite()))
            return false;
    }
    return true;
}

bool folderChanged(DBAccess& store, int folderIdx, bool sync)
{
    for (const Data_SyncUser& user : store.getUsers()) {
        std::optional<Data_SyncFolder> row = store.getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(folderIdx, user);
        if (!row)
            continue;
        // Switched back on: the next run compares the whole folder.
        row->addBeLUpdated(sync && !row->dosync() ? SyncBits::CompareFolder : SyncBits::Changed);
        // Must follow the choice of mark, which compares the new value with the stored one: set
        // earlier, a switch from off to on would get Changed instead of CompareFolder.
        row->setDosync(sync);
        if (!store.updateSyncFolder(*row, user.syncsite()))
            return false;
    }
    return true;
}

} // namespace FolderSyncMarks
