// Server to local for notes: the changed notes of the chunks (cases A to D by
// the folder's sync switch and where the note was), and the notes the service
// expunged.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"

#include "store/ports/NoteServiceStore.h"
#include "store/ports/SyncStore.h"
#include "store/SyncBits.h"
#include "sync/NoteUploadMark.h"

#include <QHash>
#include <QSet>

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
bool sameId(const QString& a, const std::string& b) { return a.compare(qs(b), Qt::CaseInsensitive) == 0; }
bool inTrash(const edam::Note& n) { return n.__isset.deleted && n.deleted != 0 && !n.active; }
} // namespace

void EvernoteSync::noteProcess()
{
    if (chunkDic.empty() || checkAbort() || !chunkDic.notes || chunkDic.notes->empty())
        return;
    // The pass makes no split rows: without any at its start, none is looked for.
    splitRowsPending_ = !store_.getNoteListDivideCreatedSyncDB(syncuserinfo).isEmpty();
    readAhead_ = startReadAhead();
    struct EndReadAhead {
        EvernoteSync& engine;
        ~EndReadAhead()
        {
            engine.aheadNote_.reset();
            engine.readAhead_.reset();
        }
    } end{*this};
    for (const edam::Note& note : *chunkDic.notes) {
        if (checkAbort())
            return;
        increaseServerProgress();
        const std::optional<Data_SyncFolder> folder = checkExistClientFolder(qs(note.notebookGuid));
        if (!folder || (folder->beLUpdated() & SyncBits::Deleted))
            continue;
        noteInClientWithFolder(*folder, note);
        aheadNote_.reset();
    }
}

std::unique_ptr<NoteReadAhead> EvernoteSync::startReadAhead()
{
    const std::shared_ptr<NoteServiceClient> client = noteStore();
    if (!client || !transfer())
        return nullptr;
    // The notes new here in a synced notebook: the ones case B fetches whole.
    // A guess that turns out wrong only costs a fetch or leaves one to the pass.
    QSet<QString> linked;
    for (const Data_SyncNote& row : store_.getNoteListSyncDB(syncuserinfo))
        if (!row.servnoteid().isEmpty())
            linked.insert(row.servnoteid().toLower());
    QHash<QString, bool> synced;
    std::vector<NoteReadAhead::Item> items;
    for (const edam::Note& note : *chunkDic.notes) {
        if (inTrash(note) || (note.__isset.active && !note.active) || NotebookNames::isSettingsNote(qs(note.title)))
            continue;
        const QString notebook = qs(note.notebookGuid).toLower();
        auto known = synced.constFind(notebook);
        if (known == synced.cend()) {
            const std::optional<Data_SyncFolder> folder = checkExistClientFolder(qs(note.notebookGuid));
            known = synced.insert(notebook, folder && folder->dosync() && !(folder->beLUpdated() & SyncBits::Deleted));
        }
        if (*known && !linked.contains(qs(note.guid).toLower()))
            items.push_back({note.guid, true});
    }
    if (items.size() < 2)
        return nullptr;
    return std::make_unique<NoteReadAhead>(*client, *text_, std::move(items), [this] { return abortTest(); });
}

std::optional<edam::Note> EvernoteSync::fullNewNote(const std::string& guid, ServiceError* error)
{
    if (readAhead_) {
        if (std::optional<NoteReadAhead::Ready> ready = readAhead_->take(guid)) {
            aheadNote_ = std::move(*ready);
            return aheadNote_->note;
        }
    }
    const NoteServiceClient::OneNoteCalls oneNote;
    return getNoteWithSNoteGuid(guid, true, false, false, false, nullptr, error);
}

bool EvernoteSync::fileNoteCallFailure(const ServiceError& error, int category, int noteIdx, const QString& title)
{
    if (error.ok() || error.aborted || error.unreachable() || error.isRateLimit()
        || error.kind == ServiceError::Kind::NotFound)
        return false;
    const bool other = error.kind == ServiceError::Kind::Other;
    fileWriteError(category, other ? category : error.errorCode,
                   error.kind == ServiceError::Kind::User ? error.parameter : error.describe(), title, noteIdx);
    return true;
}

bool EvernoteSync::noteInClientWithFolder(const Data_SyncFolder& folderRow, const edam::Note& note)
{
    std::optional<Data_SyncNote> row = store_.getNoteFromSyncDBByServerNoteIdx(qs(note.guid), syncuserinfo);
    std::optional<Data_SyncFolder> oldFolder;
    if (row)
        oldFolder = store_.getFolderFromSyncDBByLocalFolderIdx2(row->localparentfid(), syncuserinfo);
    const bool oldFolderSynced = oldFolder && oldFolder->dosync();
    auto unlink = [&] {
        row->setServnoteid(QString());
        row->setBeLUpdated(0);
        checkRecords(row->updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
    };

    // Case A: the note's notebook is not synced here.
    if (!folderRow.dosync()) {
        if (!row || sameId(row->servparentfid(), note.notebookGuid))
            return true;
        if (!oldFolderSynced) {
            unlink();
            return true;
        }
        const std::optional<Data_Note> local = isSameSyncNoteDb(*row);
        if (!local || (row->beLUpdated() & SyncBits::Deleted)) {
            checkRecords(records().deleteSyncNoteDB(*row), SyncErrorCategory::NoteNotDeleted);
            return true;
        }
        if (row->beLUpdated() != 0 && compareNoteTime(*row, note.updated) == SyncNewer::Local) {
            // The newer local text goes to the copy where it now is.
            Data_SyncNote sending = *row;
            sending.setServparentfid(qs(note.notebookGuid));
            updateServerNote(sending, note, false);
        }
        checkRecords(records().deleteLocalNote(*row, *local), SyncErrorCategory::NoteNotDeleted);
        return true;
    }

    // Case B: new to this account.
    if (!row) {
        if (inTrash(note) || (note.__isset.active && !note.active))
            return true;
        if (NotebookNames::isSettingsNote(qs(note.title))) {
            const std::optional<Data_SyncFolder> root = store_.getFolderFromSyncDBByLocalFolderIdx2(0, syncuserinfo);
            if (root && sameId(root->servfolderid(), note.notebookGuid) && confignoteProcess(note))
                overwriteFolderSettings();
            return true;
        }
        if (linkUnansweredCreate(folderRow, note))
            return true;
        std::optional<edam::Note> full;
        std::optional<Data_SyncNote> split;
        if (splitRowsPending_)
            split = findDivideCreatedLocalNote();
        if (split) {
            full = fullNewNote(note.guid);
            if (full && isDivideCreatedLocalNoteCompare(*split, getDueDateInNote(*full), qs(full->title))) {
                divideCreatedProcessForServer(*full, *split, folderRow);
                return true;
            }
        }
        ServiceError failure;
        if (!full)
            full = fullNewNote(note.guid, &failure);
        if (full)
            createLocalNote(folderRow, *full);
        else if (fileNoteCallFailure(failure, SyncErrorCategory::NoteNotCreated, -1, qs(note.title)))
            updateCountHeld_ = true;   // the next run meets the note again
        return true;
    }

    const int bits = row->beLUpdated();
    // Case C: still in the notebook the row knows.
    if (sameId(row->servparentfid(), note.notebookGuid)) {
        if (inTrash(note)) {
            if (bits == 0) {
                deleteLocalCopy(*row);
            } else if (bits & SyncBits::Deleted) {
                checkRecords(records().deleteSyncNoteDB(*row), SyncErrorCategory::NoteNotDeleted);
            } else if (compareNoteTime(*row, note) == SyncNewer::Server) {
                deleteLocalCopy(*row);
            }
            // A later local change restores the note in the local pass, into
            // the notebook its folder now names.
            return true;
        }
        if (bits & SyncBits::Deleted) {
            // An edit there after the deletion here brings the note back;
            // otherwise the local deletion goes up in the local pass.
            if (compareDeletedNoteTime(*row, note) == SyncNewer::Server)
                checkRecords(restoreLocalNote(*row, folderRow, note), SyncErrorCategory::NoteNotCreated);
            return true;
        }
        if (compareNoteTime(*row, note.updated) == SyncNewer::Server)
            updateLocalNote(*row, note, folderRow);
        return true;
    }

    // Case D: moved on the service into this notebook.
    if (!oldFolderSynced) {
        unlink();
        return true;
    }
    if (inTrash(note)) {
        // Moved there, then deleted there: the move is older than the
        // deletion, and a note in the trash never comes back by it.
        if (bits & SyncBits::Deleted)
            checkRecords(records().deleteSyncNoteDB(*row), SyncErrorCategory::NoteNotDeleted);
        else if (bits == 0 || compareNoteTime(*row, note) == SyncNewer::Server)
            checkRecords(deleteLocalCopy(*row), SyncErrorCategory::NoteNotDeleted);
        // A later local change restores the note in the local pass.
        return true;
    }
    if (bits == 0)
        updateLocalNote(*row, note, folderRow);
    else if (bits & SyncBits::Deleted) {
        // Moved there after the deletion here: the note comes back where it
        // now is; otherwise the deletion goes up in the local pass.
        if (compareDeletedNoteTime(*row, note) == SyncNewer::Server)
            checkRecords(restoreLocalNote(*row, folderRow, note), SyncErrorCategory::NoteNotCreated);
    } else if (compareNoteTime(*row, note.updated) == SyncNewer::Server)
        updateLocalNote(*row, note, folderRow);
    return true;
}

bool EvernoteSync::linkUnansweredCreate(const Data_SyncFolder& folderRow, const edam::Note& note)
{
    if (!note.__isset.attributes || !note.attributes.__isset.sourceApplication)
        return false;
    const QString mark = qs(note.attributes.sourceApplication);
    const std::optional<NoteUploadMark::Named> named = NoteUploadMark::noteOf(mark);
    if (!named)
        return false;
    // Deleted here before the answer came: the row kept for it takes the
    // copy, and the local pass deletes it there as any note deleted here,
    // unless the copy was changed there after the delete (the row keeps the
    // delete's time): then the note comes back.
    for (Data_SyncNote& kept : store_.getNoteListWillSyncDB(syncuserinfo)) {
        if (!NoteUploadMark::isForDeleted(mark, kept))
            continue;
        // This device never saw the copy: any time it has counts as a change.
        Data_SyncNote unseen = kept;
        unseen.setServupdate(0);
        const bool changedThereLater = compareDeletedNoteTime(unseen, note) == SyncNewer::Server;
        kept.setServnoteid(qs(note.guid));
        kept.setServparentfid(qs(note.notebookGuid));
        kept.setLocalparentfid(folderRow.localfolderid());
        // Until the note comes back, the copy stays unseen: a run that
        // could not bring it down leaves the next one the same choice.
        kept.setServupdate(changedThereLater ? 0 : serverSecondsFromMillis(note.updated));
        checkRecords(kept.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::NoteNotDeleted);
        if (changedThereLater)
            checkRecords(restoreLocalNote(kept, folderRow, note), SyncErrorCategory::NoteNotCreated);
        return true;
    }
    // Only the note the copy was made from: a later note that took its idx,
    // or a note of a copied data folder with the same idx, is another note.
    std::optional<Data_SyncNote> row =
        SyncStore(store_).getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(named->idx, syncuserinfo);
    if (!row || !row->servnoteid().isEmpty() || !(row->beLUpdated() & SyncBits::Created))
        return false;
    const std::optional<Data_Note> local = isSameSyncNoteDb(*row);
    if (!local || !NoteUploadMark::isFor(mark, *local))
        return false;
    row->setServnoteid(qs(note.guid));
    row->setServparentfid(qs(note.notebookGuid));
    row->setServupdate(serverSecondsFromMillis(note.updated));
    row->setBeLUpdated(SyncBits::Changed);
    checkRecords(row->updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::NoteNotChanged);
    return true;
}

void EvernoteSync::expungedNoteProcess()
{
    if (chunkDic.empty() || !chunkDic.expungedNotes)
        return;
    for (const std::string& guid : *chunkDic.expungedNotes) {
        if (checkAbort())
            return;
        expungedNoteInClient(guid);
    }
}

bool EvernoteSync::expungedNoteInClient(const std::string& guid)
{
    std::optional<Data_SyncNote> row = store_.getNoteFromSyncDBByServerNoteIdx(qs(guid), syncuserinfo);
    if (!row)
        return true;
    const std::optional<Data_SyncFolder> folder =
        store_.getFolderFromSyncDBByLocalFolderIdx(row->localparentfid(), row->servparentfid(), syncuserinfo);
    if (!folder || !folder->dosync())
        return true;
    increaseServerProgress();
    const int bits = row->beLUpdated();
    if (bits & SyncBits::Deleted)
        return true;
    if (bits != 0 && isSameSyncNoteDb(*row)) {
        // Unsent local edits are not thrown away: the note becomes a new
        // local note again and goes up at the next local pass.
        row->setServnoteid(QString());
        row->setBeLUpdated(SyncBits::Created);
        checkRecords(row->updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::NoteNotChanged);
        return true;
    }
    deleteLocalCopy(*row);
    return true;
}
