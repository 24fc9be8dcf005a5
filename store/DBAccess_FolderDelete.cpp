// Deleting folders: the user's deletion (with or without the notes), a sync
// run's deletion, and the removal of a mirror folder whose calendar is gone.
//
// Each deletion is all or nothing: the folder row, its notes and every
// bookkeeping row change together inside one transaction (a savepoint when
// the caller already has one), and files and alarms of deleted notes go only
// after that is committed. The notice follows once the lock is left.

#include "store/DBAccess.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "store/DBStatement.h"
#include "store/StoreChange.h"
#include "store/FolderRowReader.h"
#include "store/SyncBits.h"

namespace {

const char* const kSyncFolderTables[] = {"syncfolder_ever", "syncfolder_google"};
const char* const kSyncNoteTables[] = {"syncnote_ever", "syncnote_google"};

void postReloadRecent()
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RELOAD_RECENTLIST_EVENT"));
}

// One statement with integer values.
bool run(sqlite3* db, const QString& sql, std::initializer_list<int> values)
{
    DBStatement st(db, sql);
    int i = 1;
    for (int v : values)
        st.bindInt(i++, v);
    return st.run();
}

// One statement with a time, then integer values.
bool runAt(sqlite3* db, const QString& sql, double when, std::initializer_list<int> values)
{
    DBStatement st(db, sql);
    st.bindDouble(1, when);
    int i = 2;
    for (int v : values)
        st.bindInt(i++, v);
    return st.run();
}

// The stored order index of a folder; the caller's object may be older than
// the last move, or (mirror folders from the calendar list) not carry it.
int storedOrderIdx(sqlite3* db, const Data_Folder& folder)
{
    DBStatement st(db, QStringLiteral("SELECT orderidx FROM notefolder WHERE idx=?"));
    st.bindInt(1, folder.idx());
    return st.next() ? st.columnInt(0) : folder.orderidx();
}

// Closes the gap the folder leaves, then removes its row.
bool removeFolderRow(sqlite3* db, const Data_Folder& folder)
{
    return run(db, QStringLiteral("UPDATE notefolder SET orderidx=orderidx-1 WHERE orderidx>?"),
               {storedOrderIdx(db, folder)})
        && run(db, QStringLiteral("DELETE FROM notefolder WHERE idx=?"), {folder.idx()});
}

QList<int> noteIdxsOfFolder(sqlite3* db, int folderIdx, bool* ok)
{
    QList<int> idxs;
    DBStatement st(db, QStringLiteral("SELECT idx FROM note WHERE folderidx=? ORDER BY idx"));
    st.bindInt(1, folderIdx);
    while (st.next())
        idxs.append(st.columnInt(0));
    *ok = st.resultCode() == 101;   // SQLITE_DONE
    return idxs;
}

// The deleted folder's own sync rows: rows the server knows are kept, marked
// deleted (exactly 4); rows never uploaded (empty or NULL id) go at once. Of
// the old folder kind (-2) every row is marked, uploaded or not.
bool retireFolderRows(sqlite3* db, const Data_Folder& folder, double now)
{
    for (const char* table : kSyncFolderTables) {
        const QString t = QLatin1String(table);
        if (folder.type() == -2) {
            if (!runAt(db, QStringLiteral("UPDATE %1 SET belocalupdated = 4, localupdate=? WHERE localfolderid=?").arg(t),
                       now, {folder.idx()}))
                return false;
            continue;
        }
        if (!runAt(db, QStringLiteral("UPDATE %1 SET belocalupdated = 4, localupdate=? WHERE localfolderid=? "
                                      "and servfolderid != ''").arg(t), now, {folder.idx()})
            || !run(db, QStringLiteral("DELETE FROM %1 WHERE localfolderid=? and (servfolderid = '' OR "
                                       "servfolderid IS NULL)").arg(t), {folder.idx()}))
            return false;
    }
    return true;
}

// The note rows that go with the folder: those of the notes still in it and
// those naming it whose note lives nowhere else. A row that names the folder
// for a note now living in another folder belongs to that note and stays, so
// its server copy is never deleted by mistake. Uploaded rows are marked
// deleted (exactly 4), the others go.
bool retireNoteRowsOfFolder(sqlite3* db, int folderIdx, double now)
{
    const QString rowsOfFolder = QStringLiteral(
        "(localparentfid=?2 OR localnoteid IN (SELECT idx FROM note WHERE folderidx=?2)) AND NOT EXISTS "
        "(SELECT 1 FROM note WHERE note.idx=localnoteid AND note.folderidx!=?2)");
    for (const char* table : kSyncNoteTables) {
        const QString t = QLatin1String(table);
        DBStatement mark(db, QStringLiteral("UPDATE %1 SET belocalupdated = 4, localupdate=?1 WHERE %2 AND "
                                            "servnoteid != ''").arg(t, rowsOfFolder));
        mark.bindDouble(1, now).bindInt(2, folderIdx);
        if (!mark.run())
            return false;
        DBStatement drop(db, QStringLiteral("DELETE FROM %1 WHERE %2 AND (servnoteid = '' OR servnoteid IS NULL)")
                                 .arg(t, rowsOfFolder));
        drop.bindInt(2, folderIdx);
        if (!drop.run())
            return false;
    }
    return true;
}

// For each kept note and account, the note's live row follows the note to the
// no-folder copy. With the account's no-folder row, a new row (no server id,
// Created) is made there and the old one retired, so the server copy is made
// again under the no-folder notebook. Without it the live row itself moves
// to folder 0 (uploaded: Moved|Changed), so the server copy is moved rather
// than deleted with nothing left to make it again. Rows already marked
// deleted are never copied.
bool moveSyncRowsToNoFolder(DBAccess& store, const QList<int>& notes, double now)
{
    const QList<Data_SyncUser> users = store.getUsers();
    for (const Data_SyncUser& user : users) {
        const int site = user.syncsite();
        const std::optional<Data_SyncFolder> noFolder = store.getFolderFromSyncDBByLocalFolderIdx2(0, user);
        for (int noteIdx : notes) {
            std::optional<Data_SyncNote> live = store.getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(noteIdx, user);
            if (!live)
                continue;
            if (!noFolder) {
                live->setLocalparentfid(0);
                live->setLocalupdate(now);
                if (live->servnoteid().isEmpty())
                    live->setServparentfid(QStringLiteral(""));
                else
                    live->addBeLUpdated(SyncBits::Changed | SyncBits::Moved);
                if (!store.updateSyncNote(*live, site))
                    return false;
                continue;
            }
            Data_SyncNote copy = *live;
            copy.setIdx(-1);
            copy.setServnoteid(QStringLiteral(""));
            copy.setLocalupdate(now);
            copy.setServparentfid(noFolder->servfolderid());
            copy.setLocalparentfid(0);
            copy.addBeLUpdated(SyncBits::Created);
            if (!store.insertSyncNote(copy, site))
                return false;
            // The old row goes, whatever folder it names.
            if (live->servnoteid().isEmpty()) {
                if (!store.deleteSyncNote(*live, site))
                    return false;
            } else {
                live->setBeLUpdated(SyncBits::Deleted);
                live->setLocalupdate(now);
                if (!store.updateSyncNote(*live, site))
                    return false;
            }
        }
    }
    return true;
}

// Everything of the user's deletion after the notes, in order; false at the
// first failure (the caller rolls back).
bool deleteFolderRows(DBAccess& store, const Data_Folder& folder, bool alsoDelNote, double now)
{
    sqlite3* db = store.handle();
    const int idx = folder.idx();
    if (!removeFolderRow(db, folder))
        return false;
    if (!store.deleteCalAllHide(idx) || !retireFolderRows(db, folder, now))
        return false;
    if (alsoDelNote)
        return true;

    // The notes stay, without a folder, dated at the deletion; their sync rows
    // follow them first, so that only rows left naming the folder retire.
    bool ok = true;
    const QList<int> notes = noteIdxsOfFolder(db, idx, &ok);
    return ok && moveSyncRowsToNoFolder(store, notes, now)
        && runAt(db, QStringLiteral("UPDATE note SET folderidx=0, regdate=? WHERE folderidx=?"), now, {idx})
        && retireNoteRowsOfFolder(db, idx, now);
}

} // namespace

// ---- The folder's notes ----------------------------------------------------------

bool DBAccess::deleteNotesOfFolder(int folderIdx, bool withSyncRows)
{
    struct Gone {
        int idx;
        int html;
        QString tags;
    };
    QList<Gone> notes;
    {
        DBStatement st(db_, QStringLiteral("SELECT idx, html, tagids FROM note WHERE folderidx=? ORDER BY idx"));
        st.bindInt(1, folderIdx);
        while (st.next())
            notes.append({st.columnInt(0), st.columnInt(1), st.columnText(2)});
        if (st.resultCode() != 101)   // SQLITE_DONE
            return false;
    }
    for (const Gone& note : std::as_const(notes)) {
        // Files and alarm go once the row is really gone (a rollback keeps both).
        queueNoteCleanup(note.idx, note.html != 0 ? attachmentFilesOfNote(note.idx, true) : QStringList());
        if (!note.tags.isEmpty() && !deleteTagsByFolderIdx(folderIdx, note.tags))
            return false;
    }
    if (!run(db_, QStringLiteral("DELETE FROM recentnote WHERE noteidx IN (SELECT idx FROM note WHERE folderidx=?)"),
             {folderIdx}))
        return false;
    if (withSyncRows && !retireNoteRowsOfFolder(db_, folderIdx, Clock::now()))
        return false;
    return run(db_, QStringLiteral("DELETE FROM note WHERE folderidx=?"), {folderIdx});
}

// ---- The user's deletion ---------------------------------------------------------

bool DBAccess::deleteFolderByData(Data_Folder* folder, bool alsoDelNote)
{
    if (!folder)
        return false;

    // A mirror folder is only hidden; it comes back when shown again.
    if (FolderRowReader::isMirrorType(folder->type())) {
        folder->setFilter(0);
        const bool saved = folder->updateFolderData();
        postReloadRecent();
        return saved;
    }

    bool done = false;
    {
        QMutexLocker lock(&mutex_);
        StoreChange atomic(*this, "folder_delete");
        const double now = Clock::now();
        bool ok = atomic.started();
        if (ok && alsoDelNote)
            ok = deleteNotesOfFolder(folder->idx(), true);
        if (ok && deleteFolderRows(*this, *folder, alsoDelNote, now))
            done = atomic.commit();
    }
    removeFilesOfDeletedNotes();
    postReloadRecent();
    return done;
}

// ---- A sync run's deletion -------------------------------------------------------

bool DBAccess::deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote)
{
    if (!folder)
        return false;
    bool done = false;
    {
        QMutexLocker lock(&mutex_);
        StoreChange atomic(*this, "folder_delete_sync");
        const int idx = folder->idx();
        bool ok = atomic.started();
        if (ok && alsoDelNote)
            ok = deleteNotesOfFolder(idx, false);
        ok = ok && run(db_, QStringLiteral("DELETE FROM notefolder WHERE idx=?"), {idx});
        ok = ok && deleteCalAllHide(idx);
        done = ok && atomic.commit();
    }
    removeFilesOfDeletedNotes();
    postReloadRecent();
    return done;
}

// ---- A mirror folder whose calendar is gone ------------------------------------------

bool DBAccess::deleteCalendarFolder(const Data_Folder* folder)
{
    if (!folder || !FolderRowReader::isMirrorType(folder->type()))
        return false;
    QMutexLocker lock(&mutex_);
    StoreChange atomic(*this, "folder_delete_mirror");
    return atomic.started() && removeFolderRow(db_, *folder) && atomic.commit();
}
