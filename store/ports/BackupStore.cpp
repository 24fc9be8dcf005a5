/*
 * Passes the backup's calls on to the store the port was made with. Apart from betweenPieces() and
 * snapshot(), each method hands over its arguments as they came and adds no check, lock or cache
 * of its own, so results and failures are the store's. Long writes call betweenPieces() between
 * their groups of changes, and long reads work on a snapshot().
 */
#include "store/ports/BackupStore.h"

#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/StoreSnapshot.h"

namespace {
// A quarter of the size at which a commit folds the log itself.
constexpr int kFoldAfterPages = 1000;
} // namespace

void BackupStore::betweenPieces()
{
    // Waiting threads go first, as the fold after it does not need the lock. The page limit has to
    // stay below the one at which commits fold (4000, if 1000 is a quarter), or commits would get
    // there first and fold under the lock.
    db_.lock().letQueuedIn();
    // Not done: the commit that finds the log long does it as before.
    (void)db_.foldLog(kFoldAfterPages);
}

// Each call makes a separate snapshot owned by the caller. Two of them can differ when a write
// falls between, so one long read should keep to one.
std::unique_ptr<StoreSnapshot> BackupStore::snapshot() const { return std::make_unique<StoreSnapshot>(db_); }

QList<Data_Folder> BackupStore::getFolderListForSync() const
{ return db_.getFolderListForSync(); }

// A shared pointer, unlike the values of getFolderListForSync(): a change made through it is seen
// by every holder of the same object.
BackupStore::FolderRef BackupStore::getFolderWithIdx(int idx) const
{ return db_.getFolderWithIdx(idx); }

QList<BackupStore::FolderRef> BackupStore::getFoldersWithTitle(const QString& title) const
{
    return db_.getFoldersWithTitle(title);
}

// Many neighbouring arguments are plain ints, and a bool converts to int silently, so a swapped
// pair would still compile. Keep the order equal in all places.
int BackupStore::insertFolderWithTitle(const QString& title, const QString& defaultcalendar,
                                       const QString& defaultreminderlist, int icon, int theme, bool lock,
                                       int fontIdx, int fontSize, int bgIdx, int listViewMode, int listOrder,
                                       int listOrder2, bool sync, int type, int themetype, int filter)
{
    return db_.insertFolderWithTitle(title, defaultcalendar, defaultreminderlist, icon, theme, lock, fontIdx,
                                     fontSize, bgIdx, listViewMode, listOrder, listOrder2, sync, type, themetype,
                                     filter);
}

QList<Data_Note> BackupStore::getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2,
                                                         NoteDate beginDate, NoteDate endDate,
                                                         bool showProtectedNoteForAllNote, bool showNotSyncNote) const
{
    return db_.getNoteListByFolderIdxFull(folderIdx, orderType, orderType2, beginDate, endDate,
                                          showProtectedNoteForAllNote, showNotSyncNote);
}

std::optional<Data_Note> BackupStore::getNoteWithIdx(int idx) const
{ return db_.getNoteWithIdx(idx); }

QString BackupStore::getNoteTextByIdx(int idx) const
{ return db_.getNoteTextByIdx(idx); }

// Not const, unlike the other lookups here, so a const port cannot call it.
int BackupStore::findNoteWithTitle(const QString& title, const QString& text)
{
    return db_.findNoteWithTitle(title, text);
}

// The note goes in by non-const reference, so the store is free to write to the caller's object.
std::optional<Data_Note> BackupStore::insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                             const QString& summarySource)
{
    return db_.insertNoteWithNoteData(note, text, summarySource);
}

QString BackupStore::getNoteAttachInfo(int idx) const
{ return db_.getNoteAttachInfo(idx); }

QString BackupStore::getNoteAttachImage(int idx) const
{ return db_.getNoteAttachImage(idx); }

QString BackupStore::getNoteAttachDraw(int idx) const
{ return db_.getNoteAttachDraw(idx); }

QString BackupStore::getNoteAttachMap(int idx) const
{ return db_.getNoteAttachMap(idx); }

bool BackupStore::updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync)
{
    return db_.updateNoteAttachInfo(attachinfo, idx, fromsync);
}

bool BackupStore::updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithImageArray(names, idx, fromsync);
}

bool BackupStore::updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithDrawArray(names, idx, fromsync);
}

bool BackupStore::updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync)
{
    return db_.updateNoteAttachWithMapInfo(mapInfo, idx, fromsync);
}

// Returns nothing, so a caller does not learn here whether the files went.
void BackupStore::removeFilesAfterCommit(const QStringList& paths) { db_.removeFilesAfterCommit(paths); }

QString BackupStore::getTagInfoStrFromTagsStr(const QString& names) const
{
    return db_.getTagInfoStrFromTagsStr(names);
}

QString BackupStore::getTagsStrFromTagInfoStr(const QString& tags) const
{ return db_.getTagsStrFromTagInfoStr(tags); }
