/*
 * Applies what the note service reports to the local store, and keeps the sync rows that tie local
 * folders, notes and tags to each account. The syncing account's row takes the service ids and is
 * marked as settled, while rows of other accounts are marked created, changed or deleted, as work
 * still open for them. Writes that belong together share one StoreChange, committed only after the
 * last of them succeeded. The helpers that only handle rows open none and must run inside their
 * caller's. Note downloads are the exception: their rows are written from a callback, inside the
 * change that stores the note.
 */
#include "evernote/engine/LocalRecords.h"

#include "evernote/engine/NotebookNames.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"

namespace {

QString guidOf(const edam::Notebook& b) { return QString::fromStdString(b.guid); }
QString nameOf(const edam::Notebook& b) { return QString::fromStdString(b.name); }

// This account's row of an item goes; the same item's row of every other
// account is marked deleted (assigned alone, as the store marks deletions).
template <class Row, class IsThis, class FindOther>
bool deleteRowsOfEveryAccount(const Row& row, IsThis isThisAccount, FindOther findOther)
{
    // Stops at the first write that fails, when rows of earlier accounts may already be written.
    // Callers must therefore hold a StoreChange and commit only on true.
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (isThisAccount(user)) {
            Row own = row;
            if (!own.deleteDB(user.syncsite()))
                return false;
            continue;
        }
        auto other = findOther(user);
        if (!other)
            continue;
        other->setBeLUpdated(SyncBits::Deleted);
        if (!other->updateToDB(user.syncsite()))
            return false;
    }
    return true;
}

} // namespace

// Adds a row for the folder to each account. A null notebook means there is no counterpart on the
// service: the service time is 0 and the service id empty, though this account's row still starts
// with no bits set.
bool LocalRecords::createSyncFolder(const Data_Folder& folder, const edam::Notebook* notebook)
{
    StoreChange change(*gDBAccess, "ever_create_sync_folder");
    if (!change.started())
        return false;
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        Data_SyncFolder row;
        row.setServupdate(notebook ? seconds(notebook->serviceUpdated) : 0);
        row.setLocalfolderid(folder.idx());
        row.setLocalupdate(folder.regdate().value_or(0));
        row.setUseridx(user.useridx());
        if (isThisAccount(user)) {
            row.setServfolderid(notebook ? guidOf(*notebook) : QString());
            row.setBeLUpdated(0);
        } else {
            // The other accounts do not have the folder yet, so for them it counts as newly
            // created.
            row.setBeLUpdated(SyncBits::Created);
        }
        if (!row.insertToDB(user.syncsite()))
            return false;
    }
    return change.commit();
}

// Finds a home for a notebook in one of three ways: the no-folder notebook goes to local folder 0,
// a notebook whose stripped title matches an existing folder is linked to it, and any other gets a
// new folder.
bool LocalRecords::createLocalFolder(const edam::Notebook& notebook)
{
    StoreChange change(*gDBAccess, "ever_create_local_folder");
    if (!change.started())
        return false;
    const double servTime = seconds(notebook.serviceUpdated);
    if (NotebookNames::checkNoFolderPrefix(nameOf(notebook))) {
        // When this account already has a row for folder 0, only its service id and time change;
        // other accounts' rows are not touched.
        if (auto own = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(0, account_)) {
            own->setServupdate(servTime);
            own->setServfolderid(guidOf(notebook));
            if (!own->updateToDB(account_.syncsite()))
                return false;
            return change.commit();
        }
        for (const Data_SyncUser& user : gDBAccess->getUsers()) {
            Data_SyncFolder row;
            row.setLocalfolderid(0);
            row.setServupdate(servTime);
            // No local folder record is read on this path, so the notebook's time serves as the
            // local time too.
            row.setLocalupdate(servTime);
            row.setUseridx(user.useridx());
            if (isThisAccount(user)) {
                row.setServfolderid(guidOf(notebook));
                row.setBeLUpdated(0);
            } else {
                row.setBeLUpdated(SyncBits::Created);
            }
            if (!row.insertToDB(user.syncsite()))
                return false;
        }
        return change.commit();
    }

    const QString title = NotebookNames::stripMark(nameOf(notebook), NotebookNames::kSyncedPattern);
    DBAccess::FolderRef existing = gDBAccess->getFolderWithTitle(title);
    // A title match with a negative type is not reused; a new folder is inserted instead.
    if (existing && existing->type() >= 0) {
        auto own = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(existing->idx(), account_);
        if (own && !(own->beLUpdated() & SyncBits::Deleted)) {
            own->setServfolderid(guidOf(notebook));
            // The folder was waiting to be created on the service, but its notebook now exists
            // there. Created becomes Changed, so that it goes up as an update and not as a second
            // notebook; a row with no bits set stays that way.
            if (own->beLUpdated() & SyncBits::Created)
                own->setBeLUpdated(SyncBits::Changed);
            if (!own->updateToDB(account_.syncsite()))
                return false;
        } else {
            // Without a live row the notebook would never find its folder and
            // its notes would be skipped on every run: link a new one.
            Data_SyncFolder row;
            row.setLocalfolderid(existing->idx());
            row.setLocalupdate(existing->regdate().value_or(0));
            row.setServupdate(servTime);
            row.setServfolderid(guidOf(notebook));
            row.setUseridx(account_.useridx());
            row.setBeLUpdated(0);
            if (!row.insertToDB(account_.syncsite()))
                return false;
        }
        return change.commit();
    }
    DBAccess::FolderRef created = gDBAccess->insertFolderForSync(title);
    // createSyncFolder opens a StoreChange of its own inside this one, so its commit comes first
    // and the outer one below ends the whole step.
    if (!created || !createSyncFolder(*created, &notebook))
        return false;
    return change.commit();
}

// Brings the folder and its rows in line with the notebook. Needs an open StoreChange, and alters
// the row even when it fails, which is why updateLocalFolder hands it a copy.
bool LocalRecords::updateLocalFolderRows(Data_SyncFolder& row, const edam::Notebook& notebook)
{
    row.setServupdate(seconds(notebook.serviceUpdated));
    row.setServfolderid(guidOf(notebook));
    DBAccess::FolderRef folder = gDBAccess->getFolderWithIdx(row.localfolderid());
    // Folder 0 is no real folder and has no title to rename, so anything below 1 is refused.
    if (!folder || folder->idx() < 1)
        return false;
    // The folder gets the current time, and the same value goes into each row as its local time
    // below, so the folder does not look newer than its rows.
    folder->setRegdate(Clock::now());
    folder->setTitle(NotebookNames::folderTitleFromNotebookName(nameOf(notebook)));
    folder->setSync(row.dosync());
    if (!gDBAccess->updateFolderWithFolderDataForSync(*folder))
        return false;
    const double regdate = folder->regdate().value_or(0);
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (isThisAccount(user)) {
            row.setTitle(folder->title());
            row.setLocalfolderid(folder->idx());
            row.setLocalupdate(regdate);
            // The service's name has just replaced the local one, so nothing is left to send for
            // this account.
            row.setBeLUpdated(0);
            if (!row.updateToDB(user.syncsite()))
                return false;
            continue;
        }
        auto other = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(folder->idx(), user);
        if (!other)
            continue;
        other->setLocalupdate(regdate);
        // The sync switch follows the folder, so the other accounts' rows take it over as well.
        other->setDosync(row.dosync());
        if (other->localfolderid() > 0)
            other->addBeLUpdated(SyncBits::Changed);
        if (!other->updateToDB(user.syncsite()))
            return false;
    }
    return true;
}

bool LocalRecords::updateLocalFolder(Data_SyncFolder& row, const edam::Notebook& notebook)
{
    // The no-folder notebook has no local title to follow: this counts as success, with nothing
    // written.
    if (NotebookNames::checkNoFolderPrefix(nameOf(notebook)))
        return true;
    Data_SyncFolder working = row;
    StoreChange change(*gDBAccess, "ever_update_local_folder");
    if (!change.started() || !updateLocalFolderRows(working, notebook) || !change.commit())
        return false;
    // The caller's row changes only after the commit, so on failure it does not run ahead of the
    // store.
    row = working;
    return true;
}

// Follows the notebook's sync switch. Off here and on there: switched on, merged and updated. On
// at both ends: only updated. On here and off there: switched off and updated. Off at both ends:
// nothing to do.
bool LocalRecords::clientFolderProcess(Data_SyncFolder& row, const edam::Notebook& notebook, bool serverSync)
{
    if (serverSync) {
        if (!row.dosync()) {
            // Set before the update because updateLocalFolder copies the switch from this row into
            // the folder and the other accounts' rows.
            row.setDosync(true);
            if (mergeWholeFolder)
                mergeWholeFolder(notebook);
        }
        return updateLocalFolder(row, notebook);
    }
    if (!row.dosync())
        return true;
    row.setDosync(false);
    return updateLocalFolder(row, notebook);
}

// Opens no StoreChange, so that deleting a note or a whole folder can include these rows in its
// own.
bool LocalRecords::deleteSyncNoteRows(const Data_SyncNote& row)
{
    return deleteRowsOfEveryAccount(
        row, [this](const Data_SyncUser& user) { return isThisAccount(user); },
        [&row](const Data_SyncUser& user) { return gDBAccess->getNoteFromSyncDBByLocalNoteIdx(row.localnoteid(), user); });
}

bool LocalRecords::deleteSyncFolderRows(const Data_SyncFolder& row)
{
    return deleteRowsOfEveryAccount(
        row, [this](const Data_SyncUser& user) { return isThisAccount(user); },
        [&row](const Data_SyncUser& user) {
            return gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(row.localfolderid(), user);
        });
}

// Removes the rows only and leaves the note itself alone, as when the note was already deleted
// here.
bool LocalRecords::deleteSyncNoteDB(const Data_SyncNote& row)
{
    StoreChange change(*gDBAccess, "ever_delete_sync_note");
    // The && chain keeps the order: commit is reached only when the change has started and the row
    // deletions succeeded.
    return change.started() && deleteSyncNoteRows(row) && change.commit();
}

bool LocalRecords::deleteSyncFolderDB(const Data_SyncFolder& row)
{
    StoreChange change(*gDBAccess, "ever_delete_sync_folder");
    return change.started() && deleteSyncFolderRows(row) && change.commit();
}

// The note and its rows go in one change, so a failure cannot commit the one without the other.
bool LocalRecords::deleteLocalNote(const Data_SyncNote& row, const Data_Note& note)
{
    StoreChange change(*gDBAccess, "ever_delete_local_note");
    return change.started() && gDBAccess->deleteNoteByDataForSync(&note) && deleteSyncNoteRows(row) &&
           change.commit();
}

bool LocalRecords::deleteLocalFolder(const Data_SyncFolder& row, Data_Folder& folder, bool alsoDelNote)
{
    StoreChange change(*gDBAccess, "ever_delete_local_folder");
    if (!change.started() || !gDBAccess->deleteFolderByDataForSync(&folder, alsoDelNote))
        return false;
    if (alsoDelNote) {
        // Read from this account's rows only; deleteSyncNoteRows then reaches the other accounts
        // through the local note idx.
        for (const Data_SyncNote& note : gDBAccess->getNoteListSyncDBByFolderIdx(row.localfolderid(), account_)) {
            // A row that names another notebook is passed over, even though it sits under this
            // local folder. Ids are compared without regard to case.
            if (note.servparentfid().compare(row.servfolderid(), Qt::CaseInsensitive) != 0)
                continue;
            if (!deleteSyncNoteRows(note))
                return false;
        }
    }
    return deleteSyncFolderRows(row) && change.commit();
}

// Returns false only when the rows, the tags or the extra step were refused. A download that gives
// no note for another reason still returns true, so callers cannot take true as proof that the
// note was stored.
bool LocalRecords::createLocalNote(const Data_SyncFolder& folderRow, const edam::Note& note,
                                   const std::function<bool()>& also)
{
    if (!downloadNote)
        return true;
    // The rows and tags commit in the note's own store change, opened only
    // once its pictures are fetched: the store is not held during a fetch.
    bool refused = false;
    // Captures locals by reference, so it may only run during this call. Returning false refuses
    // the download, and the flag lets the end of the method tell that from a failed fetch.
    const InsideDownload rows = [&](const Data_Note& local) {
        // The caller's extra step comes first, before any row is inserted. The split to-do code
        // uses it to remove the old to-do in the same change that stores its replacement.
        if (also && !also())
            return !(refused = true);
        for (const Data_SyncUser& user : gDBAccess->getUsers()) {
            Data_SyncNote row;
            row.setTitle(QString::fromStdString(note.title));
            row.setServupdate(seconds(note.updated));
            if (isThisAccount(user)) {
                row.setServnoteid(QString::fromStdString(note.guid));
                row.setServparentfid(QString::fromStdString(note.notebookGuid));
                row.setBeLUpdated(0);
            } else {
                // The other accounts get no service id: for them the note is new and still has to
                // go up.
                row.setBeLUpdated(SyncBits::Created);
            }
            row.setLocalnoteid(local.idx());
            row.setLocalupdate(local.regdate().value_or(0));
            row.setLocalparentfid(folderRow.localfolderid());
            row.setUseridx(user.useridx());
            if (!row.insertToDB(user.syncsite()))
                return !(refused = true);
        }
        QStringList tagGuids;
        for (const std::string& g : note.tagGuids)
            tagGuids << QString::fromStdString(g);
        // Tags are linked for this account only, since the guids come from its service.
        if (!gDBAccess->linkTagsFromServer(tagGuids, local.idx(), account_.useridx()))
            return !(refused = true);
        return true;
    };
    const std::optional<Data_Note> local = downloadNote(note, folderRow.localfolderid(), rows);
    return local.has_value() || !refused;
}

// Deletes the tag and then settles its row in each note service account, this one included.
bool LocalRecords::deleteLocalTag(const Data_SyncTag& row)
{
    StoreChange change(*gDBAccess, "ever_delete_local_tag");
    if (!change.started())
        return false;
    if (!gDBAccess->deleteTag(row.name(), true, true))
        return false;
    for (const Data_SyncUser& user : gDBAccess->getUsers()) {
        if (user.syncsite() != SyncSite::NoteService)
            continue;   // only the note service keeps tag rows
        auto tag = gDBAccess->getTagFromSyncDB(row.localtagid(), user.useridx());
        if (!tag)
            continue;
        // A row without a service id has nothing to delete there and is simply removed. One with
        // an id stays, marked deleted, so that the id is still known.
        if (tag->servtagid().isEmpty()) {
            if (!tag->deleteDB(SyncSite::NoteService))
                return false;
        } else {
            tag->setBeLUpdated(SyncBits::Deleted);
            if (!tag->updateToDB(SyncSite::NoteService))
                return false;
        }
    }
    return change.commit();
}
