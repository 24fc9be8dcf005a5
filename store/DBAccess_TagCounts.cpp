// Tag uses: a note's tags against their counts (taglist overall,
// foldertaglist per folder), the note-service tag rows, rename and delete.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"
#include "store/TagText.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Keeps the use counts in taglist and foldertaglist in step with the tag numbers stored in each
// note's tagids. updateTagsByNoteIdx is the centre: it adds the uses of the new text through
// addTag and addTagToFolder, then takes away those of the old text through deleteFolderTag and
// deleteTag, and stores the new numbers. Forced deletion and renaming touch several tables and run
// inside a StoreChange. The synctag_ever rows are handled per note-service account, and the tag
// dictionaries must be re-read, patched or marked stale after a change to taglist.
QList<Data_SyncUser> noteServiceUsers(DBAccess& store)
{
    QList<Data_SyncUser> out;
    for (const Data_SyncUser& user : store.getUsers()) {
        if (user.syncsite() == SyncSite::NoteService)
            out << user;
    }
    return out;
}

// The tag bookkeeping works on the note-service tables; the store's syncSite
// says so while it runs, and is given back afterwards.
class NoteServiceSite {
public:
    // saved_ is filled in the initializer list, before the body switches the site; the other way
    // round the old site would be lost.
    explicit NoteServiceSite(DBAccess& store) : store_(store), saved_(store.syncSite())
    {
        store_.setSyncSite(SyncSite::NoteService);
    }
    // Being a destructor, this also runs on an early return, such as the failed writes in
    // markSyncTagsDeleted.
    ~NoteServiceSite() { store_.setSyncSite(saved_); }

private:
    DBAccess& store_;
    int saved_;
};

} // namespace

// Returns the tag's idx, or -1 when a new row cannot be inserted. resetCount matters only for a
// new row, which then starts at 0 instead of 1; a tag already there gains one use either way, for
// example from 3 to 4.
int DBAccess::addTag(const QString& name, bool resetCount)
{
    QMutexLocker lock(&mutex_);
    const std::optional<Data_Tag> tag = findTagRow(name);
    if (tag && !tag->name().isEmpty()) {
        DBStatement st(db_, QStringLiteral("UPDATE taglist SET notecount=? WHERE idx=?"));
        st.bindInt(1, tag->noteCount() + 1).bindInt(2, tag->idx());
        st.run();
        return tag->idx();
    }
    DBStatement st(db_, QStringLiteral("INSERT INTO taglist (tag, notecount) VALUES (?,?)"));
    st.bindText(1, name).bindInt(2, resetCount ? 0 : 1);
    if (!st.run())
        return -1;
    return int(sqlite3_last_insert_rowid(db_));
}

// Without forceDelete this takes away one use and keeps the row, even at a count of 0. With it the
// tag disappears from taglist, from all folders and from the notes that carry it.
bool DBAccess::deleteTag(const QString& name, bool forceDelete, bool /*fromServer*/)
{
    QMutexLocker lock(&mutex_);
    const std::optional<Data_Tag> tag = findTagRow(name);
    if (!tag)
        return true;   // nothing to take away
    if (!forceDelete) {
        // The count stops at zero: 3 becomes 2, 1 becomes 0 and 0 stays 0.
        const int count = (!tag->name().isEmpty() && tag->noteCount() > 1) ? tag->noteCount() - 1 : 0;
        DBStatement st(db_, QStringLiteral("UPDATE taglist SET notecount=? WHERE idx=?"));
        st.bindInt(1, count).bindInt(2, tag->idx());
        return st.run();
    }

    // The deletes, the rewritten notes and the sync rows count as one change; a note must not keep
    // a number whose tag is gone.
    StoreChange atomic(*this, "tag_delete");
    if (!atomic.started())
        return false;
    {
        DBStatement st(db_, QStringLiteral("DELETE FROM taglist WHERE idx=?"));
        st.bindInt(1, tag->idx());
        if (!st.run())
            return false;
    }
    {
        // foldertaglist holds no tag number, so its rows are found by name, whatever their folder.
        DBStatement st(db_, QStringLiteral("DELETE FROM foldertaglist WHERE tag = ? COLLATE NOCASE"));
        st.bindText(1, tag->name());
        if (!st.run())
            return false;
    }
    // Only this tag goes: the notes' other tags keep their uses, so each
    // carrying note just loses the number (no recount of its other tags).
    {
        DBStatement write(db_, QStringLiteral("UPDATE note SET tagids=? WHERE idx=?"));
        // The list of notes is complete before the first write, so no search is open on the table
        // being updated. One prepared statement serves all notes, which is why it is reset after
        // each run.
        for (const Data_Note& found : findNotesWithTagIdx(tag->idx())) {
            write.bindText(1, cutTagId(found.tags(), tag->idx())).bindInt(2, found.idx());
            if (!write.run())
                return false;
            write.reset();
        }
    }
    // Also when no note used the tag: its uploaded rows are marked deleted.
    if (!markSyncTagsDeleted(tag->idx()) || !atomic.commit())
        return false;
    // Read again only after the commit, so that a failed delete leaves the dictionaries as they
    // were.
    resetTagDic();
    return true;
}

// Counts are kept per pair of name and folder, and the first use makes the row with a count of 1.
// Should several rows match, the one with the lowest idx is used, as deleteFolderTag does.
bool DBAccess::addTagToFolder(const QString& name, int folderIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement find(db_, QStringLiteral("SELECT idx, notecount FROM foldertaglist WHERE tag = ? COLLATE NOCASE "
                                         "AND folderidx=? ORDER BY idx ASC LIMIT 1"));
    find.bindText(1, name).bindInt(2, folderIdx);
    if (find.next()) {
        DBStatement st(db_, QStringLiteral("UPDATE foldertaglist SET notecount=? WHERE idx=?"));
        st.bindInt(1, find.columnInt(1) + 1).bindInt(2, find.columnInt(0));
        return st.run();
    }
    DBStatement st(db_, QStringLiteral("INSERT INTO foldertaglist (tag, notecount, folderidx) VALUES (?,?,?)"));
    st.bindText(1, name).bindInt(2, 1).bindInt(3, folderIdx);
    return st.run();
}

// The counterpart of addTagToFolder. A missing row is a success, since there is no use to take
// away.
bool DBAccess::deleteFolderTag(const QString& name, int folderIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement find(db_, QStringLiteral("SELECT idx, notecount FROM foldertaglist WHERE tag = ? COLLATE NOCASE "
                                         "AND folderidx=? ORDER BY idx ASC LIMIT 1"));
    find.bindText(1, name).bindInt(2, folderIdx);
    if (!find.next())
        return true;
    const int rowIdx = find.columnInt(0);
    const int count = find.columnInt(1);
    // Unlike deleteTag, the last use removes the row: a count of 2 becomes 1, while 1 or less
    // deletes it. A folder's tag list thus loses tags it no longer uses.
    if (count <= 1) {
        DBStatement st(db_, QStringLiteral("DELETE FROM foldertaglist WHERE idx=?"));
        st.bindInt(1, rowIdx);
        return st.run();
    }
    DBStatement st(db_, QStringLiteral("UPDATE foldertaglist SET notecount=? WHERE idx=?"));
    st.bindInt(1, count - 1).bindInt(2, rowIdx);
    return st.run();
}

// Takes away one use for each tag in the text but leaves the note rows alone. Numbers the
// dictionary does not know are skipped. No StoreChange is opened here, so a caller that needs all
// or nothing has to provide it.
bool DBAccess::deleteTagsByFolderIdx(int folderIdx, const QString& tagString)
{
    QMutexLocker lock(&mutex_);
    loadTagDicIfNeeded();
    for (const TagText::Pair& pair : TagText::pairs(tagString)) {
        const QString name = tagDic_.value(pair.number);
        if (name.isEmpty())
            continue;
        // Folder 0 has no folder counts; only the overall count goes down.
        if (folderIdx != 0 && !deleteFolderTag(name, folderIdx))
            return false;
        if (!deleteTag(name, false))
            return false;
    }
    return true;
}

// Works from the tag number alone, so it can also be called once the taglist row is gone.
bool DBAccess::markSyncTagsDeleted(int tagIdx)
{
    QMutexLocker lock(&mutex_);
    NoteServiceSite site(*this);
    for (const Data_SyncUser& user : noteServiceUsers(*this)) {
        std::optional<Data_SyncTag> row = getTagFromSyncDB(tagIdx, user.useridx());
        if (!row)
            continue;
        // A row with a servtagid is known to the server and has to stay, marked, until the
        // deletion is passed on. One without it was not uploaded and can simply be removed.
        if (!row->servtagid().isEmpty()) {
            row->setBeLUpdated(SyncBits::Deleted);
            if (!updateSyncTag(*row, SyncSite::NoteService))
                return false;
        } else if (!deleteSyncTag(*row, SyncSite::NoteService)) {
            return false;
        }
    }
    return true;
}

// Moves a note's tag uses from its old text and folder to its new ones and returns the text it
// stored. The old text is read from the note row, so the caller must not have saved the new tagids
// yet. preFolderIdx is the folder the note was in; -1 stands for a note without earlier uses, so
// nothing is taken away.
QString DBAccess::updateTagsByNoteIdx(const Data_Note& note, int preFolderIdx)
{
    QMutexLocker lock(&mutex_);
    const QString newText = note.tags();
    const QString oldText = preFolderIdx != -1 ? getTagIdsByNoteIdx(note.idx()) : QString();
    if (preFolderIdx != -1 && oldText.isEmpty() && newText.isEmpty())
        return QString();
    // The same tags in the same folder leave every count as it is. A change of folder has to go on
    // even with equal text, because the folder counts move.
    if (preFolderIdx == note.folderidx() && !oldText.isEmpty() && !newText.isEmpty()
        && oldText.compare(newText, Qt::CaseInsensitive) == 0)
        return oldText;

    const QList<TagText::Pair> newPairs = TagText::pairs(newText);
    const QList<int> oldNumbers = (!oldText.isEmpty() && preFolderIdx != -1) ? TagText::numbers(oldText) : QList<int>();
    // Only numbers need the dictionary: a new note's named tags (a restore
    // brings thousands) are found by name, without a read of every tag.
    if (!oldNumbers.isEmpty()
        || std::any_of(newPairs.cbegin(), newPairs.cend(), [](const TagText::Pair& p) { return p.name.isEmpty(); }))
        loadTagDicIfNeeded();
    const QList<Data_SyncUser> accounts =
        newPairs.isEmpty() ? QList<Data_SyncUser>() : noteServiceUsers(*this);
    QList<int> numbers;
    // Numbers without a known name stay in the note's text and are passed over when old uses are
    // taken away, so their sync rows are not marked deleted.
    QList<int> leftAlone;
    // A failed write is recorded for the caller's StoreErrorCheck, which
    // rolls the note's change back.
    bool ok = true;
    // The argument is evaluated before the call, so later writes are still carried out after one
    // has failed.
    auto keep = [&ok](bool written) { ok = ok && written; };
    for (const TagText::Pair& pair : newPairs) {
        // A pair of the stored form (number only) counts as the tag the
        // dictionary names, so that moving or copying a note read from the
        // store moves or adds its uses like the editor's tag-info form does.
        const QString name = pair.name.isEmpty() ? tagDic_.value(pair.number) : pair.name;
        if (name.isEmpty()) {
            leftAlone << pair.number;
            numbers << pair.number;
            continue;
        }
        // New uses are added before old ones are taken away. For a tag kept in the same folder,
        // the folder row goes from 1 to 2 and back to 1 instead of being deleted and inserted
        // again.
        const int number = addTag(name, false);
        keep(number > 0);
        {
            NoteServiceSite site(*this);
            for (const Data_SyncUser& user : accounts) {
                // The number 0 comes from tag-info text such as "00000|Home", where only the name
                // is known; such a tag gets a sync row for each account that has none. Other pairs
                // only refresh a row found by its name.
                if (pair.number != 0) {
                    std::optional<Data_SyncTag> row = getTagFromSyncDBByServerTagName(name, user.useridx());
                    if (row) {
                        row->setName(name);
                        keep(updateSyncTag(*row, SyncSite::NoteService));
                    }
                } else if (number > 0 && !getTagFromSyncDB(number, user.useridx())) {
                    Data_SyncTag row;
                    row.setLocaltagid(number);
                    row.setName(name);
                    row.setUseridx(user.useridx());
                    keep(insertSyncTag(row, SyncSite::NoteService));
                }
            }
        }
        // Only folders with a positive number keep counts of their own, matching the test on
        // preFolderIdx below.
        if (note.folderidx() > 0)
            keep(addTagToFolder(name, note.folderidx()));
        // If addTag failed, the pair's own number is stored instead of -1.
        numbers << (number > 0 ? number : pair.number);
    }

    {
        for (int number : oldNumbers) {
            if (number <= 0 || leftAlone.contains(number))
                continue;
            const QString name = tagDic_.value(number);
            if (name.isEmpty()) {
                // The tag itself is gone: only its note-service rows follow.
                keep(markSyncTagsDeleted(number));
                continue;
            }
            if (preFolderIdx > 0)
                keep(deleteFolderTag(name, preFolderIdx));
            keep(deleteTag(name, false));
            // deleteTag without force leaves the row even at a count of 0, so this is true only
            // when taglist has no row of that name.
            if (getTagIdFromName(name) == -1)
                keep(markSyncTagsDeleted(number));
        }
    }

    // The dictionaries follow taglist: read again by their next user, once
    // however many notes came in meanwhile. A note without tags before or
    // after changed nothing there.
    if (!newPairs.isEmpty() || !oldNumbers.isEmpty())
        tagDicLoaded_ = false;
    const QString stored = TagText::storedForm(numbers);
    DBStatement st(db_, QStringLiteral("UPDATE note SET tagids=? WHERE idx=?"));
    st.bindText(1, stored).bindInt(2, note.idx());
    keep(st.run());
    if (!ok)
        qCWarning(lcStore) << "the tags of note" << note.idx() << "were not all counted";
    return stored;
}

// Changes the name but neither the number nor the counts, so the notes' tagids stay valid. Whether
// another tag already has newName is not tested here; tagNameTakenByOther answers that.
bool DBAccess::renameTagFromLocal(int tagIdx, const QString& newName)
{
    QMutexLocker lock(&mutex_);
    // The old name is needed after taglist is changed, to find the foldertaglist rows and the old
    // dictionary key.
    const std::optional<Data_Tag> tag = getTagFromIdx(tagIdx);
    if (!tag)
        return false;
    StoreChange atomic(*this, "tag_rename");
    if (!atomic.started())
        return false;
    bool ok = true;
    {
        DBStatement st(db_, QStringLiteral("UPDATE taglist SET tag=? WHERE idx=?"));
        st.bindText(1, newName).bindInt(2, tagIdx);
        // run() stands before ok, so the statement is executed even when an earlier one failed.
        ok = st.run() && ok;
    }
    {
        DBStatement st(db_, QStringLiteral("UPDATE foldertaglist SET tag=? WHERE tag = ? COLLATE NOCASE"));
        st.bindText(1, newName).bindText(2, tag->name());
        ok = st.run() && ok;
    }
    for (const Data_SyncUser& user : noteServiceUsers(*this)) {
        DBStatement st(db_, QStringLiteral("UPDATE synctag_ever SET name=?, belocalupdated=? WHERE localtagid=? "
                                           "and useridx=?"));
        // Setting belocalupdated marks the new name as a local change in each account's row.
        st.bindText(1, newName).bindInt(2, SyncBits::Changed).bindInt(3, tagIdx).bindInt(4, user.useridx());
        ok = st.run() && ok;
    }
    if (!ok || !atomic.commit()) {
        // The rollback comes first, so that the dictionaries are read from the restored table.
        atomic.rollback();
        resetTagDic();
        return false;
    }
    renameInTagDic(tagIdx, tag->name(), newName);
    return true;
}
