// Local to server: which local folder and note changes become which units.

#include "drive/engine/GoogleSync.h"

#include "drive/units/GoogleUnitProcess.h"

#include "model/EditingNote.h"
#include "store/SyncBits.h"

// Turns pending local changes, read as bits on the sync rows, into units queued by step, and
// changes or deletes a row directly where its state can be settled in the store. Folder rows are
// handled in one pass, folder deletions in another and notes in a third. The folder and note
// passes look into stepDictionary for work the server pass already queued, so they count on that
// pass having run first. A pass ends early on an abort, checked before each row, or on a failed
// store write, which is reported through storeWriteFailed.
void GoogleSync::localToServerSyncNotebook()
{
    for (Data_SyncFolder row : store_.getFolderListWillSyncDB(syncuserinfo)) {
        if (checkAbort())
            return;
        // The root row has id 0 and skips this lookup. A row whose folder is not found still goes
        // on to the tests below.
        if (row.localfolderid() > 0) {
            const auto folder = store_.getFolderWithIdx(row.localfolderid());
            if (folder && folder->type() < 0)
                continue;   // mirrors of a calendar or reminder list never go up
        }
        // Deleted folders are left to localToServerSyncWillDeleteNotebook, which picks up the rows
        // skipped here.
        const int bits = row.beLUpdated();
        if (bits & SyncBits::Deleted)
            continue;
        auto queueUpdate = [&] {
            GoogleUnitProcess* update = newUnit(UnitType::UpdateServerFolder);
            update->itsSyncfolderdb = row;
            update->deleted = false;
            addDictionary(update, UnitType::UpdateServerFolder);
        };
        auto queueCreate = [&] {
            GoogleUnitProcess* create = newUnit(UnitType::CreateServerFolder);
            create->itsSyncfolderdb = row;
            create->rootDriveFolderId = rootDriveFolderId;
            addDictionary(create, UnitType::CreateServerFolder);
        };
        // Tested before the other bits, so a folder with sync off is never created or merged from
        // here. Without a Drive id it gets no unit at all, and its bits stay as they are.
        if (!row.dosync()) {
            if (!row.servfolderid().isEmpty())
                queueUpdate();   // the Drive folder takes the sync-off title
            continue;
        }
        auto queueMerge = [&] {
            GoogleUnitProcess* list = newUnit(UnitType::ListFolder);
            list->itsSyncfolderdb = row;
            list->rootDriveFolderId = rootDriveFolderId;
            list->delegate = this;
            addDictionary(list, UnitType::ListFolder);
        };
        // Comes before the Created test: a row with both CompareFolder and Created and no Drive id
        // gets a CreateServerFolder and a ListFolder unit here, and does not reach the Created
        // branch.
        if (bits & SyncBits::CompareFolder) {
            if (!row.servfolderid().isEmpty())
                queueUpdate();
            else
                queueCreate();
            queueMerge();
        } else if ((bits & SyncBits::MergeFromServer) && !row.servfolderid().isEmpty()) {
            // A merge another device's switch-on began and an earlier run did
            // not end: merged again (not when this run's server pass has
            // queued it already). The Drive folder needs no change for it.
            if (bits & SyncBits::Changed)
                queueUpdate();
            if (!mergeQueued(row))
                queueMerge();
        } else if (bits & SyncBits::Created) {
            // A row that owes a merge but has no Drive id can also get here. A negative local id
            // matches neither case below, so nothing is queued and Created stays set.
            if (row.localfolderid() > 0) {
                queueCreate();
            } else if (row.localfolderid() == 0) {
                // The root needs no creation: its notes live in it.
                row.setBeLUpdated(0);
                if (!saveRow(row)) {
                    storeWriteFailed(SyncErrorCategory::FolderNotChanged, kDriveRootFolderTitle);
                    return;
                }
            }
        } else if (bits & SyncBits::Changed) {
            queueUpdate();
        }
    }
}

bool GoogleSync::mergeQueued(const Data_SyncFolder& row) const
{
    // Folders are matched by local id. The server pass also queues ListFolder units that carry
    // only a driveFile, for folders new to this device, hence the test that a unit has a folder
    // row at all.
    const auto queued = stepDictionary.find(UnitType::ListFolder);
    if (queued == stepDictionary.end())
        return false;
    for (const GoogleUnitProcess* unit : queued->second) {
        if (unit->itsSyncfolderdb && unit->itsSyncfolderdb->localfolderid() == row.localfolderid())
            return true;
    }
    return false;
}

GoogleUnitProcess* GoogleSync::queuedUpload(const Data_SyncNote& row, int step) const
{
    // Looks under the one given step only: an upload queued as UpdateServerNote is not found when
    // asking for CreateServerNote. The result is the queued unit itself, so a caller that changes
    // it changes what will run.
    const auto queued = stepDictionary.find(step);
    if (queued == stepDictionary.end())
        return nullptr;
    for (GoogleUnitProcess* unit : queued->second) {
        if (unit->itsSyncnotedb && unit->itsSyncnotedb->idx() == row.idx())
            return unit;
    }
    return nullptr;
}

void GoogleSync::localToServerSyncWillDeleteNotebook()
{
    for (const Data_SyncFolder& row : store_.getFolderListWillSyncDB(syncuserinfo)) {
        if (checkAbort())
            return;
        if (!(row.beLUpdated() & SyncBits::Deleted))
            continue;
        if (row.servfolderid().isEmpty()) {
            // Never reached Drive: nothing there to remove or mark.
            if (!GoogleUnitProcess::deleteSyncFolderDB(store_, row, syncuserinfo)) {
                storeWriteFailed(SyncErrorCategory::FolderNotDeleted, QString());
                return;
            }
            continue;
        }
        // A folder with sync on is removed on Drive; one with sync off is kept there and gets an
        // update with its deleted flag set.
        if (row.dosync()) {
            GoogleUnitProcess* remove = newUnit(UnitType::DeleteServerFolder);
            remove->itsSyncfolderdb = row;
            addDictionary(remove, UnitType::DeleteServerFolder);
        } else {
            GoogleUnitProcess* mark = newUnit(UnitType::UpdateServerFolder);
            mark->itsSyncfolderdb = row;
            mark->deleted = true;
            addDictionary(mark, UnitType::UpdateServerFolder);
        }
    }
}

void GoogleSync::localToServerSyncNote()
{
    const QList<Data_SyncNote> changes = store_.getNoteListWillSyncDB(syncuserinfo);
    // This pass writes note rows only: each folder's row is read once.
    QHash<int, std::optional<Data_SyncFolder>> folders;
    for (Data_SyncNote row : changes) {
        if (checkAbort())
            return;
        // A folder that was not found is remembered too, as an empty optional, so its notes do not
        // ask the store again.
        auto known = folders.find(row.localparentfid());
        if (known == folders.end())
            known = folders.insert(row.localparentfid(), store_.getFolderFromSyncDBByLocalFolderIdx2(
                                                             row.localparentfid(), syncuserinfo));
        const std::optional<Data_SyncFolder> folder = *known;
        // A snapshot: later changes to the row's bits do not show in it.
        const int bits = row.beLUpdated();
        // Changes the row in memory only; the new parent lasts through a saveRow or the unit that
        // carries the row. While the folder itself has no Drive id yet, the parent set here is
        // empty.
        auto fixParent = [&] {
            if (folder && row.localparentfid() == folder->localfolderid())
                row.setServparentfid(folder->servfolderid());
        };
        auto queue = [&](int type, bool withFolder, bool link) -> GoogleUnitProcess* {
            // The server pass may have queued this note's upload already (its
            // document came with the changes, older than the note): the
            // note goes up once.
            // It goes with the row as this pass made it (its new parent).
            if (type == UnitType::UpdateServerNote || type == UnitType::CreateServerNote) {
                if (GoogleUnitProcess* queued = queuedUpload(row, type)) {
                    queued->itsSyncnotedb = row;
                    if (withFolder)
                        queued->itsSyncfolderdb = folder;
                    return queued;
                }
            }
            GoogleUnitProcess* unit = newUnit(type);
            if (withFolder)
                unit->itsSyncfolderdb = folder;
            unit->itsSyncnotedb = row;
            unit->link = link;
            addDictionary(unit, type);
            return unit;
        };
        const std::optional<Data_Note> note = isSameSyncNoteDb(row);
        if (!note) {
            // Never on Drive (the server pass found no document left by an
            // unanswered create): only the row goes.
            if (row.servnoteid().isEmpty()) {
                if (!row.deleteDB(syncuserinfo.syncsite())) {
                    storeWriteFailed(SyncErrorCategory::NoteNotDeleted, QString());
                    return;
                }
                continue;
            }
            // With sync off, or with no folder row, nothing is queued and the row stays.
            if (folder && folder->dosync())
                queue(UnitType::DeleteServerNote, false, false);
            continue;
        }
        const bool open = note->idx() == editingNoteIdx.load();
        if (folder && folder->dosync()) {
            if (open)
                continue;   // sent by a later run, once the editor let go
            // Deleted outranks the other bits: a note both Created and Deleted that has no Drive
            // id just loses its row, with no unit queued.
            if (bits & SyncBits::Deleted) {
                if (!row.servnoteid().isEmpty()) {
                    fixParent();
                    queue(UnitType::DeleteServerNote, true, false);
                    increaseLocalProgress();
                } else if (!row.deleteDB(syncuserinfo.syncsite())) {
                    storeWriteFailed(SyncErrorCategory::NoteNotDeleted, note->title());
                    return;
                }
            } else if (bits & SyncBits::RollCopy) {
                fixParent();
                if (!saveRow(row)) {
                    storeWriteFailed(SyncErrorCategory::NoteNotChanged, note->title());
                    return;
                }
                // Queues the updates of the LegacyChanged rows along with the FindSplitTodo unit.
                // The queuedUpload test keeps a second RollCopy row from adding them again, and
                // when the outer loop reaches one of them as an update, queue() refreshes the unit
                // instead of adding another.
                for (const Data_SyncNote& other : changes) {
                    if ((other.beLUpdated() & SyncBits::LegacyChanged) && !queuedUpload(other, UnitType::UpdateServerNote)) {
                        GoogleUnitProcess* update = newUnit(UnitType::UpdateServerNote);
                        update->itsSyncfolderdb = folder;
                        update->itsSyncnotedb = other;
                        addDictionary(update, UnitType::UpdateServerNote);
                    }
                }
                GoogleUnitProcess* find = queue(UnitType::FindSplitTodo, true, false);
                find->delegate = this;
            } else if (bits & SyncBits::Created) {
                fixParent();
                queue(UnitType::CreateServerNote, true, false);
            } else if (bits & (SyncBits::Changed | SyncBits::Moved | SyncBits::LegacyChanged)) {
                if (bits & SyncBits::Moved) {
                    // The old folder is found through the row's Drive parent, so this lookup has
                    // to come before fixParent overwrites that parent with the new folder's id.
                    const std::optional<Data_SyncFolder> was =
                        store_.getFolderFromSyncDBByServerFolderIdx(row.servparentfid(), syncuserinfo);
                    if (was && !was->dosync()) {
                        // Out of a folder whose sync is off: created anew.
                        row.setServparentfid(folder->servfolderid());
                        row.setServnoteid(QString());
                        row.setBeLUpdated(SyncBits::Created);
                        row.setBeSUpdated(0);
                        if (!saveRow(row)) {
                            storeWriteFailed(SyncErrorCategory::NoteNotChanged, note->title());
                            return;
                        }
                    }
                }
                fixParent();
                // Reads the row's bits again, since the move above may have replaced them. A note
                // from a folder with sync off still has Moved in the snapshot, but its row now
                // says Created and has no Drive id, so it goes up as CreateServerNote.
                const bool create = row.servnoteid().isEmpty() || (row.beLUpdated() & SyncBits::Created);
                queue(create ? UnitType::CreateServerNote : UnitType::UpdateServerNote, true, false);
            }
            continue;
        }
        if (folder && !folder->dosync()) {
            if (open || !(bits & SyncBits::Moved))
                continue;
            const std::optional<Data_SyncFolder> was =
                store_.getFolderFromSyncDBByServerFolderIdx(row.servparentfid(), syncuserinfo);
            // Moved from a synced folder into one with sync off: the document is to leave Drive,
            // and this is the one place that sets link on the unit. If the old folder was not
            // synced either, or is unknown, clearing the bits settles the move.
            if (was && was->dosync()) {
                queue(UnitType::DeleteServerNote, true, true);
            } else {
                row.setBeLUpdated(0);
                if (!saveRow(row)) {
                    storeWriteFailed(SyncErrorCategory::NoteNotChanged, note->title());
                    return;
                }
            }
            continue;
        }
        // Without a folder row only a deletion can still be sent; other changes wait with their
        // bits set.
        if (!folder && (bits & SyncBits::Deleted))
            queue(UnitType::DeleteServerNote, false, false);
    }
}
