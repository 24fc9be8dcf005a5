// Folder units: a local folder for a Drive folder (10) or from it (11), a
// Drive folder for a local folder (20), its rename or "[Deleted]" mark (21)
// and its removal to the trash (25).

#include "drive/units/GoogleUnitProcess.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/rules/DriveTitleTests.h"
#include "drive/units/SyncRowBookkeeping.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"
#include "toolkit/text/FunctionText.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The pattern takes the blanks around and inside the brackets with it and ignores case, so "[ sync
// off ]  Work" leaves "Work". It is built on the first call and then shared by reference.
const QRegularExpression& syncOffMark()
{
    static const QRegularExpression re(QStringLiteral("\\s*\\[\\s*Sync\\s+Off\\s*\\]\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& deletedMark()
{
    static const QRegularExpression re(QStringLiteral("\\s*\\[\\s*Deleted\\s*\\]\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A folder whose sync was switched on (here or on another device) keeps its
// whole-folder marks until the merge itself ended, so that a run ending
// before (the process killed) merges the folder again.
int mergePending(const Data_SyncFolder& row)
{
    // The mask drops the other bits, so storing the result also clears marks such as Changed that
    // the finished step has dealt with. A row whose sync is off keeps nothing. A row holding
    // Changed and MergeFromServer comes back with MergeFromServer alone.
    return row.dosync() ? (row.beLUpdated() & (SyncBits::CompareFolder | SyncBits::MergeFromServer)) : 0;
}

// The Drive title without its "[Sync Off]" and "[Deleted]" marks.
QString withoutMarks(QString title)
{
    // The test decides whether the mark is removed at all, but remove() then takes every match in
    // the title, not just the one in front. A title that passes neither test comes back unchanged.
    if (DriveTitles::checkNoSyncPrefix(title))
        title.remove(syncOffMark());
    if (DriveTitles::checkDeletedPrefix(title))
        title.remove(deletedMark());
    return title;
}

DriveError storeError(const char* what)
{
    // The text is read as Latin-1, so callers pass plain ASCII literals.
    return unitLocalError(UnitLocalError::StoreWrite, QString::fromLatin1(what));
}

} // namespace

// Ends in one of two ways: the Drive folder is linked to an existing local folder of the same
// title, or a new local folder is made, under a longer title if the first one is taken. All writes
// belong to one store change, and each failure returns before its commit().
bool GoogleUnitProcess::createLocalFolder()
{
    auto change = store_.change("drive_create_local_folder");
    if (!change.started())
        return false;
    QString title = driveFile.title;
    bool renamed = false;
    const DBAccess::FolderRef existing = store_.getFolderWithTitle(title);
    // A folder of negative type does not count as holding the title, so the insert further down is
    // tried with the Drive title unchanged.
    if (existing && existing->type() >= 0) {
        std::optional<Data_SyncFolder> row =
            store_.getFolderFromSyncDBByLocalFolderIdx2(existing->idx(), syncuserinfo);
        // A folder of that title already syncing with another Drive folder
        // (Drive holds two of one title) is not taken over: that folder's
        // notes would lose their folder here. One whose sync is off holds
        // no notes on Drive (its Drive folder, if any, is only marked): it
        // is linked, and its notes are merged as for a switch-on.
        const bool linkable = row && !(row->beLUpdated() & SyncBits::Deleted)
                              && (row->servfolderid().isEmpty() || !row->dosync()
                                  || row->servfolderid().compare(driveFile.id, Qt::CaseInsensitive) == 0);
        // Without a sync row for this account, or with one marked Deleted, the existing folder is
        // not linked and a new one is made beside it.
        if (linkable) {
            row->setServfolderid(driveFile.id);
            // A row still waiting for its Drive folder to be created has one now. Leaving Created
            // set would ask for a second folder, so it becomes a plain change. Rows without
            // Created keep their marks as they are.
            if (row->beLUpdated() & SyncBits::Created)
                row->setBeLUpdated(SyncBits::Changed);
            if (!row->updateToDB(syncuserinfo.syncsite()))
                return false;
            return change.commit();
        }
        // A folder of its own, under a title no local folder has (the
        // store's titles are distinct), which goes up as the Drive
        // folder's new title so that every device names it alike.
        do
            title += QLatin1Char('_');
        while (store_.getFolderWithTitle(title));
        // The loop adds at least one underscore and goes on until the title is free: with "Work"
        // and "Work_" both present the new folder becomes "Work__". The flag makes sure the longer
        // title is also marked for upload.
        renamed = true;
    }
    const DBAccess::FolderRef created = store_.insertFolderForSync(title);
    if (!created || !createSyncFolder(*created))
        return false;
    if (renamed) {
        // createSyncFolder() only reports success, so the row it made is read back by the new
        // folder's index before it can be marked.
        std::optional<Data_SyncFolder> row = store_.getFolderFromSyncDBByLocalFolderIdx2(created->idx(), syncuserinfo);
        if (!row)
            return false;
        // updateServerFolder() builds the Drive title from the local one, which is how the
        // underscore reaches Drive. The mark is added to the bits the row already has.
        row->addBeLUpdated(SyncBits::Changed);
        if (!row->updateToDB(syncuserinfo.syncsite()))
            return false;
    }
    return change.commit();
}

bool GoogleUnitProcess::createSyncFolder(const Data_Folder& folder)
{
    // The Drive id and modified time come from driveFile, so that must be the folder being linked.
    // The caller holds the store change open around this call.
    return SyncRowBookkeeping::createSyncFolderRows(store_, folder, syncuserinfo, driveFile.id,
                                                    driveFile.modifiedSeconds());
}

// Applies the Drive folder's title to the local folder, then settles the sync rows: the current
// account's row becomes up to date, while the other accounts' rows are marked so that the new
// title travels on to their Drives. Needs itsSyncfolderdb, and returns false without it.
bool GoogleUnitProcess::updateLocalFolder()
{
    if (!itsSyncfolderdb)
        return false;
    auto change = store_.change("drive_update_local_folder");
    if (!change.started())
        return false;
    Data_SyncFolder& row = *itsSyncfolderdb;
    // These two values change only the row object for now. They reach the store with updateToDB()
    // in the loop below, so an early return leaves the stored row as it was.
    row.setServupdate(driveFile.modifiedSeconds());
    row.setServfolderid(driveFile.id);
    const DBAccess::FolderRef stored = store_.getFolderWithIdx(row.localfolderid());
    // Index 0 stands for the root folder in createServerFolder(). It is refused here, so the
    // root's title is not overwritten.
    if (!stored || stored->idx() < 1)
        return false;
    Data_Folder folder = *stored;
    // The local time is the present one, not Drive's. The same value goes into the row's
    // localupdate below, so updateServerFolder() later finds no difference between them.
    folder.setRegdate(Clock::now());
    const QString title = withoutMarks(driveFile.title);
    folder.setTitle(title);
    folder.setSync(row.dosync());
    if (!store_.updateFolderWithFolderDataForSync(folder))
        return false;
    // The current account's row is stored from inside this loop, when its user index comes up.
    for (const Data_SyncUser& user : store_.getUsers()) {
        if (user.useridx() == syncuserinfo.useridx()) {
            row.setTitle(folder.title());
            row.setLocalfolderid(folder.idx());
            row.setLocalupdate(folder.regdate().value_or(0));
            row.setBeSUpdated(0);
            // The Drive side has been applied, so the pending marks go, except those of a folder
            // merge that has not ended yet.
            row.setBeLUpdated(mergePending(row));
            if (!row.updateToDB(syncuserinfo.syncsite()))
                return false;
            continue;
        }
        // An account that does not sync this folder has no row for it and is passed over.
        std::optional<Data_SyncFolder> other = store_.getFolderFromSyncDBByLocalFolderIdx2(folder.idx(), user);
        if (!other)
            continue;
        other->setLocalupdate(folder.regdate().value_or(0));
        other->setDosync(row.dosync());
        if (other->localfolderid() > 0)
            other->addBeLUpdated(SyncBits::Changed);
        if (!other->updateToDB(user.syncsite()))
            return false;
    }
    return change.commit();
}

// Makes the Drive folder for a local one and writes the new id and times into the row. If the
// insert reports an error, a folder of the same title under the same parent is looked for, since
// the request may have taken effect all the same.
void GoogleUnitProcess::createServerFolder(Done done)
{
    if (!itsSyncfolderdb)
        return finish(done, DriveFile(), unitError(UnitError::FolderCreate));
    const int local = itsSyncfolderdb->localfolderid();
    const DBAccess::FolderRef folder = store_.getFolderWithIdx(local);
    // Local index 0 is the root and needs no stored folder. Any other index must lead to a folder
    // with exactly that index, which is why folder can be used below whenever local is not 0.
    if (local != 0 && (!folder || folder->idx() != local))
        return finish(done, DriveFile(), unitError(UnitError::FolderCreate));
    FunctionText text;
    QString title = local == 0 ? kDriveRootFolderTitle : text.cleanupString(folder->title());
    // The root is made without a parent and all other folders under rootDriveFolderId, which must
    // therefore be set before this unit runs for an ordinary folder.
    const QString parent = local == 0 ? QStringLiteral("") : rootDriveFolderId;
    title = text.cleanControlString(title);
    const double localTime = local == 0 ? 0 : folder->regdate().value_or(0);

    GoogleUnitQueries::insertFile(
        service_, true, QString(), title, QStringLiteral(""), parent, kDriveFolderMimeType, localTime, this,
        [this, done, title, parent, localTime](const DriveFile& created, const DriveError& error) {
            Data_SyncFolder& row = *itsSyncfolderdb;
            if (!error) {
                // localTime was read before the request. A local edit made while it was under way
                // has a different regdate, so it is not mistaken for uploaded.
                row.setLocalupdate(localTime);
                row.setServupdate(created.modifiedSeconds());
                row.setServfolderid(created.id);
                row.setBeSUpdated(0);
                row.setBeLUpdated(mergePending(row));
                if (!row.updateToDB(syncuserinfo.syncsite()))
                    return finish(done, DriveFile(), storeError("folder row not stored"));
                return finish(done, created, DriveError::none());
            }
            GoogleUnitQueries::retrieveFile(
                service_, title, false, kDriveFolderMimeType, parent, this,
                [this, done](const QList<DriveFile>& found, const DriveError& e) {
                    // A failed search and a search without a usable folder both end in
                    // FolderCreate. The insert's own error is not handed on.
                    if (e)
                        return finish(done, DriveFile(), unitError(UnitError::FolderCreate));
                    for (const DriveFile& f : found) {
                        if (f.trashed)
                            continue;
                        Data_SyncFolder& row = *itsSyncfolderdb;
                        row.setServfolderid(f.id);
                        row.setServupdate(f.modifiedSeconds());
                        row.setBeLUpdated(mergePending(row));
                        // Linking the row and dropping stale rows form one change, so the store
                        // does not end up with only half of it.
                        auto change = store_.change("drive_found_server_folder");
                        bool ok = change.started() && row.updateToDB(syncuserinfo.syncsite());
                        for (const Data_SyncFolder& other : store_.getFolderListByServerFolderIdx(f.id, syncuserinfo)) {
                            // Another row with the same Drive id and a Deleted mark asks for the
                            // removal of the folder just taken into use, so it is dropped. Rows
                            // without that mark stay. After one failure ok is false and the
                            // remaining rows are skipped.
                            if (ok && other.idx() != row.idx() && (other.beLUpdated() & SyncBits::Deleted)) {
                                Data_SyncFolder gone = other;
                                ok = gone.deleteDB(syncuserinfo.syncsite());
                            }
                        }
                        if (!ok || !change.commit())
                            return finish(done, DriveFile(), storeError("folder row not stored"));
                        return finish(done, f, DriveError::none());
                    }
                    finish(done, DriveFile(), unitError(UnitError::FolderCreate));
                });
        });
}

// Sends a local folder's title and sync switch to Drive, or hands over to
// markServerFolderDeleted() when deleted is set. The row is brought up to date only after Drive
// has accepted the change.
void GoogleUnitProcess::updateServerFolder(Done done)
{
    if (!itsSyncfolderdb)
        return finish(done, DriveFile(), unitError(UnitError::FolderUpdate));
    const Data_SyncFolder& row = *itsSyncfolderdb;
    const DBAccess::FolderRef folder = store_.getFolderWithIdx(row.localfolderid());
    if (deleted)
        return markServerFolderDeleted(done, folder.get());

    FunctionText text;
    const QString cleaned = folder ? text.cleanupString(folder->title()) : QString();
    QString title;
    // For a folder "Work" this gives "[Sync Off] Work" with sync off and "Work" with it on. Local
    // index 0 gets the fixed root title, but only while its sync is on, because the switch is
    // tested first.
    if (!row.dosync())
        title = QStringLiteral("[Sync Off] %1").arg(cleaned);
    else if (row.localfolderid() != 0)
        title = cleaned;
    else
        title = kDriveRootFolderTitle;
    title = text.cleanControlString(title);
    // Compared with the row's localupdate just below: with 1000 stored, a folder time of 1004
    // differs by 4 and sends 0, while 1006 differs by 6 and is sent itself.
    const double localTime = folder ? folder->regdate().value_or(0) : 0;
    // The folder's time when it moved with this change; a change that left
    // it (the sync switch) takes the service's present time, which the other
    // devices then see move.
    const double changed = std::fabs(localTime - row.localupdate()) >= 6 ? localTime : 0;
    GoogleUnitQueries::updateFile(
        service_, true, QString(), row.servfolderid(), QString(), title, QString(), QString(), true, changed, this,
        [this, done, title, localTime](const DriveFile& updated, const DriveError& error) {
            if (error)
                return finish(done, DriveFile(), unitError(UnitError::FolderUpdate));
            Data_SyncFolder& r = *itsSyncfolderdb;
            // The row keeps the title as it was sent, including a "[Sync Off]" mark.
            r.setTitle(title);
            r.setLocalupdate(localTime);
            r.setServupdate(updated.modifiedSeconds());
            r.setServfolderid(updated.id);
            r.setBeSUpdated(0);
            r.setBeLUpdated(mergePending(r));
            if (!r.updateToDB(syncuserinfo.syncsite()))
                return finish(done, DriveFile(), storeError("folder row not stored"));
            finish(done, updated, DriveError::none());
        });
}

// Renames the Drive folder instead of trashing it, then forgets it locally. The new title is built
// from the one on Drive now, with old marks taken off first: "[Sync Off] Work" becomes "[Deleted]
// Work", and a second run adds no second mark. The caller has checked itsSyncfolderdb.
void GoogleUnitProcess::markServerFolderDeleted(Done done, const Data_Folder*)
{
    const QString folderId = itsSyncfolderdb->servfolderid();
    GoogleUnitQueries::printFileMetadata(
        service_, folderId, this, [this, done, folderId](const DriveFile& current, const DriveError& error) {
            if (error)
                return finish(done, DriveFile(), unitError(UnitError::FolderUpdate));
            FunctionText text;
            const QString title =
                text.cleanControlString(QStringLiteral("[Deleted] %1").arg(text.cleanupString(withoutMarks(current.title))));
            GoogleUnitQueries::updateFile(
                service_, true, QString(), folderId, QString(), title, QString(), QString(), true, 0, this,
                [this, done, folderId](const DriveFile& updated, const DriveError& e) {
                    if (e)
                        return finish(done, DriveFile(), unitError(UnitError::FolderUpdate));
                    // Opened only after Drive has taken the new title, so a failed request leaves
                    // the rows in place for another try and no store change stays open across a
                    // request.
                    auto change = store_.change("drive_folder_marked_deleted");
                    bool ok = change.started();
                    // Only note rows that are themselves marked Deleted go along with the folder.
                    for (const Data_SyncNote& note : store_.getNoteListSyncDBByServerFolderIdx(folderId, syncuserinfo))
                        if (ok && (note.beLUpdated() & SyncBits::Deleted))
                            ok = SyncRowBookkeeping::deleteSyncNoteDB(store_, note, syncuserinfo);
                    ok = ok && SyncRowBookkeeping::deleteSyncFolderDB(store_, *itsSyncfolderdb, syncuserinfo);
                    if (!ok || !change.commit())
                        return finish(done, DriveFile(), storeError("folder rows not removed"));
                    finish(done, updated, DriveError::none());
                });
        });
}

// Reads the folder's present state first, because its title decides: a folder marked "[Sync Off]"
// or "[Deleted]" stays on Drive and only its rows go, while an unmarked one is moved to the trash.
void GoogleUnitProcess::deleteServerFolder(Done done)
{
    if (!itsSyncfolderdb)
        return finish(done, DriveFile(), unitError(UnitError::FolderUpdate));
    const QString folderId = itsSyncfolderdb->servfolderid();
    GoogleUnitQueries::printFileMetadata(service_, folderId, this, [this, done, folderId](const DriveFile& folder,
                                                                                     const DriveError& error) {
        // The Drive error is passed on unchanged, unlike in the update units, so the caller can
        // still read its code.
        if (error)
            return finish(done, DriveFile(), error);
        if (folder.trashed)
            return finish(done, folder, DriveError::none());
        if (DriveTitles::checkNoSyncPrefix(folder.title) || DriveTitles::checkDeletedPrefix(folder.title)) {
            // Kept on Drive: the user's files inside it stay where they are.
            if (!SyncRowBookkeeping::deleteSyncFolderDB(store_, *itsSyncfolderdb, syncuserinfo))
                return finish(done, DriveFile(), storeError("folder rows not removed"));
            return finish(done, folder, DriveError::none());
        }
        // To the trash, not deleted for good: files the user put into the
        // folder on Drive stay recoverable.
        service_->filesTrash(folderId, this, [this, done](const DriveFile& trashed, const DriveError& e) {
            // The rows go in two cases: the trash succeeded and deleted is set, or it failed and
            // the row carries the Deleted mark. In the second case the caller still receives the
            // error.
            const bool markedDeleted = itsSyncfolderdb->beLUpdated() & SyncBits::Deleted;
            if ((!e && deleted) || (e && markedDeleted)) {
                if (!SyncRowBookkeeping::deleteSyncFolderDB(store_, *itsSyncfolderdb, syncuserinfo))
                    return finish(done, DriveFile(), storeError("folder rows not removed"));
            }
            finish(done, e ? DriveFile() : trashed, e);
        });
    });
}
