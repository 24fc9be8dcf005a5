// The unit object, its dispatcher, the root folder and settings file units,
// and the unit's own step machine.

#include "drive/units/GoogleUnitProcess.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/rules/DriveTitleTests.h"
#include "drive/units/SyncRowBookkeeping.h"

#include "platform/core/DataHome.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace {
// Inserts of the settings document after one that failed and left none.
constexpr int kMaxSettingsRetries = 2;
} // namespace

namespace UnitType {
// Has to name the same types as the switch in start(). A type missing here makes start() return at
// once, without running the unit or its completion.
bool hasUnit(int type)
{
    switch (type) {
    case FindRoot: case CreateRoot: case CreateSettings: case WriteSettings: case ReadSettings:
    case CreateLocalFolder: case UpdateLocalFolder: case CreateLocalNote: case UpdateLocalNote:
    case CheckSplitTodo: case CreateServerFolder: case UpdateServerFolder: case UpdateServerNote:
    case CreateServerNote: case DeleteServerNote: case DeleteServerFolder: case FindSplitTodo:
    case ListFolder: case FolderFullSync:
        return true;
    default:
        return false;
    }
}
} // namespace UnitType

// The service pointer is only kept, not owned: the destructor leaves it alone, so the client must
// outlive the unit.
GoogleUnitProcess::GoogleUnitProcess(int type, const DriveStore& store, DriveClient* service, QObject* parent)
    : QObject(parent), type_(type), service_(service), store_(store)
{
}

GoogleUnitProcess::GoogleUnitProcess(int type, const DriveStore& store, DriveClient* service,
                                     const QList<DriveFile>& list, QObject* parent)
    : GoogleUnitProcess(type, store, service, parent)
{
    // The list is stored before start() can run, ready for the units that work from a known set of
    // Drive files.
    servNoteList = list;
}

GoogleUnitProcess::~GoogleUnitProcess()
{
    // Only sub-units still waiting are in the dictionary, as runSubUnit() takes finished ones out.
    // They are also children of this object, but deleting a QObject removes it from its parent, so
    // none is deleted twice.
    for (auto& [step, units] : stepDictionary_)
        qDeleteAll(units);
}

// Runs the completion at most once. The callbacks of a unit share one slot through the Done
// pointer, so a second finish() finds it empty and does nothing.
void GoogleUnitProcess::finish(const Done& done, const DriveFile& result, const DriveError& error)
{
    if (!done || !*done)
        return;
    // The completion is moved into a local and the slot emptied before the call. A completion that
    // calls back into finish() therefore cannot run twice, and the function object stays alive
    // while it runs.
    Completion call = std::move(*done);
    *done = nullptr;
    call(result, error);
}

void GoogleUnitProcess::report(int type, int code, const DriveError& error)
{
    // The delegate is optional. Without one the result of a full sync is dropped here.
    if (delegate)
        delegate->responseDelegate(this, type, code, error);
}

// A unit runs once. A second start(), or one with an unknown type, returns without calling the
// completion, so a caller must not wait for it in that case.
void GoogleUnitProcess::start(Completion completion)
{
    if (!UnitType::hasUnit(type_) || started_)
        return;
    started_ = true;
    // Shared because the request callbacks copy it from one lambda into the next, while the
    // completion itself must exist only once.
    Done done = std::make_shared<Completion>(std::move(completion));
    switch (type_) {
    case UnitType::FindRoot: return findRoot(done);
    case UnitType::CreateRoot: return createRoot(done);
    case UnitType::CreateSettings: return createSettings(done);
    case UnitType::WriteSettings: return writeSettings(done);
    case UnitType::ReadSettings: return readSettings(done);
    case UnitType::CreateLocalFolder:
    case UnitType::UpdateLocalFolder: {
        // These two units work on the store alone, so their completion runs before start()
        // returns. Any failure in them is reported as StoreWrite.
        const bool ok = type_ == UnitType::CreateLocalFolder ? createLocalFolder() : updateLocalFolder();
        if (ok)
            finish(done, driveFile, DriveError::none());
        else
            finish(done, DriveFile(), unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("folder not stored")));
        return;
    }
    case UnitType::CreateLocalNote: return createLocalNote(done);
    case UnitType::UpdateLocalNote: return updateLocalNote(done);
    case UnitType::CheckSplitTodo: return checkSplitTodo(done);
    case UnitType::CreateServerFolder: return createServerFolder(done);
    case UnitType::UpdateServerFolder: return updateServerFolder(done);
    case UnitType::UpdateServerNote: return updateServerNote(done);
    case UnitType::CreateServerNote: return createServerNote(done);
    case UnitType::DeleteServerNote: return deleteServerNote(done);
    case UnitType::DeleteServerFolder: return deleteServerFolder(done);
    case UnitType::FindSplitTodo: return findServerNote(done);
    case UnitType::ListFolder: return listFolder(done);
    case UnitType::FolderFullSync:
        // The merge needs both sides, the sync row and the Drive folder, before it can compare
        // anything.
        if (!itsSyncfolderdb || driveFile.isNull()) {
            // Reported through the delegate too, like every end of this
            // unit: the engine waits for that, not for the completion.
            finish(done, DriveFile(), unitError(UnitError::NoFolder));
            return report(UnitType::FolderFullSync, 0, unitError(UnitError::NoFolder));
        }
        // The completion is not passed on: from here the unit's end is reported through the
        // delegate only.
        return folderFullSync();
    default:
        return;
    }
}

// ---- Root folder and settings file ----------------------------------------

void GoogleUnitProcess::findRoot(Done done)
{
    // Kept as a lambda because it is needed in two places: at once when no root id is known, and
    // later when the known id leads nowhere. The first folder found that is not in the trash is
    // taken.
    auto byTitle = [this, done] {
            GoogleUnitQueries::retrieveFile(
                service_, kDriveRootFolderTitle, false, kDriveFolderMimeType, QString(), this,
                [this, done](const QList<DriveFile>& found, const DriveError& e) {
                    if (e)
                        return finish(done, DriveFile(), e);
                    for (const DriveFile& f : found) {
                        if (!f.trashed) {
                            // The result is left in driveFile and handed to the completion.
                            // rootDriveFolderId is not changed here.
                            driveFile = f;
                            return finish(done, driveFile, DriveError::none());
                        }
                    }
                    finish(done, DriveFile(), unitError(UnitError::NotFound));
                });
    };
    if (rootDriveFolderId.isEmpty())
        return byTitle();
    GoogleUnitQueries::getFileInApplicationDataFolder(
        service_, rootDriveFolderId, false, this, [this, done, byTitle](const DriveFile& file, const DriveError& error) {
            // Three outcomes follow. A live folder ends the unit, an error other than 404 ends it
            // with that error, and a 404 or a trashed folder leads to the search by title.
            // Searching after, say, a 500 could report a root as missing that is merely out of
            // reach.
            if (!error && !file.trashed && !file.isNull()) {
                driveFile = file;
                return finish(done, driveFile, DriveError::none());
            }
            // Only "not there" (or in the trash) is an answer; any other
            // failure says nothing about the folder.
            if (error && !(error.domain == kDriveServiceErrorDomain && error.code == 404))
                return finish(done, DriveFile(), error);
            byTitle();
        });
}

// Makes the root folder or takes the one a failed insert left behind. Both ways end in rootMade(),
// so the row is updated alike.
void GoogleUnitProcess::createRoot(Done done)
{
    GoogleUnitQueries::insertFile(
        service_, true, QString(), kDriveRootFolderTitle, QStringLiteral(""), QStringLiteral(""), kDriveFolderMimeType, 0,
        this, [this, done](const DriveFile& folder, const DriveError& error) {
            if (!error)
                return rootMade(done, folder);
            // The insert may have made the folder before its error: taken
            // when it is there, never sent again here (the next run finds
            // the folder by its title or makes it).
            GoogleUnitQueries::retrieveFile(
                service_, kDriveRootFolderTitle, false, kDriveFolderMimeType, QString(), this,
                [this, done, error](const QList<DriveFile>& found, const DriveError& unlisted) {
                    if (!unlisted)
                        for (const DriveFile& f : found)
                            if (!f.trashed)
                                return rootMade(done, f);
                    // A failed listing and an empty one both end with the insert's error, the
                    // original cause.
                    finish(done, DriveFile(), error);
                });
        });
}

void GoogleUnitProcess::rootMade(Done done, const DriveFile& folder)
{
    // Set before the row is stored, because settings and folder units use this id as the parent.
    rootDriveFolderId = folder.id;
    driveFile = folder;
    // The row is optional. When it is there but cannot be stored, the completion gets an error
    // although the folder exists on Drive and its id is already kept in this object.
    if (itsSyncfolderdb) {
        itsSyncfolderdb->setServupdate(folder.modifiedSeconds());
        itsSyncfolderdb->setServfolderid(folder.id);
        itsSyncfolderdb->setBeSUpdated(0);
        itsSyncfolderdb->setBeLUpdated(0);
        if (!itsSyncfolderdb->updateToDB(syncuserinfo.syncsite()))
            return finish(done, DriveFile(),
                          unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("root row not stored")));
    }
    finish(done, folder, DriveError::none());
}

// Gives one of three answers: an error when the listing failed, a null file when there is no
// settings document, or the document. Callers test unlisted first, since a null file beside an
// error does not mean that none exists.
void GoogleUnitProcess::findSettings(std::function<void(const DriveFile& found, const DriveError& unlisted)> then)
{
    GoogleUnitQueries::listFilesInApplicationDataFolder(
        service_, rootDriveFolderId, this,
        [then = std::move(then)](const QList<DriveFile>& files, const DriveError& unlisted) {
            DriveFile settings;
            if (!unlisted)
                for (const DriveFile& f : files)
                    if (!f.trashed && DriveTitles::isSameFolderSettingNote(f))
                        settings = f;   // the last one wins, as in the read
            then(settings, unlisted);
        });
}

// Inserts the settings document and, after an error, alternates between looking for it and sending
// it again, until one is found, the listing fails or the retries are used up.
void GoogleUnitProcess::createSettings(Done done)
{
    GoogleUnitQueries::insertFileInApplicationDataFolder(
        service_, kDriveSettingsFileTitle, rootDriveFolderId, QString(), QStringLiteral("text/plain"), configNoteData,
        this, [this, done](const DriveFile& file, const DriveError& error) {
            if (!error)
                return finish(done, file, error);
            // Whether the insert made the document is not known: the root's
            // settings document is looked for first, and only when there is
            // none is it sent again.
            findSettings([this, done, error](const DriveFile& settings, const DriveError& unlisted) {
                // Without a listing it is unknown whether the document exists, so a second insert
                // might make a duplicate. The unit ends with the insert's error instead.
                if (unlisted)
                    return finish(done, DriveFile(), error);
                if (!settings.isNull()) {
                    // This run's settings go into it, whichever run made it.
                    driveFile = settings;
                    // False, because the search has only just been done and another would tell
                    // nothing new.
                    return updateSettings(done, false);
                }
                // With a limit of 2 and a count that begins at 0, the document is sent three times
                // at most: the first insert and two more, each after a search that found none.
                if (retryUpload >= kMaxSettingsRetries)
                    return finish(done, DriveFile(), error);
                ++retryUpload;
                createSettings(done);
            });
        });
}

// Writes configNoteData into the settings document. An id that is already known may be out of
// date, so that write may search again after a failure. An id that was just looked up needs no
// second search.
void GoogleUnitProcess::writeSettings(Done done)
{
    if (driveFile.id.isEmpty()) {
        // The run read no settings document: the one there, if any, is written.
        return findSettings([this, done](const DriveFile& settings, const DriveError& unlisted) {
            if (unlisted)
                return finish(done, DriveFile(), unlisted);
            if (settings.isNull())
                return finish(done, DriveFile(), unitError(UnitError::NotFound));
            driveFile = settings;
            updateSettings(done, false);
        });
    }
    updateSettings(done, true);
}

// Writes the document named by driveFile. The flag bounds the work: a first write with true may
// lead to one search and one further write with false, which ends the unit whatever its result.
void GoogleUnitProcess::updateSettings(Done done, bool lookAfterFailure)
{
    GoogleUnitQueries::updateFileInApplicationDataFolder(
        service_, driveFile.id, kDriveSettingsFileTitle, QString(), QStringLiteral("text/plain"), configNoteData, this,
        [this, done, lookAfterFailure](const DriveFile& file, const DriveError& error) {
            // A cancelled write is not followed by a search, since the user or the engine wanted
            // the work to stop.
            if (!error || !lookAfterFailure || error.code == kCancelledCode)
                return finish(done, error ? DriveFile() : file, error);
            // Whether the write reached the document is not known, nor
            // whether the document is still there: it is looked for, written
            // once more when it is (the same bytes), and only a root without
            // one says "not found", which lets the engine make it anew.
            findSettings([this, done, error](const DriveFile& settings, const DriveError& unlisted) {
                // The write's error is handed on, not the listing's, because the write is what the
                // caller asked for.
                if (unlisted)
                    return finish(done, DriveFile(), error);
                if (settings.isNull())
                    return finish(done, DriveFile(), unitError(UnitError::NotFound));
                driveFile = settings;
                updateSettings(done, false);
            });
        });
}

// Leaves the document in driveFile and its bytes in configNoteData, the two members
// writeSettings() works from. It picks the document by the same rule as findSettings(), so reading
// and writing meet the same one when several exist.
void GoogleUnitProcess::readSettings(Done done)
{
    GoogleUnitQueries::listFilesInApplicationDataFolder(
        service_, rootDriveFolderId, this, [this, done](const QList<DriveFile>& files, const DriveError& error) {
            if (error)
                return finish(done, DriveFile(), error);
            DriveFile settings;
            for (const DriveFile& f : files)
                if (!f.trashed && DriveTitles::isSameFolderSettingNote(f))
                    settings = f;   // the last one wins
            if (settings.isNull())
                return finish(done, DriveFile(), unitError(UnitError::NotFound));
            // Set before the download, so after a failed download driveFile names the document
            // while configNoteData still has its earlier content.
            driveFile = settings;
            GoogleUnitQueries::downloadFileData(
                service_, driveFile, QStringLiteral("text/plain"), this,
                [this, done](const QByteArray& data, const DriveError& e) {
                    if (e)
                        return finish(done, DriveFile(), e);
                    configNoteData = data;
                    finish(done, driveFile, DriveError::none());
                });
        });
}

// ---- Own step machine --------------------------------------------------------

void GoogleUnitProcess::addDictionary(GoogleUnitProcess* unit, int step)
{
    // Takes ownership: the sub-unit now lives no longer than this unit. Sub-units of one step run
    // in the order they were added.
    unit->setParent(this);
    stepDictionary_[step].append(unit);
}

// Walks the steps upward and runs the sub-units of each, one at a time. Every finished sub-unit
// calls this again with the same step, and a step with nothing left passes on to the next number,
// until the last step is behind and the result is reported.
void GoogleUnitProcess::stepProcess(int step)
{
    // An aborted merge stops before its next sub-unit and reports nothing from here.
    if (abortSync)
        return;
    // A deleted note's document goes to the trash after the creations (24).
    constexpr int kLastStep = UnitType::DeleteServerNote;
    if (step > kLastStep) {
        // The error that stopped the merge was reported by runSubUnit(), so a second report is
        // avoided.
        if (isError)
            return;
        // A sub-unit passed over is not done: the merge is not either.
        if (!subUnitFailures.isEmpty())
            report(UnitType::FolderFullSync, 0, subUnitFailures.first().error);
        else
            report(UnitType::FolderFullSync, 1, DriveError::none());
        return;
    }
    // Step numbers without sub-units are simply passed, so callers may begin at any step below the
    // first one they filled.
    if (stepDictionary_.find(step) == stepDictionary_.end())
        return stepProcess(step + 1);
    switch (step) {
    case UnitType::CreateLocalNote:
    case UnitType::UpdateLocalNote:
        return stepCommonProcess(step);
    // A note too large for Drive stops no other note of the folder.
    case UnitType::UpdateServerNote:
        // The test names the errors that let the merge go on with the next note. A 400 is passed
        // over here but stops the merge in the creation step below. Any error outside the list,
        // such as a 500, stops it in both.
        return runSubUnit(step, [](const DriveError& e) {
            return e.code == 400 || e.code == 404 || e.code == -9999 || isUnitError(e, UnitError::TooLarge);
        });
    case UnitType::CreateServerNote:
        return runSubUnit(step, [](const DriveError& e) {
            return e.code == 404 || e.code == -9999 || isUnitError(e, UnitError::TooLarge);
        });
    case UnitType::DeleteServerNote:
        // A refused trash keeps its row, so it is tried again next time.
        return runSubUnit(step, [](const DriveError&) { return true; });
    default:
        // Sub-units filed under a step not named above are not run. They stay in the dictionary
        // until the destructor deletes them.
        return stepProcess(step + 1);
    }
}

void GoogleUnitProcess::stepCommonProcess(int step)
{
    // No error of a local note stops the others, yet each is recorded in subUnitFailures, so the
    // merge still ends with code 0 and the first failure.
    runSubUnit(step, [](const DriveError&) { return true; });
}

// Starts the first sub-unit of the step and, once it ends, removes it and returns to stepProcess()
// with the same step. With two notes queued the second starts only after the first has finished.
// passOver decides whether an error lets the merge continue.
void GoogleUnitProcess::runSubUnit(int step, std::function<bool(const DriveError&)> passOver)
{
    auto it = stepDictionary_.find(step);
    // An emptied step is erased before moving on, which is harmless when the key was not there.
    if (it == stepDictionary_.end() || it->second.isEmpty()) {
        stepDictionary_.erase(step);
        return stepProcess(step + 1);
    }
    GoogleUnitProcess* unit = it->second.first();
    // The answer may arrive after this object is gone. Since the sub-units are its children, the
    // raw unit pointer may be used only after self has been tested.
    QPointer<GoogleUnitProcess> self(this);
    unit->start([self, unit, step, passOver](const DriveFile&, const DriveError& error) {
        if (!self)
            return;
        // A notice belongs to a sub-unit that succeeded. It is collected apart from the failures
        // and does not turn the merge's result into an error.
        if (!error && unit->originalsNotice)
            self->subUnitNotices.append({step, unit->itsSyncnotedb, unit->driveFile,
                                         unitLocalError(unit->originalsNotice, QString())});
        if (error) {
            // Recorded before passOver is asked, so the list also holds the error that stops the
            // merge.
            self->subUnitFailures.append({step, unit->itsSyncnotedb, unit->driveFile, error});
            if (!passOver(error)) {
                // No further step is started. The sub-units left over stay in the dictionary for
                // the destructor.
                self->isError = true;
                self->report(UnitType::FolderFullSync, 0, error);
                return;
            }
        }
        // The step is looked up afresh, as the dictionary may have changed while the sub-unit ran.
        // The unit has to leave the list before stepProcess() is called: otherwise it would be
        // picked again, its second start() would do nothing, and the merge would stand still.
        auto found = self->stepDictionary_.find(step);
        if (found != self->stepDictionary_.end()) {
            found->second.removeOne(unit);
            if (found->second.isEmpty())
                self->stepDictionary_.erase(found);
        }
        // Deleted later, not at once, because this code runs inside a call made by that very unit.
        unit->deleteLater();
        self->stepProcess(step);
    });
}

// ---- Class operations ----------------------------------------------------------

bool GoogleUnitProcess::deleteSyncNoteDB(DriveStore& store, const Data_SyncNote& row, const Data_SyncUser& account)
{
    // This and the next three functions only pass their arguments on and use no member of a unit,
    // so they work for any store, row and account given to them.
    return SyncRowBookkeeping::deleteSyncNoteDB(store, row, account);
}

bool GoogleUnitProcess::deleteLocalNote(DriveStore& store, const Data_SyncNote& row, const Data_Note& note,
                                        const Data_SyncUser& account)
{
    return SyncRowBookkeeping::deleteLocalNote(store, row, note, account);
}

bool GoogleUnitProcess::deleteSyncFolderDB(DriveStore& store, const Data_SyncFolder& row, const Data_SyncUser& account)
{
    return SyncRowBookkeeping::deleteSyncFolderDB(store, row, account);
}

// The folder comes by non-const reference, so the caller must pass an object of its own that may
// be changed.
bool GoogleUnitProcess::deleteLocalFolder(DriveStore& store, const Data_SyncFolder& row, Data_Folder& folder,
                                          bool alsoDelNote, const Data_SyncUser& account)
{
    return SyncRowBookkeeping::deleteLocalFolder(store, row, folder, alsoDelNote, account);
}
