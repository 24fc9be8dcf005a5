/*
 * Gives the sync base its narrow view of the store by sending each call unchanged to the
 * same-named DBAccess method. A port built from another StorePort copies that port's db_
 * reference, so both read and write one store. No call takes the lock or opens a change here; that
 * is left to the caller through StorePort.
 */
#include "store/ports/SyncStore.h"

#include "store/DBAccess.h"

QList<SyncStore::FolderRef> SyncStore::getFolderList() const { return db_.getFolderList(); }

SyncStore::FolderRef SyncStore::getFolderWithIdx(int idx) const { return db_.getFolderWithIdx(idx); }

// Returns Data_Folder values, not the shared pointers of getFolderList(), so the elements are not
// the cache's folder objects.
QList<Data_Folder> SyncStore::getFolderListForSync() const { return db_.getFolderListForSync(); }

bool SyncStore::updateFolderWithFolderData(Data_Folder& folder) { return db_.updateFolderWithFolderData(folder); }

bool SyncStore::updateFolderWithFolderDataForSync(Data_Folder& folder)
{
    return db_.updateFolderWithFolderDataForSync(folder);
}

std::optional<Data_Note> SyncStore::getNoteWithIdx(int idx) const { return db_.getNoteWithIdx(idx); }

std::optional<Data_SyncFolder> SyncStore::getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                               const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByServerFolderIdx(servfolderid, user);
}

std::optional<Data_SyncFolder> SyncStore::getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                               const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByLocalFolderIdx2(localFolderIdx, user);
}

// Shares its signature with the Idx2 and NotDeleted lookups, but each goes to its own store call;
// a mix-up would compile.
std::optional<Data_SyncFolder>
SyncStore::getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx, const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(localFolderIdx, user);
}

std::optional<Data_SyncFolder>
SyncStore::getNotDeletedFolderFromSyncDBByLocalFolderIdx(int localFolderIdx, const Data_SyncUser& user) const
{
    return db_.getNotDeletedFolderFromSyncDBByLocalFolderIdx(localFolderIdx, user);
}

std::optional<Data_SyncNote> SyncStore::getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(int localNoteIdx,
                                                                                      const Data_SyncUser& user) const
{
    return db_.getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(localNoteIdx, user);
}

// The three counts are separate store calls; any total is the caller's to add up.
int SyncStore::getFolderSyncCount(const Data_SyncUser& user) const { return db_.getFolderSyncCount(user); }

int SyncStore::getNoteSyncCount(const Data_SyncUser& user) const { return db_.getNoteSyncCount(user); }

int SyncStore::getTagSyncCount(const Data_SyncUser& user) const { return db_.getTagSyncCount(user); }
