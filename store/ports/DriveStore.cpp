/*
 * Gives the Drive sync its way into the store, over two kinds of data: the folders and notes
 * themselves, and the sync rows that pair their local ids with server ids. Each method but lock()
 * is a plain hand-over to the store, so checks, transactions and failures are those of the store.
 * The sync-row methods take the account as well, because the rows of different accounts lie side
 * by side. A caller that needs several calls to hold together takes lock() around them.
 */
#include "store/ports/DriveStore.h"

#include "store/DBAccess.h"

// The lock comes back not yet taken: owns_lock() is false until the caller locks it, which lets
// the caller choose between waiting and trying. Without std::defer_lock in the constructor call
// this method itself would block. The returned object unlocks on destruction only if it was
// locked.
std::unique_lock<StoreLock> DriveStore::lock(std::defer_lock_t)
{
    return std::unique_lock<StoreLock>(db_.lock(), std::defer_lock);
}

// The site is handed to the store, not kept in this port, so it is not private to one copy of the
// port.
void DriveStore::setSyncSite(int site)
{
    db_.setSyncSite(site);
}

NoteWriteStamps::Stamp DriveStore::noteWriteStamp(int idx) const
{
    return db_.noteWriteStamp(idx);
}

quint64 DriveStore::splitRowWrites() const
{
    return db_.splitRowWrites();
}

QList<Data_SyncUser> DriveStore::getUsers() const
{
    return db_.getUsers();
}

// The same operation as SyncDatabase::syncAllResetData(), without its test for a missing store,
// since a port is made over an existing one. On false the account must not be treated as reset.
bool DriveStore::syncAllResetData(const Data_SyncUser& user)
{
    return db_.syncAllResetData(user);
}

DBAccess::FolderRef DriveStore::getFolderWithIdx(int idx) const
{
    return db_.getFolderWithIdx(idx);
}

DBAccess::FolderRef DriveStore::getFolderWithTitle(const QString& title) const
{
    return db_.getFolderWithTitle(title);
}

DBAccess::FolderRef DriveStore::insertFolderForSync(const QString& title)
{
    return db_.insertFolderForSync(title);
}

// The folder is passed by non-const reference, so the store may write to the caller's object.
bool DriveStore::updateFolderWithFolderDataForSync(Data_Folder& folder)
{
    return db_.updateFolderWithFolderDataForSync(folder);
}

// The pointer is handed on as it comes; no null check happens here.
bool DriveStore::deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote)
{
    return db_.deleteFolderByDataForSync(folder, alsoDelNote);
}

std::optional<Data_Note> DriveStore::getNoteWithIdx(int idx) const
{
    return db_.getNoteWithIdx(idx);
}

QList<Data_Note> DriveStore::getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2,
                                                        NoteDate beginDate, NoteDate endDate,
                                                        bool showProtectedNoteForAllNote, bool showNotSyncNote) const
{
    return db_.getNoteListByFolderIdxFull(folderIdx, orderType, orderType2, beginDate, endDate,
                                          showProtectedNoteForAllNote, showNotSyncNote);
}

DBAccess::NoteBodyColumns DriveStore::getNoteBodyColumns(int idx) const
{
    return db_.getNoteBodyColumns(idx);
}

std::optional<Data_Note> DriveStore::insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                            const QString& summarySource)
{
    return db_.insertNoteWithNoteData(note, text, summarySource);
}

// Takes the same arguments as insertNoteWithNoteData(), so the compiler does not notice when one
// is called for the other; the choice is the caller's for each note.
std::optional<Data_Note> DriveStore::insertNoteWithNoteDataForSync(Data_Note& note, const QString& text,
                                                                   const QString& summarySource)
{
    return db_.insertNoteWithNoteDataForSync(note, text, summarySource);
}

// text and summarySource are both strings, so swapping them would still compile.
bool DriveStore::updateNoteWithNoteDataAndText(Data_Note& note, const QString& text, const QString& summarySource,
                                               bool fromsync)
{
    return db_.updateNoteWithNoteDataAndText(note, text, summarySource, fromsync);
}

// Carries no text argument: a new body has to go through updateNoteWithNoteDataAndText().
bool DriveStore::updateNoteWithNoteData(Data_Note& note, bool fromsync)
{
    return db_.updateNoteWithNoteData(note, fromsync);
}

bool DriveStore::deleteNoteByDataForSync(const Data_Note* note)
{
    return db_.deleteNoteByDataForSync(note);
}

bool DriveStore::deleteEmbeddedImageInNote(int idx, bool deleteMapDraw)
{
    return db_.deleteEmbeddedImageInNote(idx, deleteMapDraw);
}

bool DriveStore::updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync)
{
    return db_.updateNoteAttachInfo(attachinfo, idx, fromsync);
}

bool DriveStore::updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithImageArray(names, idx, fromsync);
}

bool DriveStore::updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithDrawArray(names, idx, fromsync);
}

bool DriveStore::updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithMapInfo(mapInfo, idx, fromsync);
}

QList<Data_SyncFolder> DriveStore::getFolderListWillSyncDB(const Data_SyncUser& user) const
{
    return db_.getFolderListWillSyncDB(user);
}

// Returns a list where getFolderFromSyncDBByServerFolderIdx() returns at most one row for the same
// arguments, so only this one can show that several rows share a server id.
QList<Data_SyncFolder> DriveStore::getFolderListByServerFolderIdx(const QString& servfolderid,
                                                                  const Data_SyncUser& user) const
{
    return db_.getFolderListByServerFolderIdx(servfolderid, user);
}

std::optional<Data_SyncFolder> DriveStore::getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                                const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByServerFolderIdx(servfolderid, user);
}

// Server ids are text and local ids are numbers, so the two kinds of lookup cannot be mixed up.
// This one and the WithoutDeleted variant do share their arguments and result type, and only the
// name tells them apart.
std::optional<Data_SyncFolder> DriveStore::getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                                const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByLocalFolderIdx2(localFolderIdx, user);
}

std::optional<Data_SyncFolder>
DriveStore::getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx, const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(localFolderIdx, user);
}

QList<Data_SyncNote> DriveStore::getNoteListSyncDB(const Data_SyncUser& user) const
{
    return db_.getNoteListSyncDB(user);
}

QList<Data_SyncNote> DriveStore::getNoteListWillSyncDB(const Data_SyncUser& user) const
{
    return db_.getNoteListWillSyncDB(user);
}

QList<Data_SyncNote> DriveStore::getNoteListDivideCreatedSyncDB(const Data_SyncUser& user) const
{
    return db_.getNoteListDivideCreatedSyncDB(user);
}

QList<Data_SyncNote> DriveStore::getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user) const
{
    return db_.getNoteListSyncDBByFolderIdx(localFolderIdx, user);
}

// Looks by the server's id of the parent folder, where getNoteListSyncDBByFolderIdx() looks by the
// local one; a note row stores both.
QList<Data_SyncNote> DriveStore::getNoteListSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                    const Data_SyncUser& user) const
{
    return db_.getNoteListSyncDBByServerFolderIdx(servfolderid, user);
}

std::optional<Data_SyncNote> DriveStore::getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid,
                                                                          const Data_SyncUser& user) const
{
    return db_.getNoteFromSyncDBByServerNoteIdx(servnoteid, user);
}

// A local note id alone does not name one row, since each row also carries its account; the user
// settles which one is meant.
std::optional<Data_SyncNote> DriveStore::getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx,
                                                                         const Data_SyncUser& user) const
{
    return db_.getNoteFromSyncDBByLocalNoteIdx(localNoteIdx, user);
}

// Note rows store their folder's server id beside its local id, so a folder that gets another
// server id needs its note rows brought along. Otherwise a lookup by the new server id would miss
// them.
bool DriveStore::updateAllSyncNoteWithLocalFolderId(int localFolderIdx, const QString& serverFid,
                                                    const Data_SyncUser& user)
{
    return db_.updateAllSyncNoteWithLocalFolderId(localFolderIdx, serverFid, user);
}
