// Note download units: a local note from a Drive document (12) and its
// update (13). The document comes as an OpenDocument export, read in
// memory; the note, its pictures' columns and the rows of every account
// are written as one store change.

#include "drive/units/GoogleUnitProcess.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/rules/DriveTimeRule.h"
#include "drive/rules/DriveTitleTests.h"
#include "drive/units/DriveExportReader.h"
#include "drive/units/DriveRowBits.h"

#include "drive/units/ExportReadQueue.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/text/FunctionText.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// With retryDownload at 0 this allows four downloads: the first one and three repeats.
constexpr int kMaxDownloadRetries = 3;
// CheckboxBit is left out on purpose: a note that has checkboxes but no pictures counts as one
// without pictures in storeColumns.
constexpr int kPictureBits = DriveExport::PhotoBit | DriveExport::MapBit | DriveExport::DrawingBit;

DriveError storeError(const char* what)
{
    return unitLocalError(UnitLocalError::StoreWrite, QString::fromLatin1(what));
}

// The note's attachment columns; an update without pictures empties them.
bool storeColumns(DriveStore& store, const DriveExport::AttachColumns& c, int idx, bool update)
{
    if (!(c.html & kPictureBits)) {
        if (update)
            (void)store.updateNoteAttachInfo(QString(), idx, true);   // an empty text is not written
        return true;
    }
    bool ok = true;
    // In these three steps the call stands before "&& ok", so a column is still written after an
    // earlier one failed, while the failure is kept. If photos fail and drawings succeed, ok stays
    // false and the caller rolls the whole change back.
    if (c.html & DriveExport::PhotoBit)
        ok = store.updateNoteAttachWithImageArray(c.images, idx, true) && ok;
    if (c.html & DriveExport::DrawingBit)
        ok = store.updateNoteAttachWithDrawArray(c.draws, idx, true) && ok;
    if (c.html & DriveExport::MapBit)
        ok = store.updateNoteAttachWithMapInfo(c.map, idx, true) && ok;
    return store.updateNoteAttachInfo(c.attachinfo, idx, true) && ok;
}

} // namespace

// The export read and its pictures stored, or the error.
struct DriveExportRead {
    // Empty when the export could not be read and also when a picture could not be stored; error
    // then tells which.
    std::optional<OdtReadResult> read;
    // Files written outside any store change. Whoever gives up on the read has to remove them,
    // since a rollback does not reach them.
    QList<DriveExport::StoredPicture> pictures;
    DriveExport::AttachColumns columns;
    DriveError error;
    // Filled through insertRead in the worker's store step. It stays empty for updates, whose note
    // is written on delivery.
    std::optional<Data_Note> stored;   // stored by the worker (new notes)
};

namespace {

using ReadExport = DriveExportRead;

// Any thread: the settings the pictures are stored at are the caller's.
ReadExport readAndStorePictures(const DriveExport::ExportPackage& package, bool withPictures, int width,
                                double quality)
{
    ReadExport r;
    FunctionText text;
    QString why;
    r.read = DriveExport::readExport(text, package, &why);
    if (!r.read) {
        r.error = unitLocalError(UnitLocalError::ExportUnreadable, why);
        return r;
    }
    // Without pictures nothing is written to disk, so downloadDoc can look at the note's fields
    // first and decide whether it needs the pictures at all.
    if (withPictures) {
        if (!DriveExport::storePictures(text, *r.read, package, &r.pictures, width, quality)) {
            r.error = unitLocalError(UnitLocalError::PictureNotStored, QStringLiteral("a picture was not stored"));
            // The text was readable but is dropped as well: callers test only read, and a note
            // must not be stored with some of its pictures lacking.
            r.read.reset();
            return r;
        }
        r.columns = DriveExport::columnsFor(r.pictures, r.read->attachInfo);
    }
    return r;
}

// For reads done in place: the settings are taken on the calling thread. A read for the worker
// passes them in instead, taken before it is handed over.
ReadExport readAndStorePictures(const DriveExport::ExportPackage& package, bool withPictures)
{
    return readAndStorePictures(package, withPictures, FunctionAppearance::getDefaultImageWidth(),
                                FunctionAppearance::getDefaultImageQuality());
}

// A read handed to the worker. Its pictures' files go again unless the
// delivery took them (a dropped delivery: a stopped run, a gone unit).
struct PendingRead {
    ReadExport r;
    bool taken = false;
    ~PendingRead()
    {
        // The job and its delivery share one PendingRead, so this runs when the last of them is
        // gone, whether or not the delivery was ever called.
        if (!taken)
            DriveExport::removePictures(r.pictures);
    }
};

// columnsFor knows the pictures and the attach info, not the checkboxes, so that bit is added
// here. A note with one photo and a checkbox gets PhotoBit | CheckboxBit.
int htmlOf(const ReadExport& r)
{
    return r.columns.html | (r.read && r.read->hasCheckbox ? DriveExport::CheckboxBit : 0);
}

} // namespace

void GoogleUnitProcess::downloadExport(DriveFile file, std::function<void(const QByteArray&, const DriveError&)> next)
{
    GoogleUnitQueries::downloadFileData(service_, file, kOdtMimeType, this, std::move(next));
}

// Calls itself again on an error until the retries are used up; next hears only the last answer.
// The count belongs to the unit, not to the call, so a unit's downloads share it.
void GoogleUnitProcess::downloadWithRetry(const DriveFile& file,
                                          std::function<void(const QByteArray&, const DriveError&)> next)
{
    downloadExport(file, [this, file, next](const QByteArray& package, const DriveError& error) {
        if (error && retryDownload < kMaxDownloadRetries) {
            ++retryDownload;
            return downloadWithRetry(file, next);
        }
        next(package, error);
    });
}

// Ends a unit whose document turned out to be an existing split to-do. Exactly one of the two ways
// is taken, the delegate's report or the completion.
void GoogleUnitProcess::reportLinked(const Done& done, int code, const DriveError& error)
{
    // The engine's own units report to it; a sub-unit of a whole-folder sync
    // has no delegate and ends through its completion, so its machine goes on.
    if (delegate) {
        *done = nullptr;
        report(UnitType::CreateLocalNote, code, error);
        return;
    }
    // An empty DriveFile goes with a failure, as at the other failing ends of these units.
    finish(done, code == 1 ? driveFile : DriveFile(), error);
}

// Runs in two steps: the worker reads the export, stores the pictures and, if store is given, the
// note; then apply runs with the result. An empty store leaves all note writing to apply.
// downloaded is called once the read is handed in and does not wait for apply.
void GoogleUnitProcess::readThenApply(const QByteArray& exportData, std::function<bool(DriveExportRead&)> store,
                                      std::function<void(DriveExportRead&)> apply)
{
    auto pending = std::make_shared<PendingRead>();
    // Taken before the hand-over, so the worker does not have to ask for the appearance settings
    // itself.
    const int width = FunctionAppearance::getDefaultImageWidth();
    const double quality = FunctionAppearance::getDefaultImageQuality();
    exportReads->submit(
        this,
        [pending, exportData, width, quality, store = std::move(store)] {
            pending->r = readAndStorePictures(DriveExport::ExportPackage(exportData), true, width, quality);
            // Stored, the pictures are the note's.
            if (store && pending->r.read && store(pending->r))
                pending->taken = true;
        },
        [this, pending, apply = std::move(apply)] {
            // A stopped unit applies nothing more; pictures not stored go
            // with the read.
            if (abortSync)
                return;
            // Set before apply runs: from here the files are no longer removed by PendingRead, and
            // apply has to drop them if its own write fails, as updateFromRead does.
            pending->taken = true;
            apply(pending->r);
        });
    // A linked split to-do reports through its delegate and a pause: nothing
    // goes out ahead of that.
    if (downloaded && !divide_link)
        downloaded();
}

// Takes one of two ways after the download. If no split to-do can match, reading and storing both
// go to the worker; otherwise downloadDoc does them on the unit's side, where it may link a row
// and start another download.
void GoogleUnitProcess::createLocalNote(Done done)
{
    downloadWithRetry(driveFile, [this, done](const QByteArray& package, const DriveError& error) {
        if (error)
            return finish(done, DriveFile(), error);
        // Read apart only when the document cannot be a split to-do of this
        // account, which would make more requests after this one.
        if (exportReads
            && ((noSplitRows && store_.splitRowWrites() == noSplitRowsAt)
                || store_.getNoteListDivideCreatedSyncDB(syncuserinfo).isEmpty())) {
            // Stored on the worker too, from copies: the unit is not touched there.
            const NewNoteTarget target{driveFile, itsSyncfolderdb, syncuserinfo};
            // port is a copy of the store made for the worker, and the lambda is mutable because
            // insertRead needs a non-const store.
            auto store = [target, port = store_](DriveExportRead& r) mutable {
                r.stored = insertRead(port, target, r, &r.error);
                return r.stored.has_value();
            };
            return readThenApply(package, store, [this, done](DriveExportRead& r) {
                // Covers both failures: an unreadable export, for which the store step is not
                // called, and a failed insert. r.error holds the reason in each case.
                if (!r.stored)
                    return finish(done, DriveFile(), r.error);
                finish(done, driveFile, DriveError::none());
            });
        }
        // A linked to-do ends through reportLinked, perhaps only after a further download, so
        // finishing here as well would end the unit twice.
        auto readHere = [this, done, package] {
            bool linked = false;
            DriveError failed;
            downloadDoc(driveFile, package, &linked, &failed, done);
            if (linked)
                return;
            if (failed)
                return finish(done, DriveFile(), failed);
            finish(done, driveFile, DriveError::none());
        };
        // Still behind the reads handed in before: their notes are stored first.
        if (exportReads)
            return exportReads->submit(this, [] {}, readHere);
        readHere();
    });
}

// Has three results: the stored note; nothing with error set; or nothing with linked set, when an
// existing row took the document and done is left to reportLinked.
std::optional<Data_Note> GoogleUnitProcess::downloadDoc(const DriveFile& file, const QByteArray& exportData, bool* linked,
                                                        DriveError* error, Done done)
{
    const DriveExport::ExportPackage package(exportData);
    // Read without pictures first: if a split to-do matches, this read is dropped and no files are
    // left to clean up.
    ReadExport r = readAndStorePictures(package, false);
    if (!r.read) {
        *error = r.error;
        return std::nullopt;
    }

    // A to-do split from a repeating one here may already be this document.
    if (r.read->noteInfo && r.read->noteInfo->repeatmode() == 0) {
        // The first row that is not deleted and matches by due date and title takes the document;
        // later rows are not looked at.
        for (const Data_SyncNote& row : store_.getNoteListDivideCreatedSyncDB(syncuserinfo)) {
            if ((row.beLUpdated() & SyncBits::Deleted)
                || !isDivideCreatedLocalNoteCompare(store_, row, r.read->noteInfo->duedate(), file.title))
                continue;
            // The unit takes over this row before any end is reported, because updateLocalNote
            // works on driveFile and itsSyncnotedb, and divide_link holds back the downloaded
            // call.
            driveFile = file;
            itsSyncnotedb = row;
            divide_link = true;
            *linked = true;
            switch (DriveTimeRule::compareNoteTime(store_, row, file)) {
            case DriveSide::Local:
                // The local side is later: the row is tied to the document and marked Changed, so
                // the note still counts as one to send. Its text is not touched.
                itsSyncnotedb->setServnoteid(file.id);
                itsSyncnotedb->setBeLUpdated(SyncBits::Changed);
                if (!itsSyncnotedb->updateToDB(syncuserinfo.syncsite()))
                    reportLinked(done, 0, storeError("split to-do row not stored"));
                else
                    reportLinked(done, 1, DriveError::none());
                break;
            case DriveSide::Server:
                // The update gets a completion of its own that turns its end into a linked report:
                // an error becomes code 0, success code 1.
                updateLocalNote(std::make_shared<Completion>([this, done](const DriveFile&, const DriveError& e) {
                    reportLinked(done, e ? 0 : 1, e);
                }));
                break;
            case DriveSide::Neither:
                reportLinked(done, 1, DriveError::none());
                break;
            }
            return std::nullopt;
        }
    }

    FunctionText text;
    // No split to-do took the document, so a new note is certain and its pictures can be written.
    if (!DriveExport::storePictures(text, *r.read, package, &r.pictures)) {
        *error = unitLocalError(UnitLocalError::PictureNotStored, QStringLiteral("a picture was not stored"));
        return std::nullopt;
    }
    r.columns = DriveExport::columnsFor(r.pictures, r.read->attachInfo);
    return insertRead(store_, {file, itsSyncfolderdb, syncuserinfo}, r, error);
}

// Uses only its arguments and nothing of the unit, which lets the worker call it with copies. Keep
// it so: reading a member here would reach into the unit from another thread.
std::optional<Data_Note> GoogleUnitProcess::insertRead(DriveStore& store, const NewNoteTarget& target,
                                                       DriveExportRead& r, DriveError* error)
{
    const DriveFile& file = target.file;
    Data_Note note;
    DriveExport::applyNoteFields(note, *r.read, htmlOf(r), Clock::now());
    // Without a folder row the note goes to folder 0, and writeCreatedRows falls back to the same
    // value.
    note.setFolderidx(target.folderRow ? target.folderRow->localfolderid() : 0);
    note.setTitle(file.title);
    note.setSettitle(1);

    auto change = store.change("drive_create_local_note");
    std::optional<Data_Note> stored;
    if (change.started())
        stored = store.insertNoteWithNoteDataForSync(note, r.read->text, r.read->text);
    // The order matters: the insert gives the idx that the columns and rows refer to, and the
    // commit comes last. The first failure skips the rest.
    if (!stored || !storeColumns(store, r.columns, stored->idx(), false) || !writeCreatedRows(store, target, *stored)
        || !change.commit()) {
        change.rollback();
        // The files were written before the change began, so the rollback alone would leave them
        // behind without a note.
        DriveExport::removePictures(r.pictures);
        *error = storeError("note not stored");
        return std::nullopt;
    }
    return stored;
}

// Writes one row per account. With three accounts, the document's own gets its id and no pending
// bits, and the other two get Created and no server id, so the note is still to be uploaded there.
bool GoogleUnitProcess::writeCreatedRows(DriveStore& store, const NewNoteTarget& target, const Data_Note& note)
{
    const DriveFile& file = target.file;
    const Data_SyncUser& syncuserinfo = target.account;
    const int folder = target.folderRow ? target.folderRow->localfolderid() : note.folderidx();
    for (const Data_SyncUser& user : store.getUsers()) {
        Data_SyncNote row;
        row.setServupdate(file.modifiedSeconds());
        if (user.useridx() == syncuserinfo.useridx()) {
            row.setServnoteid(file.id);
            row.setServparentfid(DriveTitles::getParentServFolderId(file));
            row.setBeLUpdated(0);
        } else {
            row.setBeLUpdated(SyncBits::Created);
        }
        row.setLocalnoteid(note.idx());
        row.setLocalupdate(note.regdate().value_or(0));
        row.setLocalparentfid(folder);
        // The pictures stored from this export are the document's own.
        row.setBeSUpdated(user.useridx() == syncuserinfo.useridx() ? DriveRowBits::OriginalsHere : 0);
        row.setUseridx(user.useridx());
        // A false here makes insertRead roll back the note too, so no note is left with rows for
        // only some accounts.
        if (!row.insertToDB(user.syncsite()))
            return false;
    }
    return true;
}

// Settles the folder first and the text second. Needs itsSyncnotedb; a row whose note no longer
// exists ends the same way as no row.
void GoogleUnitProcess::updateLocalNote(Done done)
{
    if (!itsSyncnotedb)
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    std::optional<Data_Note> note = store_.getNoteWithIdx(itsSyncnotedb->localnoteid());
    if (!note)
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    const QString parent = DriveTitles::getParentServFolderId(driveFile);
    // Compares the document's present parent with the one the row recorded at its last write,
    // ignoring case.
    const bool movedThere = parent.compare(itsSyncnotedb->servparentfid(), Qt::CaseInsensitive) != 0;
    if (movedThere) {
        const std::optional<Data_SyncFolder> folderRow =
            store_.getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(itsSyncnotedb->localparentfid(), syncuserinfo);
        // The folder the note was in is gone or not synced here, so the document is brought in as
        // a new note instead of moving the old one.
        if (!folderRow || !folderRow->dosync()) {
            // Nothing to bring in from the trash; the unit still ends.
            if (driveFile.trashed)
                return finish(done, driveFile, DriveError::none());
            return createLocalNote(done);
        }
    }
    // Moved here since the last sync and changed there later: the later
    // side's folder comes with its text.
    const bool movedHere = !movedThere && itsSyncfolderdb && note->folderidx() != itsSyncfolderdb->localfolderid();
    if (movedThere || movedHere) {
        // Without a folder row there is no target to move to; the text is still updated below.
        if (itsSyncfolderdb) {
            // The move is a change of its own, committed before the download starts. A download
            // that fails later leaves the note in its new folder.
            auto change = store_.change("drive_move_local_note");
            bool ok = change.started();
            note->setFolderidx(itsSyncfolderdb->localfolderid());
            ok = ok && store_.updateNoteWithNoteData(*note, true);
            Data_SyncNote& row = *itsSyncnotedb;
            row.setServparentfid(parent);
            row.setLocalparentfid(itsSyncfolderdb->localfolderid());
            row.setServupdate(driveFile.modifiedSeconds());
            row.setLocalupdate(note->regdate().value_or(0));
            ok = ok && row.updateToDB(syncuserinfo.syncsite());
            for (const Data_SyncUser& user : store_.getUsers()) {
                if (!ok || user.useridx() == syncuserinfo.useridx())
                    continue;
                std::optional<Data_SyncNote> other = store_.getNoteFromSyncDBByLocalNoteIdx(note->idx(), user);
                if (!other)
                    continue;
                other->setLocalparentfid(itsSyncfolderdb->localfolderid());
                other->setLocalupdate(note->regdate().value_or(0));
                // A deletion waiting in another account stays as it is; only its folder and time
                // are brought up to date. The other rows are marked so that the move is sent there
                // too.
                if (!(other->beLUpdated() & SyncBits::Deleted))
                    other->addBeLUpdated(SyncBits::Changed | SyncBits::Moved);
                ok = other->updateToDB(user.syncsite());
            }
            if (!ok || !change.commit())
                return finish(done, DriveFile(), storeError("moved note not stored"));
        }
    }
    download2Note(driveFile, done);
}

void GoogleUnitProcess::download2Note(const DriveFile& file, Done done)
{
    downloadWithRetry(file, [this, file, done](const QByteArray& package, const DriveError& error) {
        if (error) {
            // The unit's count starts again, so a later call has its full number of retries.
            retryDownload = 0;
            return finish(done, DriveFile(), error);
        }
        // Shared by both ways below, so an update is stored alike whether the worker or this call
        // read the export.
        auto apply = [this, file, done](DriveExportRead& r) {
            DriveError failed;
            updateFromRead(file, *itsSyncnotedb, r, &failed);
            if (failed)
                return finish(done, DriveFile(), failed);
            finish(done, file, DriveError::none());
        };
        // No store step is given: the update writes to itsSyncnotedb, which belongs to the unit,
        // so the worker only reads the export and stores pictures.
        if (exportReads)
            return readThenApply(package, nullptr, apply);
        ReadExport r = readAndStorePictures(DriveExport::ExportPackage(package), true);
        apply(r);
    });
}

// For a caller that already holds the export: reads it in place, without queue or retries, and
// stores it the way download2Note does.
std::optional<Data_Note> GoogleUnitProcess::updateDoc(const DriveFile& file, const Data_SyncNote& row,
                                                      const QByteArray& exportData, DriveError* error)
{
    ReadExport r = readAndStorePictures(DriveExport::ExportPackage(exportData), true);
    return updateFromRead(file, row, r, error);
}

// row only picks the note. The row written back is itsSyncnotedb, so that must be set and stand
// for the same note.
std::optional<Data_Note> GoogleUnitProcess::updateFromRead(const DriveFile& file, const Data_SyncNote& row,
                                                           DriveExportRead& r, DriveError* error)
{
    if (!r.read) {
        *error = r.error;
        return std::nullopt;
    }
    // Fetched again, since the note may have been removed while the export was downloaded and
    // read.
    std::optional<Data_Note> note = store_.getNoteWithIdx(row.localnoteid());
    if (!note) {
        DriveExport::removePictures(r.pictures);
        *error = unitError(UnitError::MissingLocal);
        return std::nullopt;
    }
    DriveExport::applyNoteFields(*note, *r.read, htmlOf(r), Clock::now());
    note->setTitle(file.title);

    auto change = store_.change("drive_update_local_note");
    bool ok = change.started();
    // The old pictures leave only after this change commits (the store
    // holds them until then); a failed write keeps them and drops the new.
    if (ok) {
        // The old pictures are taken out before storeColumns writes the new ones; the other way
        // round, the delete could take the new ones with it.
        ok = store_.deleteEmbeddedImageInNote(note->idx(), true)
            && store_.updateNoteWithNoteDataAndText(*note, r.read->text, r.read->text, true)
            && storeColumns(store_, r.columns, note->idx(), true) && writeUpdatedRows(file, *note);
    }
    if (!ok || !change.commit()) {
        change.rollback();
        DriveExport::removePictures(r.pictures);
        *error = storeError("note not stored");
        return std::nullopt;
    }
    return note;
}

// Brings this account's row level with the document and flags the note for the others. Runs inside
// updateFromRead's change, so a false undoes the note's text as well.
bool GoogleUnitProcess::writeUpdatedRows(const DriveFile& file, const Data_Note& note)
{
    Data_SyncNote& own = *itsSyncnotedb;
    own.setServupdate(file.modifiedSeconds());
    own.setServnoteid(file.id);
    own.setServparentfid(DriveTitles::getParentServFolderId(file));
    own.setLocalnoteid(note.idx());
    own.setLocalupdate(note.regdate().value_or(0));
    own.setBeSUpdated(DriveRowBits::OriginalsHere);
    // Clears any pending local change: the note now holds the document's text, and a bit left here
    // would send it straight back.
    own.setBeLUpdated(0);
    if (!own.updateToDB(syncuserinfo.syncsite()))
        return false;
    for (const Data_SyncUser& user : store_.getUsers()) {
        if (user.useridx() == syncuserinfo.useridx())
            continue;
        std::optional<Data_SyncNote> other = store_.getNoteFromSyncDBByLocalNoteIdx(note.idx(), user);
        // An account without a row for this note gets none here, and a pending deletion is not
        // turned into an update.
        if (!other || (other->beLUpdated() & SyncBits::Deleted))
            continue;
        other->setLocalupdate(note.regdate().value_or(0));
        // Added to the bits already there, not set in their place, so a note not yet created in
        // that account keeps its Created mark.
        other->addBeLUpdated(SyncBits::Changed);
        if (!other->updateToDB(user.syncsite()))
            return false;
    }
    return true;
}
