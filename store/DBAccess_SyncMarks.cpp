// Seeding and resetting one account's sync bookkeeping rows in bulk. Each pass
// reads every list once, matches objects to rows in memory and runs as one
// store change (StoreWriter::inTransaction), so a pass over a large store
// costs one commit and other threads never see it half done. A single row
// write that fails does not stop the pass (its insert falls back to an update
// that changes nothing); a list that cannot be read rolls the pass back.

#include "store/DBAccess.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "model/settingsblock/WorkerSettings.h"
#include "store/DBStatement.h"
#include "store/StoreWriter.h"
#include "store/SyncBits.h"

#include <sqlite3.h>

#include <QHash>

namespace {

bool validAccount(const Data_SyncUser& user)
{
    return user.useridx() >= 1 && (user.syncsite() == SyncSite::Drive || user.syncsite() == SyncSite::NoteService);
}

// What the pass needs of a folder.
struct FolderFacts {
    int idx = 0;
    QString title;
    double regdate = 0;
    bool sync = true;
    int type = 0;
};

// What the pass needs of a note.
struct NoteFacts {
    int idx = 0;
    int folderidx = 0;
    double regdate = 0;
    QString title;
};

// First row per local id, as a search of the rows in table order finds it.
template <class Row, class Key>
QHash<int, int> firstByLocalId(const QList<Row>& rows, Key key)
{
    QHash<int, int> first;
    for (int i = 0; i < rows.size(); ++i) {
        const int id = key(rows[i]);
        if (!first.contains(id))
            first.insert(id, i);
    }
    return first;
}

} // namespace

bool DBAccess::syncEvernoteAllData(const Data_SyncUser& user)
{
    if (!validAccount(user))
        return false;
    const int site = user.syncsite();
    return StoreWriter::inTransaction(*this, [&] {
        // The folder list: the all-notes folder first (its type from the
        // settings), then the stored folders in their order.
        QList<FolderFacts> folders;
        FolderFacts root;
        root.idx = 0;
        root.title = LocalizedString(QStringLiteral("05_02"));
        root.type = WorkerSettings::current().allNotes.folderType;   // runs on the sync thread
        folders << root;
        {
            DBStatement st(db_, QStringLiteral("SELECT idx, title, regdate, sync, type FROM notefolder ORDER BY orderidx ASC"));
            while (st.next()) {
                FolderFacts f;
                f.idx = st.columnInt(0);
                f.title = st.columnText(1);
                f.regdate = st.columnDouble(2);
                f.sync = st.columnInt(3) != 0;
                f.type = st.columnInt(4);
                folders << f;
            }
            if (st.resultCode() != SQLITE_DONE)
                return false;
        }

        QList<Data_SyncFolder> rows = getFolderListSyncDB(user);
        const QHash<int, int> rowOf = firstByLocalId(rows, [](const Data_SyncFolder& r) { return r.localfolderid(); });
        for (const FolderFacts& folder : folders) {
            // Mirrors of the device's calendars and reminder lists never sync.
            if (folder.type < 0)
                continue;
            const auto it = rowOf.constFind(folder.idx);
            if (it != rowOf.constEnd()) {
                Data_SyncFolder& row = rows[*it];
                row.setTitle(folder.title);
                row.setLocalupdate(folder.regdate);
                row.setDosync(folder.sync);
                row.addBeLUpdated(SyncBits::CompareFolder);
                if (!updateSyncFolder(row, site))
                    return false;
            } else {
                Data_SyncFolder row;
                row.setUseridx(user.useridx());
                row.setTitle(folder.title);
                row.setLocalfolderid(folder.idx);
                row.setLocalupdate(folder.regdate);
                row.setDosync(folder.sync);
                row.setBeLUpdated(SyncBits::Created);
                if (!insertSyncFolder(row, site))
                    return false;
            }
            if (folder.idx == 0 && !syncEvernoteNote(0, user))
                return false;
        }

        if (site != SyncSite::NoteService)
            return true;
        QList<Data_SyncTag> tagRows = getTagListFromSyncDB(user.useridx());
        const QHash<int, int> tagRowOf = firstByLocalId(tagRows, [](const Data_SyncTag& r) { return r.localtagid(); });
        DBStatement st(db_, QStringLiteral("SELECT idx, tag FROM taglist ORDER BY tag COLLATE NOCASE ASC"));
        while (st.next()) {
            const int tagIdx = st.columnInt(0);
            const QString name = st.columnText(1);
            const auto it = tagRowOf.constFind(tagIdx);
            if (it != tagRowOf.constEnd()) {
                Data_SyncTag& row = tagRows[*it];
                row.setLocaltagid(tagIdx);
                row.setName(name);
                if (!row.servtagid().isEmpty())
                    row.addBeLUpdated(SyncBits::Changed);
                if (!updateSyncTag(row, site))
                    return false;
            } else {
                // An empty server id is what makes the engine upload the tag.
                Data_SyncTag row;
                row.setLocaltagid(tagIdx);
                row.setName(name);
                row.setUseridx(user.useridx());
                if (!insertSyncTag(row, site))
                    return false;
            }
        }
        return st.resultCode() == SQLITE_DONE;
    });
}

bool DBAccess::syncEvernoteNote(int folderIdx, const Data_SyncUser& user)
{
    if (!validAccount(user))
        return false;
    const int site = user.syncsite();
    return StoreWriter::inTransaction(*this, [&] {
        // 0 and -1 mean every stored note, whatever its folder's lock or sync.
        const bool all = folderIdx == 0 || folderIdx == -1;
        DBStatement st(db_, all ? QStringLiteral("SELECT idx, folderidx, regdate, title FROM note ORDER BY regdate DESC")
                                : QStringLiteral("SELECT idx, folderidx, regdate, title FROM note WHERE folderidx=? "
                                                 "ORDER BY regdate DESC"));
        if (!all)
            st.bindInt(1, folderIdx);

        QList<Data_SyncNote> rows = getNoteListSyncDBByFolderIdx2(folderIdx, user);
        const QHash<int, int> rowOf = firstByLocalId(rows, [](const Data_SyncNote& r) { return r.localnoteid(); });
        while (st.next()) {
            NoteFacts note;
            note.idx = st.columnInt(0);
            note.folderidx = st.columnInt(1);
            note.regdate = st.columnDouble(2);
            note.title = st.columnText(3);
            const auto it = rowOf.constFind(note.idx);
            if (it != rowOf.constEnd()) {
                Data_SyncNote& row = rows[*it];
                row.setTitle(note.title);
                row.setLocalparentfid(note.folderidx);
                row.setLocalupdate(note.regdate);
                if (!updateSyncNote(row, site))
                    return false;
            } else {
                Data_SyncNote row;
                row.setUseridx(user.useridx());
                row.setTitle(note.title);
                row.setLocalnoteid(note.idx);
                row.setLocalparentfid(note.folderidx);
                row.setLocalupdate(note.regdate);
                row.setBeLUpdated(SyncBits::Created);
                if (!insertSyncNote(row, site))
                    return false;
            }
        }
        return st.resultCode() == SQLITE_DONE;
    });
}

bool DBAccess::syncAllResetData(const Data_SyncUser& user)
{
    if (!validAccount(user))
        return false;
    return StoreWriter::inTransaction(*this, [&] { return resetAllSyncFolderData(user) && resetAllSyncNoteData(user); });
}
