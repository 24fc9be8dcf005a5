// The engine's side of the local records: the conflict rule on the service's
// times, the records of a run (notes come down through the run's transfer),
// and the rewrite of a local note from its service copy.
#include "evernote/engine/EvernoteSync.h"

#include "model/EditingNote.h"
#include "store/ports/NoteServiceStore.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcEvernoteSync)

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
} // namespace

SyncNewer EvernoteSync::compareNoteTime(const Data_SyncNote& row, int64_t serviceUpdatedMs)
{
    return compareNoteTimes(row, serverSecondsFromMillis(serviceUpdatedMs), store_.getNoteWithIdx(row.localnoteid()));
}

SyncNewer EvernoteSync::compareNoteTime(const Data_SyncNote& row, const edam::Note& serviceNote)
{
    int64_t changed = serviceNote.updated;
    const bool trashed = serviceNote.__isset.deleted && serviceNote.deleted != 0 && !serviceNote.active;
    if (trashed)
        changed = std::max(changed, serviceNote.deleted);
    return compareNoteTime(row, changed);
}

SyncNewer EvernoteSync::compareDeletedNoteTime(const Data_SyncNote& row, const edam::Note& serviceNote)
{
    return compareDeletedNoteTimes(row, serverSecondsFromMillis(serviceNote.updated));
}

bool EvernoteSync::restoreLocalNote(const Data_SyncNote& row, const Data_SyncFolder& folderRow, const edam::Note& note)
{
    // Not restored is not deleted: the copy there is the later one.
    auto keepBoth = [&] {
        restoreFailed_.insert(row.idx());
        updateCountHeld_ = true;   // the next run meets the note again
    };
    ServiceError failure;
    std::optional<edam::Note> full;
    {
        const NoteServiceClient::OneNoteCalls oneNote;
        full = getNoteWithSNoteGuid(note.guid, true, false, false, false, nullptr, &failure);
    }
    if (!full) {
        fileNoteCallFailure(failure, SyncErrorCategory::NoteNotCreated, -1, qs(note.title));
        keepBoth();
        return true;
    }
    const int site = syncuserinfo.syncsite();
    const bool written = createLocalNote(folderRow, *full, [row, site] {
        Data_SyncNote gone = row;
        return gone.deleteDB(site);
    });
    // The row goes only with the note stored: a download that failed (and
    // named the note) leaves it as it was.
    const std::optional<Data_SyncNote> after = store_.getNoteFromSyncDBByServerNoteIdx(qs(note.guid), syncuserinfo);
    if (written && after && (after->beLUpdated() & SyncBits::Deleted))
        keepBoth();
    return written;
}

SyncNewer EvernoteSync::compareFolderTime(const Data_SyncFolder& row, const edam::Notebook& notebook)
{
    std::optional<double> localTime;
    if (NoteServiceStore::FolderRef folder = store_.getFolderWithIdx(row.localfolderid()))
        localTime = folder->regdate().value_or(0);
    return compareSyncTimes(row.servupdate(), serverSecondsFromMillis(notebook.serviceUpdated), row.localupdate(),
                            localTime);
}

EvernoteNoteTransfer* EvernoteSync::transfer()
{
    std::shared_ptr<NoteServiceClient> client = noteStore();
    if (!client)
        return nullptr;
    if (!transfer_ || transferClient_ != client) {
        EvernoteNoteTransfer::Hooks hooks;
        hooks.sendChangesUpdateCount = [this](int usn) { sendChangesUpdateCountProcess(usn); };
        hooks.holdUpdateCount = [this] { updateCountHeld_ = true; };
        transfer_ = std::make_unique<EvernoteNoteTransfer>(store_, *this, *client, *text_, *dates_, std::move(hooks));
        transferClient_ = client;
    }
    return transfer_.get();
}

LocalRecords EvernoteSync::runRecords()
{
    LocalRecords r(store_, syncuserinfo);
    r.downloadNote = [this](const edam::Note& note, int folderIdx,
                            const LocalRecords::InsideDownload& inside) -> std::optional<Data_Note> {
        EvernoteNoteTransfer* t = transfer();
        if (!t)
            return std::nullopt;
        NoteReadAhead::Ready* ahead = aheadNote_ && aheadNote_->note.guid == note.guid ? &*aheadNote_ : nullptr;
        return t->downloadNote(note, folderIdx, inside, ahead);
    };
    r.mergeWholeFolder = [this](const edam::Notebook& notebook) { compareChunkAndServFolder(notebook); };
    return r;
}

bool EvernoteSync::createLocalNote(const Data_SyncFolder& folderRow, const edam::Note& fullNote,
                                   const std::function<bool()>& also)
{
    return runRecords().createLocalNote(folderRow, fullNote, also);
}

bool EvernoteSync::deleteLocalCopy(const Data_SyncNote& row)
{
    if (const std::optional<Data_Note> local = isSameSyncNoteDb(row))
        return records().deleteLocalNote(row, *local);
    return records().deleteSyncNoteDB(row);
}

bool EvernoteSync::updateLocalNote(Data_SyncNote& row, const edam::Note& note, const Data_SyncFolder& folderRow)
{
    ServiceError failure;
    std::optional<edam::Note> full;
    {
        const NoteServiceClient::OneNoteCalls oneNote;
        full = getNoteWithSNoteGuid(note.guid, true, false, false, false, nullptr, &failure);
    }
    if (!full) {
        if (fileNoteCallFailure(failure, SyncErrorCategory::NoteNotChanged, row.localnoteid(), qs(note.title)))
            updateCountHeld_ = true;   // the next run meets the note again
        return false;
    }
    EvernoteNoteTransfer* t = transfer();
    if (!t)
        return false;

    const bool movedOnService = qs(full->notebookGuid).compare(row.servparentfid(), Qt::CaseInsensitive) != 0;
    bool fromSyncedFolder = false;
    if (movedOnService) {
        const std::optional<Data_SyncFolder> oldFolder =
            store_.getFolderFromSyncDBByLocalFolderIdx2(row.localparentfid(), syncuserinfo);
        fromSyncedFolder = oldFolder && oldFolder->dosync();
        const bool inTrash = full->__isset.deleted && full->deleted != 0 && !full->active;
        if (!fromSyncedFolder && !inTrash) {
            // Coming from a folder that is not synced here: a note of its own
            // (fetched, then stored in its own change).
            createLocalNote(folderRow, *full);
            return true;
        }
    }
    // The pictures come first: the store is not held while the service answers.
    std::optional<EvernoteNoteTransfer::Rewrite> rewrite = t->prepare2Note(row.localnoteid(), *full);
    if (!rewrite)
        return true;

    // The whole rewrite is one store change: a process ending in the middle
    // leaves the note and its rows as they were, and the next run meets the
    // same service change again.
    StoreChange change = store_.change("ever_update_local_note");
    if (!change.started())
        return true;
    Data_SyncNote working = row;
    std::optional<Data_Note> local = store_.getNoteWithIdx(working.localnoteid());
    const double updatedSeconds = serverSecondsFromMillis(full->updated);

    if (movedOnService) {
        if (fromSyncedFolder) {
            // Moved on the service between synced folders: move it here too.
            if (local) {
                local->setFolderidx(folderRow.localfolderid());
                if (!store_.updateNoteWithNoteData(*local, true))
                    return true;
            }
            working.setServparentfid(qs(full->notebookGuid));
            working.setLocalparentfid(folderRow.localfolderid());
            working.setServupdate(updatedSeconds);
            working.setLocalupdate(local ? local->regdate().value_or(0) : 0);
            if (!working.updateToDB(syncuserinfo.syncsite()))
                return true;
            for (const Data_SyncUser& user : store_.getUsers()) {
                if (user.useridx() == syncuserinfo.useridx() && user.syncsite() == syncuserinfo.syncsite())
                    continue;
                auto other = store_.getNoteFromSyncDBByLocalNoteIdx(working.localnoteid(), user);
                if (!other)
                    continue;
                other->setLocalparentfid(folderRow.localfolderid());
                other->setLocalupdate(local ? local->regdate().value_or(0) : 0);
                other->addBeLUpdated(SyncBits::Changed | SyncBits::Moved);
                if (!other->updateToDB(user.syncsite()))
                    return true;
            }
        }
    }

    QStringList tagGuids;
    for (const std::string& g : full->tagGuids)
        tagGuids << qs(g);
    if (!store_.linkTagsFromServer(tagGuids, working.localnoteid(), syncuserinfo.useridx()))
        return true;
    const std::optional<Data_Note> rewritten = t->store2Note(*rewrite);
    if (!rewritten)
        return true;
    const double regdate = rewritten->regdate().value_or(0);
    // The rewrite puts the note in the folder of its notebook: one moved here
    // since the last sync goes back there, and its rows say so.
    const bool movedBack = working.localparentfid() != rewritten->folderidx();
    working.setServupdate(updatedSeconds);
    working.setServnoteid(qs(full->guid));
    working.setServparentfid(qs(full->notebookGuid));
    working.setLocalnoteid(rewritten->idx());
    working.setLocalparentfid(rewritten->folderidx());
    working.setLocalupdate(regdate);
    working.setBeLUpdated(0);
    working.setBeSUpdated(0);
    if (!working.updateToDB(syncuserinfo.syncsite()))
        return true;
    for (const Data_SyncUser& user : store_.getUsers()) {
        if (user.useridx() == syncuserinfo.useridx() && user.syncsite() == syncuserinfo.syncsite())
            continue;
        auto other = store_.getNoteFromSyncDBByLocalNoteIdx(rewritten->idx(), user);
        if (!other)
            continue;
        other->setLocalupdate(regdate);
        other->addBeLUpdated(SyncBits::Changed);
        if (movedBack && !(other->beLUpdated() & SyncBits::Deleted)) {
            other->setLocalparentfid(rewritten->folderidx());
            other->addBeLUpdated(SyncBits::Moved);
        }
        if (!other->updateToDB(user.syncsite()))
            return true;
    }
    if (!change.commit())
        return true;
    t->settle2Note(*rewrite);
    row = working;
    // An editor showing this note answers the notice.
    postSyncRewroteNote(rewritten->idx());
    return true;
}
