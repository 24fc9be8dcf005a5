// Whole-folder units: the documents of one Drive folder (35) and the merge of
// a folder with them (36), whose creates, updates and trashes in both
// directions run as sub-units on the unit's own step machine.

#include "drive/units/GoogleUnitProcess.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/rules/DriveTimeRule.h"
#include "drive/rules/DriveTitleTests.h"
#include "drive/units/SyncRowBookkeeping.h"
#include "drive/units/UploadMark.h"
#include "sync/ConflictRule.h"
#include "sync/NoteUploadMark.h"

#include "store/SyncBits.h"

#include <QSet>

namespace {

bool isMergeable(const DriveFile& f)
{
    return !f.title.isEmpty() && !DriveTitles::isSameFolderSettingNote(f);
}

} // namespace

// Every end is reported through the delegate: the engine waits for that,
// not for the completion.
void GoogleUnitProcess::listFolder(Done done)
{
    if (!itsSyncfolderdb && driveFile.isNull()) {
        finish(done, DriveFile(), unitError(UnitError::NoFolder));
        return report(UnitType::ListFolder, 0, unitError(UnitError::NoFolder));
    }
    if (!itsSyncfolderdb) {
        itsSyncfolderdb = store_.getFolderFromSyncDBByServerFolderIdx(driveFile.id, syncuserinfo);
        // No local folder stands for it (its creation did not link one):
        // nothing to merge the documents with.
        if (!itsSyncfolderdb)
            return report(UnitType::ListFolder, 0, unitError(UnitError::NoFolder));
        return loadDriveNoteWithPageToken(QString(), driveFile.id);
    }
    if (driveFile.isNull()) {
        // Queued with a folder made on Drive earlier in this run: its id is
        // in the store now, not in the copy taken then.
        if (itsSyncfolderdb->servfolderid().isEmpty())
            if (std::optional<Data_SyncFolder> now =
                    store_.getFolderFromSyncDBByLocalFolderIdx2(itsSyncfolderdb->localfolderid(), syncuserinfo))
                itsSyncfolderdb = now;
        if (itsSyncfolderdb->servfolderid().isEmpty())
            return report(UnitType::ListFolder, 0, unitError(UnitError::NoFolder));
        GoogleUnitQueries::printFileMetadata(service_, itsSyncfolderdb->servfolderid(), this,
                                             [this](const DriveFile& folder, const DriveError& error) {
                                                 if (error)
                                                     return report(UnitType::ListFolder, 0, error);
                                                 driveFile = folder;
                                                 loadDriveNoteWithPageToken(QString(), driveFile.id);
                                             });
        return;
    }
    loadDriveNoteWithPageToken(QString(), driveFile.id);
}

void GoogleUnitProcess::loadDriveNoteWithPageToken(const QString& pageToken, const QString& folderId)
{
    GoogleUnitQueries::loadDriveFiles(
        service_, folderId, pageToken, kDriveDocumentMimeType, this,
        [this, folderId](const DriveFileList& page, const DriveError& error) {
            if (abortSync || error)
                return report(UnitType::ListFolder, 0, abortSync ? DriveError::none() : error);
            servNoteList.append(page.items);
            if (!page.nextPageToken.isEmpty() && !page.items.isEmpty())
                return loadDriveNoteWithPageToken(page.nextPageToken, folderId);
            QList<DriveFile> inFolder;
            for (const DriveFile& f : std::as_const(servNoteList))
                if (DriveTitles::getParentServFolderId(f).compare(driveFile.id, Qt::CaseInsensitive) == 0)
                    inFolder << f;
            servNoteList = inFolder;
            report(UnitType::ListFolder, 1, DriveError::none());
        });
}

void GoogleUnitProcess::folderFullSync()
{
    const Data_SyncFolder& folder = *itsSyncfolderdb;
    const QList<Data_SyncNote> rows = store_.getNoteListSyncDBByFolderIdx(folder.localfolderid(), syncuserinfo);
    stepDictionary_.clear();
    QSet<QString> linkedIds;   // documents linked to rows just now

    auto queue = [this](int type, const std::optional<Data_SyncNote>& row, const DriveFile& file) {
        auto* unit = new GoogleUnitProcess(type, store_, service_);
        unit->itsSyncfolderdb = itsSyncfolderdb;
        unit->itsSyncnotedb = row;
        unit->driveFile = file;
        unit->syncuserinfo = syncuserinfo;
        unit->rootDriveFolderId = rootDriveFolderId;
        unit->trashTimes = trashTimes;
        unit->trashFeedFrom = trashFeedFrom;
        addDictionary(unit, type);
        return unit;
    };

    for (const Data_SyncNote& row : rows) {
        if (row.beLUpdated() & SyncBits::Deleted) {
            // The note was deleted here: its document goes to the trash too,
            // or it would come back as a new note.
            if (row.servnoteid().isEmpty()) {
                // Deleted before its first upload was known to have reached
                // Drive: the document an unanswered create left goes as well.
                const DriveFile* left = nullptr;
                for (const DriveFile& d : std::as_const(servNoteList)) {
                    if (isMergeable(d) && !d.trashed && NoteUploadMark::isForDeleted(d.description, row)) {
                        left = &d;
                        break;
                    }
                }
                // Changed there after the delete (this device never saw the
                // document: any time it has counts as a change), it comes
                // down below as a note of its own instead.
                Data_SyncNote unseen = row;
                unseen.setServupdate(0);
                if (left && compareDeletedNoteTimes(unseen, left->modifiedSeconds()) == SyncNewer::Server)
                    left = nullptr;
                if (left) {
                    Data_SyncNote linked = row;
                    linked.setServnoteid(left->id);
                    linked.setBeSUpdated(0);
                    linked.setServparentfid(folder.servfolderid());
                    linked.setServupdate(left->modifiedSeconds());
                    if (!linked.updateToDB(syncuserinfo.syncsite())) {
                        isError = true;
                        return report(UnitType::FolderFullSync, 0,
                                      unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("note row not stored")));
                    }
                    linkedIds.insert(left->id.toLower());
                    queue(UnitType::DeleteServerNote, linked, DriveFile());
                    continue;
                }
                if (!SyncRowBookkeeping::deleteSyncNoteDB(store_, row, syncuserinfo)) {
                    isError = true;
                    return report(UnitType::FolderFullSync, 0,
                                  unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("note row not removed")));
                }
            } else
                queue(UnitType::DeleteServerNote, row, DriveFile());
            continue;
        }
        const DriveFile* match = nullptr;
        if (!row.servnoteid().isEmpty()) {
            for (const DriveFile& d : std::as_const(servNoteList)) {
                if (isMergeable(d) && d.id.compare(row.servnoteid(), Qt::CaseInsensitive) == 0) {
                    match = &d;
                    break;
                }
            }
        }
        if (match) {
            switch (DriveTimeRule::compareNoteTime(store_, row, *match)) {
            case DriveSide::Local:
                queue(UnitType::UpdateServerNote, row, *match);
                break;
            case DriveSide::Server:
                queue(UnitType::UpdateLocalNote, row, *match);
                break;
            case DriveSide::Neither:
                break;
            }
            continue;
        }
        if (row.servnoteid().isEmpty()) {
            // An earlier merge that ended before saving the row (the process
            // killed) left the note's document here: linked, and sent again
            // as an update (the note may have changed since).
            const DriveFile* marked = nullptr;
            const std::optional<Data_Note> note = isSameSyncNoteDb(row);
            for (const DriveFile& d : std::as_const(servNoteList)) {
                if (note && isMergeable(d) && !d.trashed && UploadMark::isForNote(d, *note)) {
                    marked = &d;
                    break;
                }
            }
            if (marked) {
                Data_SyncNote linked = row;
                linked.setServnoteid(marked->id);
                linked.setBeSUpdated(0);
                linked.setServparentfid(folder.servfolderid());
                linked.setServupdate(marked->modifiedSeconds());
                linked.setBeLUpdated(SyncBits::Changed);
                if (!linked.updateToDB(syncuserinfo.syncsite())) {
                    isError = true;
                    return report(UnitType::FolderFullSync, 0,
                                  unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("note row not stored")));
                }
                linkedIds.insert(marked->id.toLower());
                queue(UnitType::UpdateServerNote, linked, *marked);
                continue;
            }
        }
        Data_SyncNote toCreate = row;
        toCreate.setServparentfid(folder.servfolderid());
        if (!toCreate.servnoteid().isEmpty()) {
            // Its document is not listed here: one in the trash meets the
            // trash's time (the later of it and the local change holds); one
            // gone or elsewhere is sent anew into the folder.
            queue(UnitType::UpdateServerNote, toCreate, DriveFile())->createUnlessTrashed = true;
            continue;
        }
        queue(UnitType::CreateServerNote, toCreate, DriveFile());
    }

    for (const DriveFile& d : std::as_const(servNoteList)) {
        if (!isMergeable(d) || linkedIds.contains(d.id.toLower()))
            continue;
        bool known = false;
        for (const Data_SyncNote& row : rows) {
            if (row.servparentfid().compare(folder.servfolderid(), Qt::CaseInsensitive) == 0
                && row.servnoteid().compare(d.id, Qt::CaseInsensitive) == 0) {
                known = true;
                break;
            }
        }
        if (!known && !UploadMark::isSecondCopy(store_, d, syncuserinfo))
            queue(UnitType::CreateLocalNote, std::nullopt, d);
    }
    stepProcess(UnitType::CreateLocalNote);
}
