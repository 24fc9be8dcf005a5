/*
 * Keeps the sync rows of all accounts in step when a note or folder is deleted for one account or
 * a folder arrives from it. The row functions walk store.getUsers() and treat the given account,
 * matched by useridx, apart from the others. deleteLocalNote() and deleteLocalFolder() remove the
 * item itself first and then call the row functions inside a store change of their own.
 * createSyncFolderRows() reports a failure after trying all accounts.
 */
#include "drive/units/SyncRowBookkeeping.h"

#include "store/SyncBits.h"

namespace SyncRowBookkeeping {

bool deleteSyncNoteDB(DriveStore& store, const Data_SyncNote& row, const Data_SyncUser& account)
{
    auto change = store.change("drive_forget_note_rows");
    if (!change.started())
        return false;
    for (const Data_SyncUser& user : store.getUsers()) {
        if (user.useridx() == account.useridx()) {
            // A copy, because row is const and still gives the local id for the accounts that come
            // after this one.
            Data_SyncNote own = row;
            if (!own.deleteDB(account.syncsite()))
                return false;
            continue;
        }
        std::optional<Data_SyncNote> other = store.getNoteFromSyncDBByLocalNoteIdx(row.localnoteid(), user);
        // An account without a row for this note has nothing to forget; that is no failure.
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

bool deleteSyncFolderDB(DriveStore& store, const Data_SyncFolder& row, const Data_SyncUser& account)
{
    auto change = store.change("drive_forget_folder_rows");
    if (!change.started())
        return false;
    for (const Data_SyncUser& user : store.getUsers()) {
        if (user.useridx() == account.useridx()) {
            Data_SyncFolder own = row;
            if (!own.deleteDB(account.syncsite()))
                return false;
            continue;
        }
        std::optional<Data_SyncFolder> other =
            store.getFolderFromSyncDBByLocalFolderIdx2(row.localfolderid(), user);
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

bool deleteLocalNote(DriveStore& store, const Data_SyncNote& row, const Data_Note& note, const Data_SyncUser& account)
{
    auto change = store.change("drive_delete_note");
    if (!change.started())
        return false;
    // The note goes first; when that fails, no sync row is touched. The change opened in
    // deleteSyncNoteDB() lies within this one, so the commit below has to be reached as well.
    if (!store.deleteNoteByDataForSync(&note) || !deleteSyncNoteDB(store, row, account))
        return false;
    return change.commit();
}

bool deleteLocalFolder(DriveStore& store, const Data_SyncFolder& row, Data_Folder& folder, bool alsoDelNote,
                       const Data_SyncUser& account)
{
    auto change = store.change("drive_delete_folder");
    if (!change.started())
        return false;
    if (!store.deleteFolderByDataForSync(&folder, alsoDelNote))
        return false;
    if (alsoDelNote) {
        // The rows are found by the Drive folder id in row, so the lookup does not depend on the
        // local folder, which is already deleted.
        for (const Data_SyncNote& note : store.getNoteListSyncDBByServerFolderIdx(row.servfolderid(), account))
            if (!deleteSyncNoteDB(store, note, account))
                return false;
    }
    if (!deleteSyncFolderDB(store, row, account))
        return false;
    return change.commit();
}

bool createSyncFolderRows(DriveStore& store, const Data_Folder& folder, const Data_SyncUser& account,
                          const QString& driveFolderId, double driveModified)
{
    bool ok = true;
    for (const Data_SyncUser& user : store.getUsers()) {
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
        // The insert stands left of && so that it still runs for the remaining accounts once ok is
        // false.
        ok = row.insertToDB(user.syncsite()) && ok;
    }
    return ok;
}

} // namespace SyncRowBookkeeping
