// The step machine: each step works the first unit of its queue, judges the
// unit's result and schedules at most one successor, so steps never overlap.

#include "drive/engine/GoogleSync.h"

#include "drive/units/ExportReadQueue.h"
#include "drive/units/GoogleUnitErrors.h"
#include "drive/units/GoogleUnitProcess.h"

#include "model/EditingNote.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "store/SyncBits.h"

#include <QObject>

#include <algorithm>
#include <utility>

namespace {
// The pauses as the single-precision values they were chosen as.
const double kUnitPause = double(0.1f);
const double kReportPause = double(0.01f);
constexpr double kSettingsPause = 1.0;

const QString kRootTitle = QStringLiteral("Velvet Quilo Root Folder");
const QString kSettingsTitle = QStringLiteral("Settings Note");

bool isNotFound(const DriveError& e)
{
    return (e.domain == kDriveServiceErrorDomain && e.code == 404) || e.code == -9999;
}
bool isSdk(const DriveError& e, int code) { return e.domain == kSdkErrorDomain && e.code == code; }
} // namespace

void GoogleSync::giveTrashTimes(GoogleUnitProcess* unit) const
{
    unit->trashTimes = servTrashDates;
    // The feed this run read ends at the server's count; a run of full
    // listings read none since the last run's.
    const qint64 seenUpTo = syncMode == SyncMode::Full ? qint64(syncuserinfo.lastupdatecount())
                                                       : qint64(serverUpdateCount);
    unit->trashFeedFrom = std::max<qint64>(1, seenUpTo + 1);
}

GoogleUnitProcess* GoogleSync::newUnit(int type)
{
    auto* unit = new GoogleUnitProcess(type, store_, driveService, context_);
    unit->syncuserinfo = syncuserinfo;
    return unit;
}

void GoogleSync::addDictionary(GoogleUnitProcess* unit, int step)
{
    QList<GoogleUnitProcess*>& queue = stepDictionary[step];
    const bool single = step == 1 || step == 2 || step == 3 || step == 4 || step == 6;
    if (single && !queue.isEmpty()) {
        for (GoogleUnitProcess* old : queue)
            old->deleteLater();
        queue.clear();
    }
    queue.append(unit);
}

GoogleUnitProcess* GoogleSync::firstUnit(int step) const
{
    const auto it = stepDictionary.find(step);
    return it == stepDictionary.end() || it->second.isEmpty() ? nullptr : it->second.first();
}

void GoogleSync::unitLeaves(int step, GoogleUnitProcess* unit)
{
    const auto it = stepDictionary.find(step);
    if (it != stepDictionary.end()) {
        it->second.removeOne(unit);
        if (it->second.isEmpty()) {
            stepDictionary.erase(it);
            if (step == 12)
                splitRowsInPass_.reset();   // a later pass looks again
        }
    }
    deleteAfterUpload_.remove(unit);
    settingsFolder_.remove(unit);
    startedAhead_.remove(unit);
    downloadedEarly_.remove(unit);
    heldResults_.remove(unit);
    // Its completion may still be on the stack.
    unit->deleteLater();
}

void GoogleSync::delayStepProcess(int step, double seconds)
{
    const int run = runId_;
    DelayedCall::onContextThread(context_, seconds, [this, run, step] {
        if (run == runId_.load() && syncing)
            stepProcess(step);
    });
}

void GoogleSync::startFirst(int step, bool count)
{
    GoogleUnitProcess* unit = firstUnit(step);
    if (count)
        increaseServerProgress();
    // Its download went out while the unit before it was read: it goes on
    // from where it is.
    if (startedAhead_.remove(unit)) {
        const auto held = heldResults_.constFind(unit);
        if (held != heldResults_.constEnd()) {
            const auto [file, error] = *held;
            heldResults_.erase(held);
            if (answerStands(runId_))
                stepResult(step, unit, file, error);
            return;
        }
        // Now first, it may let the window move on.
        if (downloadedEarly_.contains(unit))
            startAhead(step);
        return;
    }
    startUnit(step, unit);
}

void GoogleSync::startUnit(int step, GoogleUnitProcess* unit)
{
    const int run = runId_;
    // New notes only: a unit of step 13 may write (a move) before its
    // request, which must not come before the unit ahead of it is applied.
    if (step == 12) {
        // Looked up once per pass, not once per document: the pass makes
        // no split rows.
        const quint64 writes = store_.splitRowWrites();
        if (!splitRowsInPass_ || writes != splitRowsSeenAt_) {
            splitRowsSeenAt_ = writes;
            splitRowsInPass_ = !store_.getNoteListDivideCreatedSyncDB(syncuserinfo).isEmpty();
        }
        unit->noSplitRows = !*splitRowsInPass_;
        unit->noSplitRowsAt = writes;
        unit->exportReads = exportReads();
        unit->downloaded = [this, run, step, unit] {
            if (current(run))
                unitDownloaded(step, unit);
        };
    }
    if (step == UnitType::UpdateServerNote)
        giveTrashTimes(unit);
    unit->start([this, run, step, unit](const DriveFile& file, const DriveError& error) {
        // Judged in the queue's order: after the unit before it.
        if (current(run) && startedAhead_.contains(unit)) {
            heldResults_.insert(unit, {file, error});
            return;
        }
        if (!answerStands(run))
            return;
        stepResult(step, unit, file, error);
    });
}

void GoogleSync::buildAhead(int step)
{
    // The one going up now and the next few: a worker keeps several ready
    // while each is sent, so a pause of the worker (a busy machine) is
    // caught up before the sender reaches it.
    constexpr int kAhead = 8;
    const auto it = stepDictionary.find(step);
    if (it == stepDictionary.end())
        return;
    if (!documentsAhead_)
        documentsAhead_ = std::make_shared<NoteDocumentPrefetch>(store_);
    QList<int> notes;
    for (GoogleUnitProcess* unit : it->second) {
        if (notes.size() == kAhead)
            break;
        if (!unit->itsSyncnotedb)
            continue;
        unit->documentsAhead = documentsAhead_;
        notes.append(unit->itsSyncnotedb->localnoteid());
    }
    documentsAhead_->want(notes);
}

void GoogleSync::unitDownloaded(int step, GoogleUnitProcess* unit)
{
    downloadedEarly_.insert(unit);
    startAhead(step);
}

void GoogleSync::startAhead(int step)
{
    // A few documents ahead at most: each next request is the one the
    // machine would make once the units before it are applied, only sooner,
    // and only once the unit before it has its answer, so the server sees
    // the same requests in the same order, one at a time. The requests go
    // on while a read or a store takes longer than a few answers (a picture
    // file, a checkpoint); a handful of exports wait in memory at most.
    constexpr int kAhead = 8;
    const auto it = stepDictionary.find(step);
    if (abortSync || it == stepDictionary.end())
        return;
    const QList<GoogleUnitProcess*>& queue = it->second;
    for (qsizetype i = 1; i < queue.size() && i <= kAhead; ++i) {
        if (!downloadedEarly_.contains(queue.at(i - 1)))
            return;
        GoogleUnitProcess* next = queue.at(i);
        if (startedAhead_.contains(next))
            continue;
        startedAhead_.insert(next);
        startUnit(step, next);
        return;
    }
}

ExportReadQueue* GoogleSync::exportReads()
{
    if (!exportReads_)
        exportReads_ = std::make_unique<ExportReadQueue>(beforeExportRead);
    return exportReads_.get();
}

void GoogleSync::stepProcess(int step)
{
    if (checkAbort()) {
        if (syncing)
            FinishedSuccess();
        return;
    }
    for (;;) {
        if (step < 1) {
            step = 1;
            continue;
        }
        if (stepPassed)
            stepPassed(step);
        const bool has = firstUnit(step) != nullptr;
        switch (step) {
        case 1:
        case 6:
        case 35:
        case 36:
            if (has) {
                startFirst(step, false);
                return;
            }
            break;
        case 2:
        case 10:
        case 16:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 28:
            if (has) {
                if (step == 22 || step == 23)
                    buildAhead(step);
                startFirst(step, true);
                return;
            }
            break;
        case 11:
        case 12:
        case 13:
            if (has) {
                stepCommonProcess(step);
                return;
            }
            break;
        default:
            break;
        }
        // The queue is empty: what the step does before moving on.
        switch (step) {
        case 10:
            noteProcess();
            break;
        case 15:
            if ((syncMode == SyncMode::Full || syncMode == SyncMode::Incremental)) {
                checkSyncCount();
                // The machine may pass here twice (back from step 16): the
                // folder changes are queued once.
                if (localitems > 0 && !folderScanDone_) {
                    folderScanDone_ = true;
                    localToServerSyncNotebook();
                }
            }
            break;
        case 21:
            if (once == 0) {
                once = 1;
                localToServerSyncNote();
            }
            break;
        case 24:
            localToServerSyncWillDeleteNotebook();
            delayStepProcess(firstUnit(UnitType::UpdateServerFolder) ? 21 : 25, kUnitPause);
            return;
        default:
            break;
        }
        if (checkAbort()) {
            if (syncing)
                FinishedSuccess();
            return;
        }
        switch (step) {
        case 16:
        case 20:
        case 21:
        case 22:
        case 23:
        case 25:
        case 28:
            delayStepProcess(step + 1, kUnitPause);
            return;
        default:
            break;
        }
        if (step >= 37) {
            FinishedSuccess();
            return;
        }
        ++step;
    }
}

void GoogleSync::stepCommonProcess(int step)
{
    if (!firstUnit(step)) {
        stepProcess(step + 1);
        return;
    }
    startFirst(step, true);
}

QString GoogleSync::folderTitle(const GoogleUnitProcess* unit) const
{
    if (!unit)
        return QString();
    // A Drive folder no local folder stands for is named by its Drive title.
    if (!unit->itsSyncfolderdb)
        return unit->driveFile.title;
    const auto folder = store_.getFolderWithIdx(unit->itsSyncfolderdb->localfolderid());
    return folder ? folder->title() : QString();
}

QString GoogleSync::noteTitle(const GoogleUnitProcess* unit) const
{
    return unit ? noteTitle(unit->itsSyncnotedb, unit->driveFile) : QString();
}

QString GoogleSync::noteTitle(const std::optional<Data_SyncNote>& row, const DriveFile& file) const
{
    if (row) {
        const std::optional<Data_Note> note = store_.getNoteWithIdx(row->localnoteid());
        if (note)
            return note->title();
    }
    return file.title;
}

int GoogleSync::mergeFailureCategory(int type, const DriveError& error)
{
    if (isSdk(error, -19996))
        return SyncErrorCategory::NoteTooLarge;
    switch (type) {
    case UnitType::CreateLocalNote:
    case UnitType::CreateServerNote:
        return SyncErrorCategory::NoteNotCreated;
    case UnitType::DeleteServerNote:
        return SyncErrorCategory::NoteNotDeleted;
    default:
        return SyncErrorCategory::NoteNotChanged;
    }
}

void GoogleSync::originalsTold(int notice, const QString& title)
{
    QString key;
    switch (notice) {
    case UnitLocalError::OriginalsNotRead:
        key = QStringLiteral("drive_pictures_not_read");
        break;
    case UnitLocalError::OriginalsNotPut:
        key = QStringLiteral("drive_pictures_not_put");
        break;
    case UnitLocalError::OriginalsMissing:
        key = QStringLiteral("drive_pictures_missing");
        break;
    default:
        return;
    }
    // The change is on Drive; what is told is what its pictures there became.
    auto list = std::make_shared<GoogleErrorList>();
    list->noteList.emplace();
    list->noteList->append(SyncError(notice, LocalizedString(key), QString(), title));
    syncErrors.append(list);
}

bool GoogleSync::refusalEnds(const DriveError& error, const QString& title)
{
    if (endsRunOnRefusal(error, title))
        return true;
    if (isPassingRefusal(error)) {
        // A rate limit or a passing failure: the run fails, the sign-in
        // stays, and the service's answer is said as such.
        answeredWrongly(error, title);
        abortSync = true;
        FinishedSuccess();
        return true;
    }
    return false;
}

void GoogleSync::stepResult(int step, GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error)
{
    switch (step) {
    case UnitType::FindRoot:
        rootFound(unit, file, error);
        return;
    case UnitType::CreateRoot:
        rootCreated(unit, file, error);
        return;
    case UnitType::ReadSettings:
        settingsRead(unit, file, error);
        return;
    case UnitType::CreateLocalFolder:
        if (!error)
            overwriteFolderSettings();
        unitLeaves(step, unit);
        stepProcess(10);
        return;
    case UnitType::UpdateLocalFolder:
    case UnitType::CreateLocalNote:
    case UnitType::UpdateLocalNote: {
        if (!error) {
            if (step == UnitType::UpdateLocalFolder)
                overwriteFolderSettings();
            if (step == UnitType::UpdateLocalNote && unit->itsSyncnotedb)
                postSyncRewroteNote(unit->itsSyncnotedb->localnoteid());
            unitLeaves(step, unit);
            stepProcess(step);
            return;
        }
        const QString title = step == UnitType::UpdateLocalFolder ? folderTitle(unit) : noteTitle(unit);
        if (refusalEnds(error, title))
            return;
        // Filed, so that the run fails and keeps its change id: the change
        // is met again by the next run.
        NoFinishedFail(step == UnitType::UpdateLocalFolder ? SyncErrorCategory::FolderNotChanged
                       : step == UnitType::CreateLocalNote ? SyncErrorCategory::NoteNotCreated
                                                           : SyncErrorCategory::NoteNotChanged,
                       error, title);
        unitLeaves(step, unit);
        stepProcess(step);
        return;
    }
    case UnitType::CheckSplitTodo:
        if (!error) {
            unitLeaves(step, unit);
            delayStepProcess(16, kUnitPause);
            return;
        }
        if (isSignInRefusal(error) || isLimitRefusal(error) || isPassingRefusal(error)) {
            refusalEnds(error, kSettingsTitle);
            return;
        }
        {
            GoogleUnitProcess* create = newUnit(UnitType::CreateLocalNote);
            create->itsSyncfolderdb = unit->itsSyncfolderdb;
            create->driveFile = unit->driveFile;
            create->delegate = this;
            addDictionary(create, UnitType::CreateLocalNote);
        }
        unitLeaves(step, unit);
        delayStepProcess(12, kUnitPause);
        return;
    case UnitType::CreateServerFolder:
    case UnitType::UpdateServerFolder:
    case UnitType::DeleteServerFolder:
        folderWritten(step, unit, file, error);
        return;
    case UnitType::UpdateServerNote:
    case UnitType::CreateServerNote:
    case UnitType::DeleteServerNote:
        noteWritten(step, unit, error);
        return;
    case UnitType::FindSplitTodo:
        if (!error) {
            const bool linked = unit->link;
            if (!linked) {
                GoogleUnitProcess* create = newUnit(UnitType::CreateServerNote);
                create->itsSyncfolderdb = unit->itsSyncfolderdb;
                create->itsSyncnotedb = unit->itsSyncnotedb;
                addDictionary(create, UnitType::CreateServerNote);
            }
            unitLeaves(step, unit);
            delayStepProcess(linked ? 28 : 23, kUnitPause);
            return;
        }
        if (isSignInRefusal(error) || isLimitRefusal(error) || isPassingRefusal(error)) {
            refusalEnds(error, kSettingsTitle);
            return;
        }
        if (isSdk(error, -19999)) {
            GoogleUnitProcess* create = newUnit(UnitType::CreateServerNote);
            create->itsSyncfolderdb = unit->itsSyncfolderdb;
            create->itsSyncnotedb = unit->itsSyncnotedb;
            addDictionary(create, UnitType::CreateServerNote);
            unitLeaves(step, unit);
            delayStepProcess(23, kUnitPause);
            return;
        }
        unitLeaves(step, unit);
        delayStepProcess(28, kUnitPause);
        return;
    case UnitType::ListFolder:
    case UnitType::FolderFullSync:
        // These report through responseDelegate; a completion means nothing.
        return;
    default:
        unitLeaves(step, unit);
        stepProcess(step);
        return;
    }
}

void GoogleSync::rootFound(GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error)
{
    unitLeaves(UnitType::FindRoot, unit);
    if (!error) {
        rootDriveFolderId = file.id;
        rootFolderProcess();
        return;
    }
    // Only a definite answer (not found by id nor by title) lets the root be
    // created anew with everything sent again; any other failure retries.
    if (isSdk(error, -19999)) {
        rootDriveFolderId.clear();
        rootFolderProcess();
        return;
    }
    if (refusalEnds(error, kRootTitle) && !isPassingRefusal(error))
        return;
    if (isPassingRefusal(error)) {
        // refusalEnds ended the run already.
        return;
    }
    retryConnect = handOverRetry_;
    abortSync = true;
    startFailure_ = error;
    FinishedFail();
}

void GoogleSync::rootCreated(GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error)
{
    unitLeaves(UnitType::CreateRoot, unit);
    if (!error) {
        rootDriveFolderId = file.id;
        checkLocalProgressValue();
        if (localitems < 1) {
            FinishedSuccess();
            return;
        }
        GoogleUnitProcess* create = newUnit(UnitType::CreateSettings);
        create->rootDriveFolderId = rootDriveFolderId;
        addDictionary(create, UnitType::CreateSettings);
        stepConfigProcess(3, 10);
        return;
    }
    if (endsRunOnRefusal(error, kRootTitle))
        return;
    abortSync = true;
    NoFinishedFail(SyncErrorCategory::FolderNotCreated, error, kRootTitle);
    FinishedSuccess();
}

void GoogleSync::settingsRead(GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error)
{
    if (!error) {
        const QByteArray data = unit->configNoteData;
        unitLeaves(UnitType::ReadSettings, unit);
        confignoteProcess(file, data);
        stepProcess(7);
        return;
    }
    unitLeaves(UnitType::ReadSettings, unit);
    if (isNotFound(error)) {
        GoogleUnitProcess* create = newUnit(UnitType::CreateSettings);
        create->rootDriveFolderId = rootDriveFolderId;
        addDictionary(create, UnitType::CreateSettings);
        stepConfigProcess(3, 7);
        return;
    }
    if (refusalEnds(error, kSettingsTitle))
        return;
    stepProcess(7);
}

void GoogleSync::queueSettingsRewrite(const Data_SyncFolder& row, int kind, int nextStep)
{
    GoogleUnitProcess* write = newUnit(UnitType::WriteSettings);
    write->rootDriveFolderId = rootDriveFolderId;
    if (confignoteParser)
        if (const auto* kept = std::any_cast<DriveFile>(&confignoteParser->file))
            write->driveFile = *kept;
    const std::optional<QString> xml = updateFolderXML(row, kind);
    if (!xml) {
        // Another device's newer settings stay as they are.
        write->deleteLater();
        delayStepProcess(nextStep, kSettingsPause);
        return;
    }
    write->configNoteData = xml->toUtf8();
    settingsFolder_.insert(write, row.localfolderid());
    addDictionary(write, UnitType::WriteSettings);
    stepConfigProcess(4, nextStep);
}

void GoogleSync::folderWritten(int step, GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error)
{
    (void)file;
    const QString title = folderTitle(unit);
    if (!error) {
        std::optional<Data_SyncFolder> row = unit->itsSyncfolderdb;
        if (row && row->idx() >= 0) {
            // The unit stored the row; the settings document wants its new id.
            if (std::optional<Data_SyncFolder> fresh =
                    store_.getFolderFromSyncDBByLocalFolderIdx2(row->localfolderid(), syncuserinfo))
                row = fresh;
        }
        unitLeaves(step, unit);
        if (!row) {
            delayStepProcess(step, kUnitPause);
            return;
        }
        queueSettingsRewrite(*row, step == 20 ? 1 : step == 21 ? 2 : 4, step);
        return;
    }
    if (refusalEnds(error, title))
        return;
    if (step == 20) {
        if (isSdk(error, -19995))
            NoFinishedFail(SyncErrorCategory::FolderNotCreated, error, title);
        unitLeaves(step, unit);
        delayStepProcess(20, kUnitPause);
        return;
    }
    if (step == 25) {
        NoFinishedFail(SyncErrorCategory::FolderNotDeleted, error, title);
        unitLeaves(step, unit);
        delayStepProcess(25, kUnitPause);
        return;
    }
    // Step 21.
    const bool hasRow = unit->itsSyncfolderdb.has_value();
    const bool is400 = error.domain == kDriveServiceErrorDomain && error.code == 400;
    if (isNotFound(error) || is400) {
        if (hasRow && unit->itsSyncfolderdb->dosync()) {
            if (!is400) {
                GoogleUnitProcess* create = newUnit(UnitType::CreateServerFolder);
                create->itsSyncfolderdb = unit->itsSyncfolderdb;
                create->rootDriveFolderId = rootDriveFolderId;
                addDictionary(create, UnitType::CreateServerFolder);
                unitLeaves(step, unit);
                delayStepProcess(20, kUnitPause);
                return;
            }
            NoFinishedFail(SyncErrorCategory::FolderNotChanged, error, title);
        }
        unitLeaves(step, unit);
        delayStepProcess(21, kUnitPause);
        return;
    }
    if (isSdk(error, -19994)) {
        if (!hasRow) {
            NoFinishedFail(SyncErrorCategory::FolderNotChanged, error, QString());
        } else if (store_.getFolderWithIdx(unit->itsSyncfolderdb->localfolderid())) {
            NoFinishedFail(SyncErrorCategory::FolderNotChanged, error, title);
        } else {
            Data_SyncFolder gone = *unit->itsSyncfolderdb;
            if (!gone.deleteDB(syncuserinfo.syncsite()))
                storeWriteFailed(SyncErrorCategory::FolderNotDeleted, title);
        }
        unitLeaves(step, unit);
        delayStepProcess(21, kUnitPause);
        return;
    }
    NoFinishedFail(SyncErrorCategory::FolderNotChanged, error, title);
    unitLeaves(step, unit);
    delayStepProcess(21, kUnitPause);
}

void GoogleSync::noteWritten(int step, GoogleUnitProcess* unit, const DriveError& error)
{
    if (!error) {
        if (unit->originalsNotice)
            originalsTold(unit->originalsNotice, noteTitle(unit));
        // A document moved on Drive into a folder whose sync is off: the
        // local note goes now that its changes are on Drive.
        if (step == 22 && deleteAfterUpload_.contains(unit) && unit->itsSyncnotedb) {
            if (const std::optional<Data_Note> note = isSameSyncNoteDb(*unit->itsSyncnotedb))
                if (!GoogleUnitProcess::deleteLocalNote(store_, *unit->itsSyncnotedb, *note, syncuserinfo))
                    storeWriteFailed(SyncErrorCategory::NoteNotDeleted, note->title());
        }
        unitLeaves(step, unit);
        delayStepProcess(step, kUnitPause);
        return;
    }
    // Read only for a failure: it costs a note read per call.
    const QString title = noteTitle(unit);
    // A rate limit said as a 403 is the same answer as a 429: this note's
    // failure, not a refusal that ends the run.
    if (!error.isRetryable() && refusalEnds(error, title))
        return;
    if (isSdk(error, -19996)) {
        NoFinishedFail(SyncErrorCategory::NoteTooLarge, error, title);
    } else if (step == 22) {
        if (error.domain == kDriveServiceErrorDomain && error.code == 400) {
            if (unit->itsSyncnotedb)
                NoFinishedFail(SyncErrorCategory::NoteNotChanged, error, title);
        } else if (isNotFound(error) || isSdk(error, -19999)) {
            GoogleUnitProcess* create = newUnit(UnitType::CreateServerNote);
            create->itsSyncfolderdb = unit->itsSyncfolderdb;
            create->itsSyncnotedb = unit->itsSyncnotedb;
            addDictionary(create, UnitType::CreateServerNote);
        } else {
            NoFinishedFail(SyncErrorCategory::NoteNotChanged, error, title);
        }
    } else {
        // Filed with the note's title: the run fails, keeps its change id
        // and meets the note again.
        NoFinishedFail(step == UnitType::CreateServerNote ? SyncErrorCategory::NoteNotCreated
                                                          : SyncErrorCategory::NoteNotDeleted,
                       error, title);
    }
    unitLeaves(step, unit);
    delayStepProcess(step, kUnitPause);
}

void GoogleSync::stepConfigProcess(int step, int nextStep)
{
    if (checkAbort()) {
        if (syncing)
            FinishedSuccess();
        return;
    }
    GoogleUnitProcess* unit = firstUnit(step);
    if ((step != 3 && step != 4)) {
        return;
    }
    if (stepPassed)
        stepPassed(step);
    if (!unit) {
        delayStepProcess(nextStep, kSettingsPause);
        return;
    }
    const int run = runId_;
    if (step == 3) {
        unit->configNoteData = makeFolderXML().toUtf8();
        unit->start([this, run, unit, nextStep](const DriveFile& file, const DriveError& error) {
            if (!answerStands(run))
                return;
            if (!error)
                confignoteProcess(file, unit->configNoteData);
            const int folder = settingsFolder_.value(unit, -1);
            unitLeaves(UnitType::CreateSettings, unit);
            if (error)
                settingsOwed(folder);
            // Not made, or not known to be: the run does not say done.
            if (error && settingsNotWritten(error))
                return;
            delayStepProcess(nextStep, kSettingsPause);
        });
        return;
    }
    unit->start([this, run, unit, nextStep](const DriveFile& file, const DriveError& error) {
        if (!answerStands(run))
            return;
        if (!error) {
            if (confignoteParser)
                confignoteParser->file = file;
            unitLeaves(UnitType::WriteSettings, unit);
            delayStepProcess(nextStep, kSettingsPause);
            return;
        }
        const int folder = settingsFolder_.value(unit, -1);
        unitLeaves(UnitType::WriteSettings, unit);
        // Made anew only when the unit found none in the root: a write whose
        // outcome is not known leaves the document it may have reached.
        if (isSdk(error, UnitError::NotFound)) {
            GoogleUnitProcess* create = newUnit(UnitType::CreateSettings);
            create->rootDriveFolderId = rootDriveFolderId;
            if (folder >= 0)
                settingsFolder_.insert(create, folder);
            addDictionary(create, UnitType::CreateSettings);
            stepConfigProcess(3, nextStep);
            return;
        }
        settingsOwed(folder);
        if (settingsNotWritten(error))
            return;
        delayStepProcess(nextStep, kSettingsPause);
    });
}

bool GoogleSync::settingsNotWritten(const DriveError& error)
{
    if (endsRunOnRefusal(error, kSettingsTitle))
        return true;
    if (error.domain == kUrlLoadingErrorDomain && error.code == kCancelledCode)
        return false;   // the run was stopped: it says so itself
    // Filed: the run goes on and ends failed, with the service's answer.
    if (!std::exchange(settingsFiled_, true))
        NoFinishedFail(SyncErrorCategory::FolderNotChanged, error, kSettingsTitle);
    return false;
}

void GoogleSync::settingsOwed(int localFolderId)
{
    if (localFolderId <= 0)
        return;   // the root's own change, or none: nothing to send again
    std::optional<Data_SyncFolder> row = store_.getFolderFromSyncDBByLocalFolderIdx2(localFolderId, syncuserinfo);
    if (!row || row->servfolderid().isEmpty() || row->beLUpdated() != 0)
        return;   // gone, or already marked for the next run
    row->setBeLUpdated(SyncBits::Changed);
    if (!saveRow(*row))
        storeWriteFailed(SyncErrorCategory::FolderNotChanged, kSettingsTitle);
}

void GoogleSync::confignoteProcess(const DriveFile& file, const QByteArray& data)
{
    if (file.isNull())
        return;
    auto parser = std::make_shared<ConfigNoteXMLParser>();
    parser->file = file;
    parser->parse(data);
    confignoteParser = parser;
}

void GoogleSync::responseDelegate(GoogleUnitProcess* unit, int type, int code, const DriveError& error)
{
    if (!syncing || !unit || unit->parent() != context_)
        return;
    if (checkAbort()) {
        if (syncing)
            FinishedSuccess();
        return;
    }
    if (type == UnitType::ListFolder || type == UnitType::FolderFullSync) {
        if (code != 0 && code != 1 && type == UnitType::ListFolder)
            return;
        if (type == UnitType::FolderFullSync && (code == 0 || code == 1))
            for (const GoogleUnitProcess::SubUnitFailure& sent : std::as_const(unit->subUnitNotices))
                originalsTold(sent.error.code, noteTitle(sent.row, sent.file));
        if (type == UnitType::ListFolder && code == 1) {
            auto* merge = new GoogleUnitProcess(UnitType::FolderFullSync, store_, driveService,
                                                unit->getServNoteList(), context_);
            merge->syncuserinfo = syncuserinfo;
            merge->itsSyncfolderdb = unit->itsSyncfolderdb;
            merge->driveFile = unit->driveFile;
            merge->rootDriveFolderId = rootDriveFolderId;
            merge->delegate = this;
            giveTrashTimes(merge);
            addDictionary(merge, UnitType::FolderFullSync);
        } else if (type == UnitType::FolderFullSync && code == 1 && unit->itsSyncfolderdb) {
            // Merged: the folder's whole-folder marks go only now.
            constexpr int kMergeMarks = SyncBits::CompareFolder | SyncBits::MergeFromServer;
            std::optional<Data_SyncFolder> row =
                store_.getFolderFromSyncDBByLocalFolderIdx2(unit->itsSyncfolderdb->localfolderid(), syncuserinfo);
            if (row && (row->beLUpdated() & kMergeMarks)) {
                row->setBeLUpdated(row->beLUpdated() & ~kMergeMarks);
                if (!saveRow(*row))
                    storeWriteFailed(SyncErrorCategory::FolderNotChanged, folderTitle(unit));
            }
        } else if (code == 0) {
            const QString title = folderTitle(unit);
            // A refused sign-in or a limit ends the run, whichever sub-unit met it.
            QList<DriveError> errors{error};
            for (const GoogleUnitProcess::SubUnitFailure& f : std::as_const(unit->subUnitFailures))
                errors << f.error;
            for (const DriveError& e : std::as_const(errors))
                if (endsRunOnRefusal(e, title))
                    return;
            // Filed, so that the run fails and says which notes (or which
            // folder's listing) did not come through.
            if (!unit->subUnitFailures.isEmpty()) {
                for (const GoogleUnitProcess::SubUnitFailure& f : std::as_const(unit->subUnitFailures))
                    NoFinishedFail(mergeFailureCategory(f.type, f.error), f.error, noteTitle(f.row, f.file));
            } else if (isSdk(error, -19996)) {
                NoFinishedFail(SyncErrorCategory::NoteTooLarge, error, noteTitle(unit));
            } else {
                NoFinishedFail(SyncErrorCategory::FolderNotChanged, error, title);
            }
            if (unit->itsSyncfolderdb) {
                // The whole folder is merged again next run.
                std::optional<Data_SyncFolder> row =
                    store_.getFolderFromSyncDBByLocalFolderIdx2(unit->itsSyncfolderdb->localfolderid(), syncuserinfo);
                if (row) {
                    row->addBeLUpdated(SyncBits::CompareFolder);
                    if (!saveRow(*row))
                        storeWriteFailed(SyncErrorCategory::FolderNotChanged, title);
                }
            }
        }
        unitLeaves(type, unit);
        delayStepProcess(type, kReportPause);
        return;
    }
    if (type == UnitType::CreateLocalNote && (code == 0 || code == 1)) {
        if (GoogleUnitProcess* first = firstUnit(UnitType::CreateLocalNote))
            unitLeaves(UnitType::CreateLocalNote, first);
        delayStepProcess(12, kReportPause);
    }
}
