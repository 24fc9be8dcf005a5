#include "drive/units/SyncRowBookkeeping.h"

#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"

namespace SyncRowBookkeeping {

bool deleteSyncNoteDB(const Data_SyncNote& row, const Data_SyncUser& account)
{
    if (!gDBAccess)
        return false;
    StoreChange change(*gDBAccess, "drive_forget_note_rows");
    if (!change.started())
        return false;
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (user.useridx() == account.useridx()) {
            Data_SyncNote own = row;
            if (!own.deleteDB(account.syncsite()))
                return false;
            continue;
        }
        std::optional<Data_SyncNote> other = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(row.localnoteid(), user);
        if (!other)
            continue;
        if (other->servnoteid().isEmpty()) {
            if (!other->deleteDB(user.syncsite()))
                return false;
        } else {
            other->setBeLUpdated(SyncBits::Deleted);
            if (!other->updateToDB(user.syncsite()))
                return false;
        }
    }
    return change.commit();
}

bool deleteSyncFolderDB(const Data_SyncFolder& row, const Data_SyncUser& account)
{
    if (!gDBAccess)
        return false;
    StoreChange change(*gDBAccess, "drive_forget_folder_rows");
    if (!change.started())
        return false;
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (user.useridx() == account.useridx()) {
            Data_SyncFolder own = row;
            if (!own.deleteDB(account.syncsite()))
                return false;
            continue;
        }
        std::optional<Data_SyncFolder> other =
            gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(row.localfolderid(), user);
        if (!other)
            continue;
        if (other->servfolderid().isEmpty()) {
            if (!other->deleteDB(user.syncsite()))
                return false;
        } else {
            other->setBeLUpdated(SyncBits::Deleted);
            if (!other->updateToDB(user.syncsite()))
                return false;
        }
    }
    return change.commit();
}

bool deleteLocalNote(const Data_SyncNote& row, const Data_Note& note, const Data_SyncUser& account)
{
    if (!gDBAccess)
        return false;
    StoreChange change(*gDBAccess, "drive_delete_note");
    if (!change.started())
        return false;
    if (!gDBAccess->deleteNoteByDataForSync(&note) || !deleteSyncNoteDB(row, account))
        return false;
    return change.commit();
}

bool deleteLocalFolder(const Data_SyncFolder& row, Data_Folder& folder, bool alsoDelNote, const Data_SyncUser& account)
{
    if (!gDBAccess)
        return false;
    StoreChange change(*gDBAccess, "drive_delete_folder");
    if (!change.started())
        return false;
    if (!gDBAccess->deleteFolderByDataForSync(&folder, alsoDelNote))
        return false;
    if (alsoDelNote) {
        for (const Data_SyncNote& note : gDBAccess->getNoteListSyncDBByServerFolderIdx(row.servfolderid(), account))
            if (!deleteSyncNoteDB(note, account))
                return false;
    }
    if (!deleteSyncFolderDB(row, account))
        return false;
    return change.commit();
}

bool createSyncFolderRows(const Data_Folder& folder, const Data_SyncUser& account, const QString& driveFolderId,
                          double driveModified)
{
    if (!gDBAccess)
        return false;
    bool ok = true;
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        Data_SyncFolder row;
        if (user.useridx() == account.useridx()) {
            row.setServfolderid(driveFolderId);
            row.setBeSUpdated(0);
            row.setBeLUpdated(0);
        } else {
            row.setBeLUpdated(SyncBits::Created);
        }
        row.setServupdate(driveModified);
        row.setLocalfolderid(folder.idx());
        row.setLocalupdate(folder.regdate().value_or(0));
        row.setUseridx(user.useridx());
        ok = row.insertToDB(user.syncsite()) && ok;
    }
    return ok;
}

} // namespace SyncRowBookkeeping
