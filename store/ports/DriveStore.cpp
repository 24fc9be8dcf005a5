#include "store/ports/DriveStore.h"

#include "store/DBAccess.h"

StoreChange DriveStore::change(const char* savepoint)
{
    return StoreChange(store_, savepoint);
}

std::unique_lock<std::recursive_mutex> DriveStore::lock()
{
    return std::unique_lock<std::recursive_mutex>(store_.lock());
}

std::unique_lock<std::recursive_mutex> DriveStore::lock(std::defer_lock_t)
{
    return std::unique_lock<std::recursive_mutex>(store_.lock(), std::defer_lock);
}

WorkerHolds::Hold DriveStore::holdForWorker()
{
    return store_.holdForWorker();
}

void DriveStore::setSyncSite(int site)
{
    store_.setSyncSite(site);
}

NoteWriteStamps::Stamp DriveStore::noteWriteStamp(int idx) const
{
    return store_.noteWriteStamp(idx);
}

quint64 DriveStore::splitRowWrites() const
{
    return store_.splitRowWrites();
}

QList<Data_SyncUser> DriveStore::getUsers() const
{
    return store_.getUsers();
}

bool DriveStore::syncAllResetData(const Data_SyncUser& user)
{
    return store_.syncAllResetData(user);
}

DBAccess::FolderRef DriveStore::getFolderWithIdx(int idx) const
{
    return store_.getFolderWithIdx(idx);
}

DBAccess::FolderRef DriveStore::getFolderWithTitle(const QString& title) const
{
    return store_.getFolderWithTitle(title);
}

DBAccess::FolderRef DriveStore::insertFolderForSync(const QString& title)
{
    return store_.insertFolderForSync(title);
}

bool DriveStore::updateFolderWithFolderDataForSync(Data_Folder& folder)
{
    return store_.updateFolderWithFolderDataForSync(folder);
}

bool DriveStore::deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote)
{
    return store_.deleteFolderByDataForSync(folder, alsoDelNote);
}

std::optional<Data_Note> DriveStore::getNoteWithIdx(int idx) const
{
    return store_.getNoteWithIdx(idx);
}

DBAccess::NoteBodyColumns DriveStore::getNoteBodyColumns(int idx) const
{
    return store_.getNoteBodyColumns(idx);
}

std::optional<Data_Note> DriveStore::insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                            const QString& summarySource)
{
    return store_.insertNoteWithNoteData(note, text, summarySource);
}

std::optional<Data_Note> DriveStore::insertNoteWithNoteDataForSync(Data_Note& note, const QString& text,
                                                                   const QString& summarySource)
{
    return store_.insertNoteWithNoteDataForSync(note, text, summarySource);
}

bool DriveStore::updateNoteWithNoteDataAndText(Data_Note& note, const QString& text, const QString& summarySource,
                                               bool fromsync)
{
    return store_.updateNoteWithNoteDataAndText(note, text, summarySource, fromsync);
}

bool DriveStore::updateNoteWithNoteData(Data_Note& note, bool fromsync)
{
    return store_.updateNoteWithNoteData(note, fromsync);
}

bool DriveStore::deleteNoteByDataForSync(const Data_Note* note)
{
    return store_.deleteNoteByDataForSync(note);
}

bool DriveStore::deleteEmbeddedImageInNote(int idx, bool deleteMapDraw)
{
    return store_.deleteEmbeddedImageInNote(idx, deleteMapDraw);
}

bool DriveStore::updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync)
{
    return store_.updateNoteAttachInfo(attachinfo, idx, fromsync);
}

bool DriveStore::updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync)
{
    return store_.updateNoteAttachWithImageArray(names, idx, fromsync);
}

bool DriveStore::updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync)
{
    return store_.updateNoteAttachWithDrawArray(names, idx, fromsync);
}

bool DriveStore::updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync)
{
    return store_.updateNoteAttachWithMapInfo(mapInfo, idx, fromsync);
}

QList<Data_SyncFolder> DriveStore::getFolderListWillSyncDB(const Data_SyncUser& user) const
{
    return store_.getFolderListWillSyncDB(user);
}

QList<Data_SyncFolder> DriveStore::getFolderListByServerFolderIdx(const QString& servfolderid,
                                                                  const Data_SyncUser& user) const
{
    return store_.getFolderListByServerFolderIdx(servfolderid, user);
}

std::optional<Data_SyncFolder> DriveStore::getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                                const Data_SyncUser& user) const
{
    return store_.getFolderFromSyncDBByServerFolderIdx(servfolderid, user);
}

std::optional<Data_SyncFolder> DriveStore::getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                                const Data_SyncUser& user) const
{
    return store_.getFolderFromSyncDBByLocalFolderIdx2(localFolderIdx, user);
}

std::optional<Data_SyncFolder>
DriveStore::getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx, const Data_SyncUser& user) const
{
    return store_.getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(localFolderIdx, user);
}

QList<Data_SyncNote> DriveStore::getNoteListSyncDB(const Data_SyncUser& user) const
{
    return store_.getNoteListSyncDB(user);
}

QList<Data_SyncNote> DriveStore::getNoteListWillSyncDB(const Data_SyncUser& user) const
{
    return store_.getNoteListWillSyncDB(user);
}

QList<Data_SyncNote> DriveStore::getNoteListDivideCreatedSyncDB(const Data_SyncUser& user) const
{
    return store_.getNoteListDivideCreatedSyncDB(user);
}

QList<Data_SyncNote> DriveStore::getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user) const
{
    return store_.getNoteListSyncDBByFolderIdx(localFolderIdx, user);
}

QList<Data_SyncNote> DriveStore::getNoteListSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                    const Data_SyncUser& user) const
{
    return store_.getNoteListSyncDBByServerFolderIdx(servfolderid, user);
}

std::optional<Data_SyncNote> DriveStore::getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid,
                                                                          const Data_SyncUser& user) const
{
    return store_.getNoteFromSyncDBByServerNoteIdx(servnoteid, user);
}

std::optional<Data_SyncNote> DriveStore::getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx,
                                                                         const Data_SyncUser& user) const
{
    return store_.getNoteFromSyncDBByLocalNoteIdx(localNoteIdx, user);
}

bool DriveStore::updateAllSyncNoteWithLocalFolderId(int localFolderIdx, const QString& serverFid,
                                                    const Data_SyncUser& user)
{
    return store_.updateAllSyncNoteWithLocalFolderId(localFolderIdx, serverFid, user);
}
