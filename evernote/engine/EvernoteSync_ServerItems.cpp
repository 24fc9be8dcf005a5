// Server to local for tags and notebooks, and the items the service expunged
// for good (an incremental run only). Each applied item, with all its rows,
// is one store change.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"

#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"

namespace {
// Applies the tags and notebooks of the fetched chunk to the local store, then the expunged guids.
// Each process method walks its list, stops between items on an abort, and hands the item to an
// InClient method that finds the local row by guid or name and decides by its bits. Rows without
// local changes follow the service, while pending deletions are left for the sending pass. Some
// conflicts are settled by a service write from here, through createServerTag, createServerFolder
// or updateServerFolder. The InClient methods answer true even when a store write fails, so
// failures travel through the error calls and not the result.
QString qs(const std::string& s) { return QString::fromStdString(s); }
bool isThis(const Data_SyncUser& user, const Data_SyncUser& account)
{
    return user.useridx() == account.useridx() && user.syncsite() == account.syncsite();
}
// Whether a row keeps local work: bits other than a bare deletion.
bool keepsWork(int bits) { return bits != 0 && !(bits & SyncBits::Deleted); }
} // namespace

// ---- Tags ----------------------------------------------------------------------

void EvernoteSync::tagProcess()
{
    if (chunkDic.empty() || checkAbort() || !chunkDic.tags || chunkDic.tags->empty())
        return;
    for (const edam::Tag& tag : *chunkDic.tags) {
        if (checkAbort())
            return;
        increaseServerProgress();
        tagInClient(tag);
    }
}

// Tries three cases in order: a row with this name, a row with this guid, then a new tag. The name
// comes first so that a tag made on both sides joins the row already here and takes the service's
// guid, instead of becoming a second tag.
bool EvernoteSync::tagInClient(const edam::Tag& tag)
{
    const QString name = qs(tag.name);
    const QString guid = qs(tag.guid);
    const int useridx = syncuserinfo.useridx();
    // A failed write stops the run with the tag's error; the change rolls back.
    auto failed = [&] {
        storeWriteFailed(SyncErrorCategory::TagNotCreated, name);
        return true;
    };
    StoreChange change(*gDBAccess, "ever_tag_in_client");
    if (!change.started())
        return failed();
    if (auto byName = gDBAccess->getTagFromSyncDBByServerTagName(name, useridx)) {
        // A row waiting to be deleted is left as it is, so its deletion can still be sent; the
        // change then commits with nothing in it.
        if (!(byName->beLUpdated() & SyncBits::Deleted) && !updateSyncTag(*byName, tag))
            return failed();
        return change.commit() ? true : failed();
    }
    if (auto byGuid = gDBAccess->getTagFromSyncDBByServerTagGuid(guid, useridx)) {
        // Renamed on the service: the local tag takes the new name and keeps
        // its notes.
        if (!gDBAccess->renameTagFromServer(guid, name, byGuid->name(), useridx) || !updateSyncTag(*byGuid, tag)
            || !change.commit())
            return failed();
        // This waits for the commit, so that the dictionaries are not filled again from names that
        // could still roll back.
        gDBAccess->resetTagDic();   // the screens read names from the dictionaries
        return true;
    }
    const int localIdx = gDBAccess->addTagByServer(name);
    if (localIdx < 0)
        return failed();
    // Each note service account gets a row for the new tag. In a run for account A, A's row holds
    // the guid and no bits; account B's row has no guid and the Created bit, so B's own run sends
    // the tag up.
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (user.syncsite() != SyncSite::NoteService)
            continue;   // only the note service keeps tag rows
        Data_SyncTag row;
        row.setLocaltagid(localIdx);
        row.setName(name);
        row.setUseridx(user.useridx());
        if (isThis(user, syncuserinfo)) {
            row.setServtagid(guid);
            row.setBeLUpdated(0);
        } else {
            row.setBeLUpdated(SyncBits::Created);
        }
        if (!row.insertToDB(SyncSite::NoteService))
            return failed();
    }
    return change.commit() ? true : failed();
}

// Writes the service's name and guid into this account's row, without touching its bits. Rows of
// other accounts are found by the new name and marked Changed, so their runs send it. It opens no
// change of its own: a false answer makes tagInClient leave without a commit.
bool EvernoteSync::updateSyncTag(Data_SyncTag& row, const edam::Tag& tag)
{
    const QString name = qs(tag.name);
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (user.syncsite() != SyncSite::NoteService)
            continue;
        if (isThis(user, syncuserinfo)) {
            row.setName(name);
            row.setServtagid(qs(tag.guid));
            if (!row.updateToDB(SyncSite::NoteService))
                return false;
            continue;
        }
        auto other = gDBAccess->getTagFromSyncDBByServerTagName(name, user.useridx());
        if (!other)
            continue;
        other->setName(name);
        other->addBeLUpdated(SyncBits::Changed);
        if (!other->updateToDB(SyncSite::NoteService))
            return false;
    }
    return true;
}

void EvernoteSync::expungedTagProcess()
{
    if (chunkDic.empty() || !chunkDic.expungedTags)
        return;
    for (const std::string& guid : *chunkDic.expungedTags) {
        if (checkAbort())
            return;
        expungedTagInClient(guid);
    }
}

bool EvernoteSync::expungedTagInClient(const std::string& guid)
{
    auto row = gDBAccess->getTagFromSyncDBByServerTagGuid(qs(guid), syncuserinfo.useridx());
    if (!row)
        return true;
    increaseServerProgress();
    const int bits = row->beLUpdated();
    // The deletion made here is still to be sent. deleteServerTag then gets a not-found answer and
    // removes the row.
    if (bits & SyncBits::Deleted)
        return true;
    // The old guid is dead, so the tag is created anew; on success createServerTag puts the new
    // guid in the row and clears its bits.
    if (bits & (SyncBits::Changed | SyncBits::Created)) {
        // Renamed or made here: it goes up again under its local name.
        createServerTag(*row);
        return true;
    }
    checkRecords(records().deleteLocalTag(*row), SyncErrorCategory::TagNotDeleted);
    return true;
}

// ---- Notebooks ---------------------------------------------------------------------

void EvernoteSync::notebookProcess()
{
    if (chunkDic.empty() || checkAbort() || !chunkDic.notebooks || chunkDic.notebooks->empty())
        return;
    for (const edam::Notebook& notebook : *chunkDic.notebooks) {
        if (checkAbort())
            return;
        increaseServerProgress();
        const QString name = qs(notebook.name);
        // The order matters: the deleted mark is tested before the synced one, and only a synced
        // name may bring in a notebook unknown here. The last two cases act on folders that
        // already have a row.
        if (NotebookNames::checkDeletedPrefix(name)) {
            expungedPrefixNotebookInClient(notebook.guid);
        } else if (NotebookNames::isSyncedNotebook(name)) {
            notebookInClient(notebook, true);
        } else if (!checkExistClientFolder(qs(notebook.guid))) {
            // Not one of ours.
        } else if (NotebookNames::checkNoSyncPrefix(name)) {
            notebookInClient(notebook, false);
        } else {
            // The mark was removed: the folder counts as gone from the service.
            expungedNotebookInClient(notebook.guid);
        }
    }
}

bool EvernoteSync::notebookInClient(const edam::Notebook& notebook, bool serverSync)
{
    std::optional<Data_SyncFolder> row = checkExistClientFolder(qs(notebook.guid));
    if (row) {
        const int bits = row->beLUpdated();
        // Without local bits the service's version is taken with no comparison of times. With
        // bits, the newer side wins, except for a pending deletion, which stands, and the row for
        // notes outside folders, which is only marked to be sent again.
        if (bits != 0) {
            if (bits & SyncBits::Deleted)
                return true;
            if (row->localfolderid() == 0) {
                row->addBeLUpdated(SyncBits::Changed);
                checkRecords(row->updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
                return true;
            }
            const SyncNewer newer = compareFolderTime(*row, notebook);
            if (newer == SyncNewer::Local) {
                // The result is not needed: if the write fails, the row keeps its bits and stays
                // pending.
                updateServerFolder(*row, notebook, row->dosync(), false);
                return true;
            }
            if (newer == SyncNewer::Neither)
                return true;
        }
        checkRecords(runRecords().clientFolderProcess(*row, notebook, serverSync), SyncErrorCategory::FolderNotChanged);
        return true;
    }
    if (!serverSync)
        return true;   // a sync-off notebook this device never had
    // The comparison with the chunk runs only once the local folder exists.
    if (runRecords().createLocalFolder(notebook))
        compareChunkAndServFolder(notebook);
    else
        storeWriteFailed(SyncErrorCategory::FolderNotCreated, qs(notebook.name));
    return true;
}

void EvernoteSync::expungedNotebookProcess()
{
    if (chunkDic.empty() || !chunkDic.expungedNotebooks)
        return;
    for (const std::string& guid : *chunkDic.expungedNotebooks) {
        if (checkAbort())
            return;
        expungedNotebookInClient(guid);
    }
}

// The deleted mark removes the notebook from the service but not the folder from this device. The
// folder and its notes lose their service ids and are marked Created, so they count as new for the
// next upload. All of it is one change, so no note keeps an old id beside a cleared folder.
bool EvernoteSync::expungedPrefixNotebookInClient(const std::string& guid)
{
    std::optional<Data_SyncFolder> row = checkExistClientFolder(qs(guid));
    if (!row || !row->dosync() || (row->beLUpdated() & SyncBits::Deleted))
        return true;
    // A failed write stops the run with the folder's error; the change rolls back.
    auto failed = [&] {
        storeWriteFailed(SyncErrorCategory::FolderNotChanged, QString());
        return true;
    };
    StoreChange change(*gDBAccess, "ever_deleted_mark_notebook");
    if (!change.started())
        return failed();
    for (Data_SyncNote note : gDBAccess->getNoteListSyncDBByFolderIdx(row->localfolderid(), syncuserinfo)) {
        note.setServparentfid(QString());
        note.setServnoteid(QString());
        note.setBeLUpdated(SyncBits::Created);
        if (!note.updateToDB(syncuserinfo.syncsite()))
            return failed();
    }
    row->setServfolderid(QString());
    row->setBeLUpdated(SyncBits::Created);
    if (!row->updateToDB(syncuserinfo.syncsite()))
        return failed();
    return change.commit() ? true : failed();
}

bool EvernoteSync::expungedNotebookInClient(const std::string& guid)
{
    std::optional<Data_SyncFolder> row = checkExistClientFolder(qs(guid));
    if (!row || !row->dosync())
        return true;
    increaseServerProgress();
    if (row->beLUpdated() & SyncBits::Deleted)
        return true;
    const QList<Data_SyncNote> notes = gDBAccess->getNoteListSyncDBByFolderIdx(row->localfolderid(), syncuserinfo);
    // Any bit on the folder, or one note with local work, keeps the whole folder. A note marked
    // Changed is enough; a note whose bits include Deleted is not, even with other bits beside it.
    bool keeping = row->beLUpdated() != 0;
    for (const Data_SyncNote& note : notes)
        keeping = keeping || keepsWork(note.beLUpdated());
    const bool noFolder = row->localfolderid() == 0;

    if (keeping) {
        StoreChange change(*gDBAccess, "ever_expunged_notebook_keep");
        if (!change.started())
            return true;
        for (Data_SyncNote note : notes) {
            note.setServparentfid(QString());
            note.setServnoteid(QString());
            note.setBeLUpdated(SyncBits::Created);
            if (!note.updateToDB(syncuserinfo.syncsite()))
                return true;
        }
        // The row for notes outside folders keeps its old guid for now, as createServerFolder
        // replaces it below.
        if (!noFolder) {
            row->setServfolderid(QString());
            row->setBeLUpdated(SyncBits::Created);
            if (!row->updateToDB(syncuserinfo.syncsite()))
                return true;
        }
        if (!change.commit())
            return true;
        // The service call waits for the commit, so the notes are already stored as Created and
        // the store change is not held open during network traffic.
        if (noFolder)
            createServerFolder(*row, true);
        return true;
    }

    if (!noFolder) {
        // When the local folder is not found, only the sync row is left to remove.
        if (std::shared_ptr<Data_Folder> folder = isSameSyncFolderDb(*row))
            checkRecords(records().deleteLocalFolder(*row, *folder, true), SyncErrorCategory::FolderNotDeleted);
        else
            checkRecords(records().deleteSyncFolderDB(*row), SyncErrorCategory::FolderNotDeleted);
        return true;
    }
    // Notes outside folders have no folder to delete, so their local copies go one by one. They
    // are found by the old service guid, so this must come before createServerFolder writes a new
    // one into the row. An abort midway leaves the row as it is.
    for (const Data_SyncNote& note : gDBAccess->getNoteListSyncDBByServerFolderIdx(row->servfolderid(), syncuserinfo)) {
        if (checkAbort())
            return true;
        deleteLocalCopy(note);
    }
    createServerFolder(*row, true);
    return true;
}
