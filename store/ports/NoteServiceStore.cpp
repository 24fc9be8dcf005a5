/*
 * Hands each call of the note-service port to the DBAccess behind db_, with the arguments in the
 * same order and the store's result returned as it came. Nothing is cached, locked or grouped
 * here, so a caller that needs several calls to hold together first takes lock() or change() from
 * StorePort. The bodies sit here because the header only forward-declares DBAccess. A const method
 * promises nothing by itself about the store: db_ is a reference, so the compiler would still let
 * a const body make a writing call.
 */
#include "store/ports/NoteServiceStore.h"

#include "store/DBAccess.h"
#include "store/StoreChange.h"

int NoteServiceStore::addTagByServer(const QString& name)
{
    return db_.addTagByServer(name);
}

QStringList NoteServiceStore::attachmentFilesOfNote(int idx, bool withMapDraw) const
{
    return db_.attachmentFilesOfNote(idx, withMapDraw);
}

// The folder pointer is passed on as it is; this layer makes no null test and keeps no copy of the
// pointer.
bool NoteServiceStore::deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote)
{
    return db_.deleteFolderByDataForSync(folder, alsoDelNote);
}

bool NoteServiceStore::deleteNoteByDataForSync(const Data_Note* note)
{
    return db_.deleteNoteByDataForSync(note);
}

// The default for fromServer is set in the port's header, so the store always gets three arguments
// from here: deleteTag("work", true) arrives as ("work", true, false).
bool NoteServiceStore::deleteTag(const QString& name, bool forceDelete, bool fromServer)
{
    return db_.deleteTag(name, forceDelete, fromServer);
}

// Takes the server's folder id as well as the local one; the variant ending in 2 passes only the
// local id and the user. They reach different store calls, so one can't stand in for the other.
std::optional<Data_SyncFolder> NoteServiceStore::getFolderFromSyncDBByLocalFolderIdx(int localFolderIdx, const QString& servfolderid, const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByLocalFolderIdx(localFolderIdx, servfolderid, user);
}

std::optional<Data_SyncFolder> NoteServiceStore::getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx, const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByLocalFolderIdx2(localFolderIdx, user);
}

std::optional<Data_SyncFolder> NoteServiceStore::getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user) const
{
    return db_.getFolderFromSyncDBByServerFolderIdx(servfolderid, user);
}

// The list holds shared pointers, so copying it copies no folder: a change made through one entry
// is seen by every other holder of that Data_Folder.
QList<NoteServiceStore::FolderRef> NoteServiceStore::getFolderList() const
{
    return db_.getFolderList();
}

QList<Data_SyncFolder> NoteServiceStore::getFolderListByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user) const
{
    return db_.getFolderListByServerFolderIdx(servfolderid, user);
}

QList<Data_SyncFolder> NoteServiceStore::getFolderListWillSyncDB(const Data_SyncUser& user) const
{
    return db_.getFolderListWillSyncDB(user);
}

NoteServiceStore::FolderRef NoteServiceStore::getFolderWithIdx(int idx) const
{
    return db_.getFolderWithIdx(idx);
}

NoteServiceStore::FolderRef NoteServiceStore::getFolderWithTitle(const QString& title) const
{
    return db_.getFolderWithTitle(title);
}

QString NoteServiceStore::getNoteAttachDraw(int idx) const
{
    return db_.getNoteAttachDraw(idx);
}

QString NoteServiceStore::getNoteAttachImage(int idx) const
{
    return db_.getNoteAttachImage(idx);
}

QString NoteServiceStore::getNoteAttachInfo(int idx) const
{
    return db_.getNoteAttachInfo(idx);
}

QString NoteServiceStore::getNoteAttachMap(int idx) const
{
    return db_.getNoteAttachMap(idx);
}

std::optional<Data_SyncNote> NoteServiceStore::getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx, const Data_SyncUser& user) const
{
    return db_.getNoteFromSyncDBByLocalNoteIdx(localNoteIdx, user);
}

std::optional<Data_SyncNote> NoteServiceStore::getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid, const Data_SyncUser& user) const
{
    return db_.getNoteFromSyncDBByServerNoteIdx(servnoteid, user);
}

QList<Data_SyncNote> NoteServiceStore::getNoteListDivideCreatedSyncDB(const Data_SyncUser& user) const
{
    return db_.getNoteListDivideCreatedSyncDB(user);
}

QList<Data_SyncNote> NoteServiceStore::getNoteListSyncDB(const Data_SyncUser& user) const
{
    return db_.getNoteListSyncDB(user);
}

QList<Data_SyncNote> NoteServiceStore::getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user) const
{
    return db_.getNoteListSyncDBByFolderIdx(localFolderIdx, user);
}

QList<Data_SyncNote> NoteServiceStore::getNoteListSyncDBByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user) const
{
    return db_.getNoteListSyncDBByServerFolderIdx(servfolderid, user);
}

QList<Data_SyncNote> NoteServiceStore::getNoteListWillSyncDB(const Data_SyncUser& user) const
{
    return db_.getNoteListWillSyncDB(user);
}

QString NoteServiceStore::getNoteTextByIdx(int idx) const
{
    return db_.getNoteTextByIdx(idx);
}

std::optional<Data_Note> NoteServiceStore::getNoteWithIdx(int idx) const
{
    return db_.getNoteWithIdx(idx);
}

// The tag lookups take the user's index as a plain int, where the folder and note lookups take a
// whole Data_SyncUser.
std::optional<Data_SyncTag> NoteServiceStore::getTagFromSyncDB(int localTagIdx, int useridx) const
{
    return db_.getTagFromSyncDB(localTagIdx, useridx);
}

std::optional<Data_SyncTag> NoteServiceStore::getTagFromSyncDBByServerTagGuid(const QString& servtagid, int useridx) const
{
    return db_.getTagFromSyncDBByServerTagGuid(servtagid, useridx);
}

// Has the same parameter types as the lookup by server tag guid, so a guid passed here by mistake
// compiles and is looked up as a name.
std::optional<Data_SyncTag> NoteServiceStore::getTagFromSyncDBByServerTagName(const QString& name, int useridx) const
{
    return db_.getTagFromSyncDBByServerTagName(name, useridx);
}

QList<Data_SyncTag> NoteServiceStore::getTagListFromWillSyncDB(int useridx) const
{
    return db_.getTagListFromWillSyncDB(useridx);
}

QStringList NoteServiceStore::getTagsFromNote(int noteIdx) const
{
    return db_.getTagsFromNote(noteIdx);
}

QList<Data_SyncUser> NoteServiceStore::getUsers() const
{
    return db_.getUsers();
}

NoteServiceStore::FolderRef NoteServiceStore::insertFolderForSync(const QString& title)
{
    return db_.insertFolderForSync(title);
}

// The store works on the caller's own note object, since the reference is not const, and the
// result comes back separately. An empty optional carries no note, so test it before reading.
std::optional<Data_Note> NoteServiceStore::insertNoteWithNoteData(Data_Note& note, const QString& text, const QString& summarySource)
{
    return db_.insertNoteWithNoteData(note, text, summarySource);
}

std::optional<Data_Note> NoteServiceStore::insertNoteWithNoteDataForSync(Data_Note& note, const QString& text, const QString& summarySource)
{
    return db_.insertNoteWithNoteDataForSync(note, text, summarySource);
}

// Both indexes are ints, the note first and then the user; the compiler does not notice if they
// are swapped.
bool NoteServiceStore::linkTagsFromServer(const QStringList& servtagids, int noteIdx, int useridx)
{
    return db_.linkTagsFromServer(servtagids, noteIdx, useridx);
}

bool NoteServiceStore::noteExists(int idx) const
{
    return db_.noteExists(idx);
}

// Has three possible answers: true, false, or an empty optional for no answer. Test has_value()
// apart from the value, because an optional holding false still counts as true in an if.
std::optional<bool> NoteServiceStore::noteExistsIfFree(int idx) const
{
    return db_.noteExistsIfFree(idx);
}

// Returning the call's result from a void method compiles only while the store's own method
// returns void too.
void NoteServiceStore::removeFilesAfterCommit(const QStringList& paths)
{
    return db_.removeFilesAfterCommit(paths);
}

// The new name comes before the old one. Renaming "work" to "job" is passed as (servtagid, "job",
// "work", useridx), and swapped names would still compile.
bool NoteServiceStore::renameTagFromServer(const QString& servtagid, const QString& newName, const QString& oldName, int useridx)
{
    return db_.renameTagFromServer(servtagid, newName, oldName, useridx);
}

void NoteServiceStore::resetTagDic()
{
    return db_.resetTagDic();
}

void NoteServiceStore::setSyncSite(int site)
{
    return db_.setSyncSite(site);
}

// A separate store call from the ForSync variant below, though both take the same folder
// reference; keep each wired to its namesake.
bool NoteServiceStore::updateFolderWithFolderData(Data_Folder& folder)
{
    return db_.updateFolderWithFolderData(folder);
}

bool NoteServiceStore::updateFolderWithFolderDataForSync(Data_Folder& folder)
{
    return db_.updateFolderWithFolderDataForSync(folder);
}

bool NoteServiceStore::updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync)
{
    return db_.updateNoteAttachInfo(attachinfo, idx, fromsync);
}

// Draw and image names travel through methods with identical signatures, so only the method name
// decides which attachment column is meant.
bool NoteServiceStore::updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithDrawArray(names, idx, fromsync);
}

bool NoteServiceStore::updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithImageArray(names, idx, fromsync);
}

bool NoteServiceStore::updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithMapInfo(mapInfo, idx, fromsync);
}

bool NoteServiceStore::updateNoteWithNoteData(Data_Note& note, bool fromsync)
{
    return db_.updateNoteWithNoteData(note, fromsync);
}

bool NoteServiceStore::updateNoteWithNoteDataAndText(Data_Note& note, const QString& text, const QString& summarySource, bool fromsync)
{
    return db_.updateNoteWithNoteDataAndText(note, text, summarySource, fromsync);
}

// Neighbouring parameters share types here: two order ints, two dates, two bools. A swapped pair
// would compile and quietly ask for another list, so keep the store's order when changing this
// call.
QList<Data_Note> NoteServiceStore::getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2, NoteDate beginDate, NoteDate endDate, bool showProtectedNoteForAllNote, bool showNotSyncNote) const
{
    return db_.getNoteListByFolderIdxFull(folderIdx, orderType, orderType2, beginDate, endDate, showProtectedNoteForAllNote, showNotSyncNote);
}
