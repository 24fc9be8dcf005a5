// Local to server: the four passes over the rows with pending changes (tags,
// notebooks, notes, notebook deletions), each in the store's order, each
// stopping at a stop request.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"

#include "model/EditingNote.h"
#include "store/ports/NoteServiceStore.h"
#include "store/SyncBits.h"

namespace {
bool inTrash(const edam::Note& n) { return n.__isset.deleted && n.deleted != 0 && !n.active; }
} // namespace

bool EvernoteSync::fitLocalFolderTitles()
{
    for (const NoteServiceStore::FolderRef& cached : store_.getFolderList()) {
        if (cached->type() < 0 || cached->idx() <= 0)
            continue;   // mirrors never reach the service
        const QString fitted = NotebookNames::fitFolderTitle(cached->title());
        if (fitted == cached->title())
            continue;
        NoteServiceStore::FolderRef stored = store_.getFolderWithIdx(cached->idx());
        if (!stored)
            continue;
        stored->setTitle(fitted);
        if (!store_.updateFolderWithFolderData(*stored))
            return false;
        cached->setTitle(stored->title());
    }
    return true;
}

void EvernoteSync::sendChanges()
{
    increaseLocalProgress();
    if (!renameLocalFolders())
        return;
    localToServerSyncTag();
    localToServerSyncNotebook();
    localToServerSyncNote();
    localToServerSyncWillDeleteNotebook();
}

void EvernoteSync::localToServerSyncTag()
{
    for (Data_SyncTag& row : store_.getTagListFromWillSyncDB(syncuserinfo.useridx())) {
        if (checkAbort())
            return;
        const int bits = row.beLUpdated();
        if (bits & SyncBits::Deleted)
            deleteServerTag(row);
        else if ((bits & SyncBits::Created) || row.servtagid().isEmpty())
            createServerTag(row);
        else if (bits & SyncBits::Changed)
            updateServerTag(row, nullptr);
    }
}

// ---- Notebooks ---------------------------------------------------------------------

void EvernoteSync::localToServerSyncNotebook()
{
    for (Data_SyncFolder& row : store_.getFolderListWillSyncDB(syncuserinfo)) {
        if (checkAbort())
            return;
        if (row.localfolderid() > 0) {
            // Calendar and reminder mirrors never reach the service.
            NoteServiceStore::FolderRef folder = store_.getFolderWithIdx(row.localfolderid());
            if (folder && folder->type() < 0)
                continue;
        }
        sendFolderRow(row);
    }
}

void EvernoteSync::sendFolderRow(Data_SyncFolder& row)
{
    const int bits = row.beLUpdated();
    if (bits & SyncBits::Deleted)
        return;   // the deletion pass
    const bool root = row.localfolderid() == 0;
    auto notebook = [&]() -> std::optional<edam::Notebook> {
        return row.servfolderid().isEmpty() ? std::nullopt : getNotebookByGuid(row.servfolderid());
    };
    if (!row.dosync()) {
        if (std::optional<edam::Notebook> b = notebook())
            updateServerFolder(row, *b, false, false);
        return;
    }
    if (bits & SyncBits::CompareFolder) {
        bool ok = false;
        if (std::optional<edam::Notebook> b = notebook()) {
            ok = updateServerFolder(row, *b, true, false);
        } else {
            bool linked = false;
            ok = createServerFolder(row, root, &linked) || linked;
        }
        // The bit stays until the merge is through: a failed create or
        // rename, a failed listing or a stop runs the merge again next time.
        if (!ok || row.servfolderid().isEmpty())
            return;
        row.setBeLUpdated(SyncBits::CompareFolder);
        if (!row.updateToDB(syncuserinfo.syncsite()))
            return;
        bool failed = false;
        const auto notes = findNotesByServerNotebookGuid(row.servfolderid().toStdString(), &failed);
        if (failed)
            return;
        folderFullSync(notes.value_or(std::vector<edam::NoteMetadata>{}),
                       store_.getNoteListSyncDBByFolderIdx(row.localfolderid(), syncuserinfo), nullptr, row);
        if (checkAbort())
            return;
        row.setBeLUpdated(0);
        checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
        return;
    }
    if (bits & SyncBits::Created) {
        increaseLocalProgress();
        if (!row.servfolderid().isEmpty() && notebook()) {
            row.setBeLUpdated(0);
            checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
        } else {
            createServerFolder(row, root);
        }
        return;
    }
    if (bits & SyncBits::Changed) {
        increaseLocalProgress();
        if (std::optional<edam::Notebook> b = notebook())
            updateServerFolder(row, *b, true, false);
        else
            createServerFolder(row, root);
    }
}

// ---- Notes -----------------------------------------------------------------------------

void EvernoteSync::localToServerSyncNote()
{
    // A new note's create call may still be running when sendNoteRow returns;
    // it is settled before anything else of the run's goes on.
    struct Settle {
        EvernoteSync& engine;
        ~Settle()
        {
            if (engine.transfer_)
                engine.transfer_->settleUpload();
        }
    } settle{*this};
    for (Data_SyncNote& row : store_.getNoteListWillSyncDB(syncuserinfo)) {
        if (checkAbort())
            return;
        sendNoteRow(row);
    }
}

void EvernoteSync::sendNewNote(Data_SyncNote& row, const Data_Note& local)
{
    EvernoteNoteTransfer* t = transfer();
    if (t)
        t->beginUpload(row, row.servparentfid(), local, true);
}

void EvernoteSync::sendNoteRow(Data_SyncNote& row)
{
    const int site = syncuserinfo.syncsite();
    // A new note with nothing else pending reads and builds itself while the
    // call of the one before runs: up to its own call it only reads, or
    // drops its own row. Any other row settles that call first.
    const bool onlyNew = row.beLUpdated() == SyncBits::Created && row.servnoteid().isEmpty();
    if (!onlyNew && transfer_)
        transfer_->settleUpload();
    // Deleted here, changed there later, and that copy could not come down
    // in this run: neither side changes until it does.
    if (restoreFailed_.contains(row.idx()))
        return;
    const std::optional<Data_Note> local = isSameSyncNoteDb(row);
    if (!local) {
        // The note is gone here. One that never reached the service only
        // loses its row.
        if (row.servnoteid().isEmpty())
            checkRecords(row.deleteDB(site), SyncErrorCategory::NoteNotDeleted);
        else
            deleteServerNote(row, false);
        return;
    }
    const std::optional<Data_SyncFolder> folder =
        store_.getFolderFromSyncDBByLocalFolderIdx2(row.localparentfid(), syncuserinfo);
    if (!folder) {
        if (row.beLUpdated() & SyncBits::Deleted)
            deleteServerNote(row, false);
        return;
    }
    // The note open in the editor waits until it is closed.
    if (row.localnoteid() == editingNoteIdx.load())
        return;

    const int bits = row.beLUpdated();
    if (!folder->dosync()) {
        if (!(bits & SyncBits::Moved))
            return;   // other changes in unsynced folders stay pending
        const std::optional<Data_SyncFolder> old = checkExistClientFolder(row.servparentfid());
        if (old && old->dosync() && !row.servnoteid().isEmpty()) {
            // Left a synced folder: trashed there, the row kept unlinked.
            if (!deleteServerNote(row, true))
                return;
            row.setServparentfid(folder->servfolderid());
            row.setServnoteid(QString());
            row.setLocalparentfid(folder->localfolderid());
        }
        row.setBeLUpdated(0);
        checkRecords(row.updateToDB(site), SyncErrorCategory::NoteNotChanged);
        return;
    }

    if (bits & SyncBits::Deleted) {
        if (row.servnoteid().isEmpty()) {
            checkRecords(row.deleteDB(site), SyncErrorCategory::NoteNotDeleted);
            return;
        }
        row.setServparentfid(folder->servfolderid());
        increaseLocalProgress();
        deleteServerNote(row, false);
        return;
    }
    if (bits & SyncBits::RollCopy) {
        row.setServparentfid(folder->servfolderid());
        checkRecords(row.updateToDB(site), SyncErrorCategory::NoteNotChanged);
        if (!divideCreatedProcessForLocal(*folder, row))
            createServerNote(row, true);
        return;
    }
    if (bits & SyncBits::Created) {
        row.setServparentfid(folder->servfolderid());
        increaseLocalProgress();
        if (onlyNew)
            sendNewNote(row, *local);
        else
            createServerNote(row, true);
        return;
    }
    if (!(bits & (SyncBits::Changed | SyncBits::Moved | SyncBits::LegacyChanged)))
        return;
    if (bits & SyncBits::Moved) {
        const std::optional<Data_SyncFolder> old = checkExistClientFolder(row.servparentfid());
        if (old && !old->dosync()) {
            // Came from an unsynced folder: a new note on the service.
            row.setServparentfid(folder->servfolderid());
            row.setServnoteid(QString());
            row.setBeLUpdated(SyncBits::Created);
            checkRecords(row.updateToDB(site), SyncErrorCategory::NoteNotChanged);
        }
    }
    row.setServparentfid(folder->servfolderid());
    increaseLocalProgress();
    if (row.servnoteid().isEmpty() || (row.beLUpdated() & SyncBits::Created)) {
        createServerNote(row, true);
        return;
    }
    bool notFound = false;
    ServiceError failure;
    std::optional<edam::Note> service;
    {
        const NoteServiceClient::OneNoteCalls oneNote;
        service = getNoteWithSNoteGuid(row.servnoteid().toStdString(), false, false, false, false, &notFound, &failure);
    }
    if (!service) {
        // Only a note the service does not have is created again; a failed
        // lookup would make a second copy. The row keeps its bits: the
        // change goes up at the next run.
        if (notFound)
            createServerNote(row, true);
        else
            fileNoteCallFailure(failure, SyncErrorCategory::NoteNotChanged, local->idx(), local->title());
        return;
    }
    if (!inTrash(*service)) {
        // Changed there since this run read the service's changes, and later
        // than the change here: sending would replace it. The row keeps its
        // bits and a further run brings that version down, by the rule it
        // would have met in this run.
        if (service->__isset.updateSequenceNum && service->updateSequenceNum > syncuserinfo.lastupdatecount()
            && compareNoteTime(row, *service) == SyncNewer::Server) {
            bRestartIncremetalSync = true;
            return;
        }
        updateServerNote(row, *service, true);
        return;
    }
    const SyncNewer newer = compareNoteTime(row, *service);
    if (newer == SyncNewer::Local) {
        if (const std::optional<edam::Note> restored = restoreServerNote(row, *service))
            updateServerNote(row, *restored, true);
    } else if (newer == SyncNewer::Server) {
        deleteLocalCopy(row);
    }
}

// ---- Notebook deletions ----------------------------------------------------------------

void EvernoteSync::localToServerSyncWillDeleteNotebook()
{
    for (Data_SyncFolder& row : store_.getFolderListWillSyncDB(syncuserinfo)) {
        if (checkAbort())
            return;
        if (!(row.beLUpdated() & SyncBits::Deleted))
            continue;
        if (row.dosync()) {
            for (Data_SyncNote& note : store_.getNoteListSyncDBByServerFolderIdx(row.servfolderid(), syncuserinfo)) {
                if (!(note.beLUpdated() & SyncBits::Deleted) || note.localparentfid() != row.localfolderid())
                    continue;
                increaseLocalProgress();
                if (note.servnoteid().isEmpty())
                    checkRecords(records().deleteSyncNoteDB(note), SyncErrorCategory::NoteNotDeleted);
                else
                    deleteServerNote(note, false);
            }
            increaseLocalProgress();
            if (row.servfolderid().isEmpty())
                checkRecords(records().deleteSyncFolderDB(row), SyncErrorCategory::FolderNotDeleted);
            else
                deleteServerFolder(row, true);
            continue;
        }
        // Deleted while its sync was off: the notebook stays on the service
        // under the deleted form of its name.
        if (!row.servfolderid().isEmpty()) {
            if (std::optional<edam::Notebook> b = getNotebookByGuid(row.servfolderid())) {
                if (!updateServerFolder(row, *b, false, true))
                    continue;   // tried again next run
            }
        }
        for (const Data_SyncNote& note : store_.getNoteListSyncDBByFolderIdx(row.localfolderid(), syncuserinfo))
            if (note.beLUpdated() & SyncBits::Deleted)
                checkRecords(records().deleteSyncNoteDB(note), SyncErrorCategory::NoteNotDeleted);
        checkRecords(records().deleteSyncFolderDB(row), SyncErrorCategory::FolderNotDeleted);
    }
}
