// Server to local: what each listed Drive folder, document and deleted file
// means for the local side. Bookkeeping changes happen at once (each one
// store change); everything else is queued as a unit under its step.

#include "drive/engine/GoogleSync.h"

#include "drive/rules/DriveTimeRule.h"
#include "drive/rules/DriveTitleTests.h"
#include "drive/units/GoogleUnitProcess.h"
#include "drive/units/UploadMark.h"

#include "store/SyncBits.h"

namespace {
bool sameId(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// The row's local changes: a merge still owed to a switch-on from another
// device is none.
int localChangeBits(const Data_SyncFolder& row) { return row.beLUpdated() & ~SyncBits::MergeFromServer; }
} // namespace

bool GoogleSync::isRootId(const QString& id) const { return sameId(id, rootDriveFolderId); }

DriveFile GoogleSync::withTrashTime(const DriveFile& document) const
{
    // The trash left the document's modifiedDate as it was (the last edit or
    // move): its own time is that of the change that trashed it.
    DriveFile trashed = document;
    if (const QDateTime when = servTrashDates.value(document.id); when.isValid())
        trashed.modifiedDate = when;
    return trashed;
}

void GoogleSync::notebookProcess()
{
    for (const DriveFile& folder : std::as_const(servEnumFolderArray)) {
        if (checkAbort())
            return;
        if (isRootId(folder.id))
            continue;
        if (!isRootId(DriveTitles::getParentServFolderId(folder)))
            deletedNotebookInClient(folder.id);   // moved out of the root folder: gone here
        else if (DriveTitles::checkDeletedPrefix(folder.title))
            deletedPrefixNotebookInClient(folder.id);
        else if (DriveTitles::checkNoSyncPrefix(folder.title))
            notebookInClient(folder, false);
        else if (folder.trashed)
            deletedNotebookInClient(folder.id);
        else
            notebookInClient(folder, true);
    }
    deletedFolders();
}

void GoogleSync::deletedFolders()
{
    for (const DriveChange& change : std::as_const(servEnumDeletedArray)) {
        if (checkAbort())
            return;
        if (change.deleted)
            deletedNotebookInClient(change.fileId);
    }
}

void GoogleSync::notebookInClient(const DriveFile& folder, bool serverSync)
{
    std::optional<Data_SyncFolder> row = store_.getFolderFromSyncDBByServerFolderIdx(folder.id, syncuserinfo);
    if (!row) {
        if (!serverSync)
            return;
        GoogleUnitProcess* create = newUnit(UnitType::CreateLocalFolder);
        create->driveFile = folder;
        addDictionary(create, UnitType::CreateLocalFolder);
        GoogleUnitProcess* list = newUnit(UnitType::ListFolder);
        list->driveFile = folder;
        list->delegate = this;
        addDictionary(list, UnitType::ListFolder);
        return;
    }
    if (localChangeBits(*row) != 0) {
        if (row->beLUpdated() & SyncBits::Deleted)
            return;
        if (row->localfolderid() == 0) {
            row->addBeLUpdated(SyncBits::Changed);
            if (!saveRow(*row))
                storeWriteFailed(SyncErrorCategory::FolderNotChanged, folder.title);
            return;
        }
    }
    switch (DriveTimeRule::compareFolderTime(store_, *row, folder)) {
    case DriveSide::Local: {
        GoogleUnitProcess* update = newUnit(UnitType::UpdateServerFolder);
        update->itsSyncfolderdb = row;
        update->driveFile = folder;
        update->deleted = false;
        addDictionary(update, UnitType::UpdateServerFolder);
        break;
    }
    case DriveSide::Server:
        clientFolderProcess(*row, folder, serverSync);
        break;
    default:
        break;
    }
}

void GoogleSync::clientFolderProcess(Data_SyncFolder row, const DriveFile& folder, bool serverSync)
{
    if (!serverSync && !row.dosync())
        return;
    const bool switchedOn = serverSync && !row.dosync();
    if (row.dosync() != serverSync) {
        row.setDosync(serverSync);
        // Kept until the merge below has ended, so that a run cut short
        // merges the folder again.
        if (switchedOn)
            row.addBeLUpdated(SyncBits::MergeFromServer);
        if (!saveRow(row)) {
            storeWriteFailed(SyncErrorCategory::FolderNotChanged, folder.title);
            return;
        }
    }
    GoogleUnitProcess* update = newUnit(UnitType::UpdateLocalFolder);
    update->itsSyncfolderdb = row;
    update->driveFile = folder;
    addDictionary(update, UnitType::UpdateLocalFolder);
    if (switchedOn) {
        // Sync switched on from another device: the whole folder is merged.
        GoogleUnitProcess* list = newUnit(UnitType::ListFolder);
        list->itsSyncfolderdb = row;
        list->driveFile = folder;
        list->delegate = this;
        addDictionary(list, UnitType::ListFolder);
    }
}

bool GoogleSync::recreateFolderWithNotes(Data_SyncFolder row)
{
    auto change = store_.change("drive_recreate_folder");
    if (!change.started())
        return false;
    for (Data_SyncNote note : store_.getNoteListSyncDBByFolderIdx(row.localfolderid(), syncuserinfo)) {
        note.setServnoteid(QString());
        note.setServparentfid(QString());
        note.setBeLUpdated(SyncBits::Created);
        note.setBeSUpdated(0);
        if (!saveRow(note))
            return false;
    }
    row.setServfolderid(QString());
    row.setBeLUpdated(SyncBits::Created);
    if (!saveRow(row))
        return false;
    return change.commit();
}

void GoogleSync::deletedNotebookInClient(const QString& serverFolderId)
{
    std::optional<Data_SyncFolder> row = store_.getFolderFromSyncDBByServerFolderIdx(serverFolderId, syncuserinfo);
    if (!row || !row->dosync())
        return;
    if (row->beLUpdated() & SyncBits::Deleted)
        return;
    bool localChanges = localChangeBits(*row) != 0;
    // Before a merge owed to a switch-on ended, a note not yet on Drive is a
    // local change too.
    const bool mergeOwed = row->beLUpdated() & SyncBits::MergeFromServer;
    if (!localChanges) {
        for (const Data_SyncNote& note : store_.getNoteListSyncDBByFolderIdx(row->localfolderid(), syncuserinfo)) {
            if (note.beLUpdated() & SyncBits::Deleted)
                continue;
            if (note.beLUpdated() != 0 || (mergeOwed && note.servnoteid().isEmpty())) {
                localChanges = true;
                break;
            }
        }
    }
    if (localChanges) {
        // The local side wins: the folder and its notes are sent anew.
        if (!recreateFolderWithNotes(*row))
            storeWriteFailed(SyncErrorCategory::FolderNotChanged, QString());
        return;
    }
    if (row->localfolderid() == 0)
        return;
    const std::shared_ptr<Data_Folder> folder = isSameSyncFolderDb(*row);
    const bool deleted = folder ? GoogleUnitProcess::deleteLocalFolder(store_, *row, *folder, true, syncuserinfo)
                                : GoogleUnitProcess::deleteSyncFolderDB(store_, *row, syncuserinfo);
    if (!deleted)
        storeWriteFailed(SyncErrorCategory::FolderNotDeleted, folder ? folder->title() : QString());
}

void GoogleSync::deletedPrefixNotebookInClient(const QString& serverFolderId)
{
    std::optional<Data_SyncFolder> row = store_.getFolderFromSyncDBByServerFolderIdx(serverFolderId, syncuserinfo);
    if (!row || !row->dosync() || (row->beLUpdated() & SyncBits::Deleted))
        return;
    if (!recreateFolderWithNotes(*row))
        storeWriteFailed(SyncErrorCategory::FolderNotChanged, QString());
}

void GoogleSync::noteProcess()
{
    for (const DriveFile& document : std::as_const(servEnumNoteArray)) {
        if (checkAbort())
            return;
        const QString parent = DriveTitles::getParentServFolderId(document);
        const std::optional<Data_SyncFolder> folderRow = checkExistClientFolder(parent);
        if (!folderRow || (folderRow->beLUpdated() & SyncBits::Deleted))
            continue;
        noteInClientWithFolder(*folderRow, document, parent);
    }
    deletedNoteInClient();
}

void GoogleSync::noteInClientWithFolder(const Data_SyncFolder& folderRow, const DriveFile& document,
                                        const QString& parentId)
{
    std::optional<Data_SyncNote> row = store_.getNoteFromSyncDBByServerNoteIdx(document.id, syncuserinfo);
    auto localNote = [&] { return row ? isSameSyncNoteDb(*row) : std::nullopt; };
    auto oldFolderRow = [&] {
        return store_.getFolderFromSyncDBByLocalFolderIdx2(row->localparentfid(), syncuserinfo);
    };
    auto unlink = [&] {
        row->setServnoteid(QString());
        row->setBeLUpdated(0);
        row->setBeSUpdated(0);
        if (!saveRow(*row))
            storeWriteFailed(SyncErrorCategory::NoteNotChanged, document.title);
    };
    auto forgetRow = [&] {
        if (!GoogleUnitProcess::deleteSyncNoteDB(store_, *row, syncuserinfo))
            storeWriteFailed(SyncErrorCategory::NoteNotDeleted, document.title);
    };
    auto deleteLocally = [&] {
        const std::optional<Data_Note> note = localNote();
        const bool deleted = note ? GoogleUnitProcess::deleteLocalNote(store_, *row, *note, syncuserinfo)
                                  : GoogleUnitProcess::deleteSyncNoteDB(store_, *row, syncuserinfo);
        if (!deleted)
            storeWriteFailed(SyncErrorCategory::NoteNotDeleted, document.title);
    };
    auto queue = [&](int type) {
        GoogleUnitProcess* unit = newUnit(type);
        unit->itsSyncfolderdb = folderRow;
        unit->itsSyncnotedb = row;
        unit->driveFile = document;
        addDictionary(unit, type);
        return unit;
    };
    // A note deleted here meets a change there: the later of the two holds.
    // A change there after the deletion brings the note back as a new local
    // note; otherwise the local pass sends the deletion.
    auto deletedHereMeetsChange = [&] {
        if (compareDeletedNoteTimes(*row, document.modifiedSeconds()) != SyncNewer::Server)
            return;
        if (!GoogleUnitProcess::deleteSyncNoteDB(store_, *row, syncuserinfo)) {
            storeWriteFailed(SyncErrorCategory::NoteNotDeleted, document.title);
            return;
        }
        row.reset();
        queue(UnitType::CreateLocalNote);
    };
    const bool sameParent = row && row->servparentfid().compare(parentId, Qt::CaseInsensitive) == 0;

    if (!folderRow.dosync()) {
        if (!row || sameParent)
            return;
        const std::optional<Data_SyncFolder> old = oldFolderRow();
        if (!old || !old->dosync()) {
            unlink();
            return;
        }
        const std::optional<Data_Note> note = localNote();
        if (!note) {
            forgetRow();
            return;
        }
        if (row->beLUpdated() != 0) {
            if (row->beLUpdated() & SyncBits::Deleted) {
                forgetRow();
                return;
            }
            if (DriveTimeRule::compareNoteTime(store_, *row, document) == DriveSide::Local) {
                // The local note goes only once its changes are on Drive.
                GoogleUnitProcess* update = queue(UnitType::UpdateServerNote);
                deleteAfterUpload_.insert(update, row->localnoteid());
                return;
            }
        }
        deleteLocally();
        return;
    }
    if (row) {
        if (!sameParent) {
            const std::optional<Data_SyncFolder> old = oldFolderRow();
            if (!old || !old->dosync()) {
                unlink();
                return;
            }
            if (document.trashed) {
                // Moved there, then trashed there: the move is older than
                // the trash, and a trashed document never brings the note
                // back by it. A local change later than the trash (not the
                // move) takes it out of the trash in the local pass's upload.
                if (row->beLUpdated() & SyncBits::Deleted)
                    forgetRow();
                else if (row->beLUpdated() == 0
                         || DriveTimeRule::compareNoteTime(store_, *row, withTrashTime(document)) == DriveSide::Server)
                    deleteLocally();
                return;
            }
            if (row->beLUpdated() & SyncBits::Deleted) {
                deletedHereMeetsChange();
                return;
            }
        } else if (document.trashed) {
            if (row->beLUpdated() != 0) {
                if (row->beLUpdated() & SyncBits::Deleted) {
                    forgetRow();
                    return;
                }
                // A later local change takes the same document out of the
                // trash in the local pass's upload.
                if (DriveTimeRule::compareNoteTime(store_, *row, withTrashTime(document)) != DriveSide::Server)
                    return;
            }
            deleteLocally();
            return;
        } else if (row->beLUpdated() & SyncBits::Deleted) {
            deletedHereMeetsChange();
            return;
        }
        switch (DriveTimeRule::compareNoteTime(store_, *row, document)) {
        case DriveSide::Local:
            queue(UnitType::UpdateServerNote);
            break;
        case DriveSide::Server:
            queue(UnitType::UpdateLocalNote);
            break;
        default:
            break;
        }
        return;
    }
    if (document.trashed || DriveTitles::isSameFolderSettingNote(document))
        return;
    if (std::optional<Data_SyncNote> unsaved = UploadMark::unsavedRow(store_, document, syncuserinfo,
                                                                      folderRow.localfolderid())) {
        // Sent by a run that ended before the row was saved: linked, and
        // sent again as an update (the note may have changed since).
        unsaved->setServnoteid(document.id);
        unsaved->setBeSUpdated(0);
        unsaved->setServparentfid(parentId);
        unsaved->setServupdate(document.modifiedSeconds());
        unsaved->setBeLUpdated(SyncBits::Changed);
        if (!saveRow(*unsaved))
            storeWriteFailed(SyncErrorCategory::NoteNotChanged, document.title);
        return;
    }
    if (UploadMark::isSecondCopy(store_, document, syncuserinfo))
        return;
    if (std::optional<Data_SyncNote> kept = UploadMark::deletedRow(store_, document, syncuserinfo)) {
        // Its note was deleted here before the row was saved: the row kept
        // for it takes the document, still marked deleted (with the delete's
        // time), and the local pass trashes it as any note deleted here;
        // unless the document was changed there after the delete, which
        // brings the note back. This device never saw the document: any
        // time it has counts as a change.
        Data_SyncNote unseen = *kept;
        unseen.setServupdate(0);
        if (compareDeletedNoteTimes(unseen, document.modifiedSeconds()) == SyncNewer::Server) {
            if (!GoogleUnitProcess::deleteSyncNoteDB(store_, *kept, syncuserinfo)) {
                storeWriteFailed(SyncErrorCategory::NoteNotDeleted, document.title);
                return;
            }
            queue(UnitType::CreateLocalNote);
            return;
        }
        kept->setServnoteid(document.id);
        kept->setBeSUpdated(0);
        kept->setServparentfid(parentId);
        kept->setLocalparentfid(folderRow.localfolderid());
        kept->setServupdate(document.modifiedSeconds());
        if (!saveRow(*kept))
            storeWriteFailed(SyncErrorCategory::NoteNotDeleted, document.title);
        return;
    }
    if (const std::optional<Data_SyncNote> split =
            GoogleUnitProcess::findDivideCreatedLocalNote(store_, syncuserinfo)) {
        GoogleUnitProcess* check = newUnit(UnitType::CheckSplitTodo);
        check->itsSyncfolderdb = folderRow;
        check->itsSyncnotedb = split;
        check->driveFile = document;
        check->delegate = this;
        addDictionary(check, UnitType::CheckSplitTodo);
        return;
    }
    queue(UnitType::CreateLocalNote);
}

void GoogleSync::deletedNoteInClient()
{
    for (const DriveChange& change : std::as_const(servEnumDeletedArray)) {
        if (checkAbort())
            return;
        if (change.deleted)
            deletedNotes(change.fileId);
    }
}

void GoogleSync::deletedNotes(const QString& serverNoteId)
{
    std::optional<Data_SyncNote> row = store_.getNoteFromSyncDBByServerNoteIdx(serverNoteId, syncuserinfo);
    if (!row)
        return;
    const std::optional<Data_SyncFolder> old =
        store_.getFolderFromSyncDBByLocalFolderIdx2(row->localparentfid(), syncuserinfo);
    if (old && !old->dosync())
        return;
    if (row->beLUpdated() & SyncBits::Deleted) {
        if (!GoogleUnitProcess::deleteSyncNoteDB(store_, *row, syncuserinfo))
            storeWriteFailed(SyncErrorCategory::NoteNotDeleted, QString());
        return;
    }
    const std::optional<Data_Note> note = isSameSyncNoteDb(*row);
    if (note && row->beLUpdated() != 0) {
        // Unsent local edits outweigh the deletion: the note stays and goes
        // up again as a new document.
        row->setServnoteid(QString());
        row->setServparentfid(QString());
        row->setBeLUpdated(SyncBits::Created);
        row->setBeSUpdated(0);
        if (!saveRow(*row))
            storeWriteFailed(SyncErrorCategory::NoteNotChanged, note->title());
        return;
    }
    const bool deleted = note ? GoogleUnitProcess::deleteLocalNote(store_, *row, *note, syncuserinfo)
                              : GoogleUnitProcess::deleteSyncNoteDB(store_, *row, syncuserinfo);
    if (!deleted)
        storeWriteFailed(SyncErrorCategory::NoteNotDeleted, note ? note->title() : QString());
}
