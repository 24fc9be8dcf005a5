// The start of a run: network and sign-in checks, the run's state, the mode
// by the account's change id, reading the server side (changes feed or full
// listings), and the root folder.

#include "drive/engine/GoogleSync.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/units/GoogleUnitProcess.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/StoreError.h"
#include "store/SyncBits.h"
#include "sync/SyncHost.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QHash>
#include <QObject>
#include <QRegularExpression>

GoogleSync::GoogleSync(const DriveStore& store) : Sync(SyncStore(store)), store_(store), alive_(std::make_shared<bool>(true)) {}

bool GoogleSync::checkRootNotebook(const QString& title)
{
    static const QRegularExpression root(QStringLiteral("^\\s*Velvet\\s+Quilo\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return root.match(title).hasMatch();
}

// ---- Main thread -------------------------------------------------------------

void GoogleSync::start(const Data_SyncUser& account)
{
    retryConnect = 1;
    syncuserinfo = account;
    checkConnection();
}

void GoogleSync::checkConnection()
{
    const bool retry = retryConnect > 1;
    bool reported = false;
    auto giveUp = [this, retry, &reported] {
        // A retry has the run's state set up: it ends here, and the owner
        // hears of it even when the check itself says nothing.
        if (retry) {
            ++runId_;
            onEngine([this] { freeMemory(); });
            if (!reported)
                sendResponse(SyncResult::Failed);
            syncing = false;
            sleep();
        }
    };
    if (gSettings.userStartedSync) {
        sendResponse(SyncResult::Started);
        sendProgressValue(SyncProgress::Reset);
    }
    if (!NetworkReachable::isNetworkReachable()) {
        isExceptionError = true;
        sendResponse(SyncResult::Failed);
        reported = true;
        giveUp();
        return;
    }
    if (!gSettings.userStartedSync) {
        if (!gSettings.OPT_GOOGLEAUTOSYNC) {
            giveUp();
            return;
        }
        if (gSettings.OPT_GOOGLEAUTOSYNCONWIFI && NetworkReachable::isCellNetwork()) {
            sendResponse(SyncResult::Done);
            reported = true;
            giveUp();
            return;
        }
    }
    if (const std::shared_ptr<SyncHost> host = SyncHost::shared())
        host->disableSleep();
    // Not `syncing` read afterwards: a handed-over run may already have ended
    // on the engine's thread, and it reported its own end.
    if (!authenticate())
        giveUp();
}

bool GoogleSync::authenticate()
{
    GoogleSession::setSharedSessionID(clientId.isEmpty() ? ServiceConfig::googleClientId() : clientId,
                                      clientSecret.isEmpty() ? ServiceConfig::googleClientSecret() : clientSecret,
                                      kGoogleKeychainItemName);
    GoogleSession* session = GoogleSession::sharedSession();
    if (!session || !session->isAuthenticated()) {
        if (retryConnect > 1)
            needAuthenticate = true;   // the sign-in went during the run
        syncing = false;
        return false;
    }
    driveService = makeService ? makeService() : nullptr;
    if (!driveService) {
        syncing = false;
        return false;
    }
    // Set here, before the hand-over, so that the owner never starts a
    // second run meanwhile.
    syncing = true;
    ensureLoop();
    const int run = ++runId_;
    // The run reads the settings as they are now, and holds the store until
    // it ends (freeMemory) or hands a retry back here.
    engineThread.post([this, run, hold = holdStore(), settings = WorkerSettings::current().sync] {
        if (run != runId_.load())
            return;
        keepStoreHold(hold);
        runSettings = settings;
        startSyncNoThread();
    });
    return true;
}

void GoogleSync::ensureLoop()
{
    if (engineThread.isRunning())
        return;
    engineThread.startLoop();
    engineThread.post([this] { context_ = new QObject; });
}

// ---- Engine thread ---------------------------------------------------------------

void GoogleSync::startSyncNoThread()
{
    syncing = true;
    abortSync = false;
    needAuthenticate = false;
    isLimitError = false;
    isTimeExceededError = false;
    isExceptionError = false;
    isAnswerError = false;
    answerFiled_ = false;
    settingsFiled_ = false;
    startFailure_ = DriveError::none();
    once = 0;
    folderScanDone_ = false;
    store_.setSyncSite(SyncSite::Drive);
    item = 0;
    items = 0;
    serveritems = 0;
    localitems = 0;
    detachUnits();
    syncErrors.clear();
    // A retry reads the server side afresh.
    servEnumFolderArray.clear();
    servEnumNoteArray.clear();
    servEnumDeletedArray.clear();
    servTrashDates.clear();
    rootDriveFolderId.clear();
    confignoteParser.reset();
    deleteAfterUpload_.clear();
    settingsFolder_.clear();
    toMain(
        [this] {
            gSettings.OPT_GOOGLESYNCERROR = true;
            sendUserDefaults({SyncSetting::RunningMarkers, true});
        });
    getSyncInfoFromServer();
    if (runSettings.userStartedSync)
        sendProgressValue(SyncProgress::ServerStep);
}

template <typename List>
DriveDone<List> GoogleSync::firstQueryAnswer(std::function<void(const List&)> onList)
{
    return [this, run = runId_.load(), onList = std::move(onList)](const List& list, const DriveError& error) {
        if (!answerStands(run))
            return;
        if (error) {
            firstQueryFailed(error);
            return;
        }
        onList(list);
    };
}

void GoogleSync::getSyncInfoFromServer()
{
    // Only the largest change id is wanted, and every page carries it: the
    // first page of one item, not the whole feed an item per request.
    driveService.load()->changesFirstPage(1, 1, context_,
                              firstQueryAnswer<DriveChangeList>([this](const DriveChangeList& list) {
        serverUpdateCount = int(list.largestChangeId);
        syncMode = checkNeedToSync();
        // The renaming changes the cached folders the screens show: it is
        // the main thread's. The run reads the new titles from here on, so
        // it waits for it.
        const int run = runId_;
        // What the main thread found, read here once it is back (or never
        // set when the hand-over gave up).
        auto renameFailure = std::make_shared<std::optional<QString>>();
        handOver([this, renameFailure] {
            if (!localFolderRename())
                *renameFailure = StoreErrorCheck::lastErrorText();
            if (foldersRenamed)
                foldersRenamed();
        });
        if (!answerStands(run))
            return;
        if (*renameFailure) {
            // Folders with one title on this side would meet one folder there.
            storeWriteFailed(SyncErrorCategory::FolderNotChanged, QString(), **renameFailure);
            FinishedSuccess();
            return;
        }
        if (syncMode >= SyncMode::LocalOnly && syncMode <= SyncMode::Incremental)
            syncChunk(syncMode);
    }));
}

int GoogleSync::checkNeedToSync()
{
    if (serverUpdateCount < syncuserinfo.lastupdatecount())
        syncuserinfo.setLastupdatecount(serverUpdateCount);
    if (syncuserinfo.lastupdatecount() == 0) {
        // Count 0 is also where an account stands whose runs began while
        // Drive had no change at all. Once a run has found or made the root
        // folder, its next runs read the whole changes feed: a full listing
        // leaves trashed documents out, and a note trashed elsewhere would be
        // missed for good.
        const std::optional<Data_SyncFolder> root = rootRow();
        if (!root || root->servfolderid().isEmpty() || runSettings.googleFullSync || serverUpdateCount == 0)
            return SyncMode::Full;
        return SyncMode::Incremental;
    }
    if (syncuserinfo.lastupdatecount() == serverUpdateCount)
        return SyncMode::LocalOnly;
    return SyncMode::Incremental;
}

void GoogleSync::syncChunk(int mode)
{
    auto announce = [this] {
        if (runSettings.googleAutoSync && !runSettings.userStartedSync) {
            sendResponse(SyncResult::Started);
            sendProgressValue(SyncProgress::ServerStep);
        }
    };
    if (mode == SyncMode::Incremental) {
        announce();
        items = serverUpdateCount;
        // The changes after the account's count; the client pages by itself.
        retrieveAllChangesFeed(qint64(syncuserinfo.lastupdatecount()) + 1, QString());
        return;
    }
    if (mode == SyncMode::Full) {
        announce();
        checkLocalProgressValue();
        items = serverUpdateCount;
        loadDriveFolderWithPageToken(QString());
        return;
    }
    handOverRetry_ = retryConnect;
    retryConnect = 0;
    checkSyncCount();
    if (localitems < 1) {
        FinishedSuccess();
        return;
    }
    announce();
    const std::optional<Data_SyncFolder> root = rootRow();
    rootDriveFolderId = root ? root->servfolderid() : QString();
    GoogleUnitProcess* unit = newUnit(UnitType::FindRoot);
    unit->rootDriveFolderId = rootDriveFolderId;
    addDictionary(unit, UnitType::FindRoot);
    stepProcess(1);
    clearFullSyncFlag();
}

void GoogleSync::clearFullSyncFlag()
{
    if (!runSettings.googleFullSync)
        return;
    runSettings.googleFullSync = false;
    // The flag the user sees and the one saved are the main thread's.
    toMain(
        [this] {
            gSettings.OPT_GOOGLEFULLSYNC = false;
            sendUserDefaults({SyncSetting::GoogleFullSync, false});
        });
}

void GoogleSync::retrieveAllChangesFeed(qint64 startChangeId, const QString& pageToken)
{
    bool numeric = false;
    const qint64 at = pageToken.toLongLong(&numeric);
    item = numeric ? int(at) : 0;
    sendProgressValue(SyncProgress::ServerStep);
    // The client follows every page itself: one answer holds the whole feed.
    driveService.load()->changesList(startChangeId, pageToken, 1000, context_,
                              firstQueryAnswer<DriveChangeList>([this](const DriveChangeList& list) {
        // A file changed several times since the account's count is met once,
        // in its latest state.
        QHash<QString, qsizetype> latest;
        for (qsizetype i = 0; i < list.items.size(); ++i)
            latest.insert(list.items[i].fileId, i);
        for (qsizetype i = 0; i < list.items.size(); ++i) {
            const DriveChange& change = list.items[i];
            if (!change.fileId.isEmpty() && latest.value(change.fileId) != i)
                continue;
            if (change.deleted) {
                servEnumDeletedArray.append(change);
                continue;
            }
            if (change.file.isNull())
                continue;
            if (change.file.mimeType == kDriveFolderMimeType)
                servEnumFolderArray.append(change.file);
            else if (change.file.mimeType == kDriveDocumentMimeType) {
                servEnumNoteArray.append(change.file);
                if (change.file.trashed && change.modificationDate.isValid())
                    servTrashDates.insert(change.file.id, change.modificationDate);
            }
        }
        item = int(items);
        sendProgressValue(SyncProgress::ServerStep);
        preSyncNow();
    }));
}

void GoogleSync::loadDriveFolderWithPageToken(const QString& pageToken)
{
    bool numeric = false;
    const qint64 at = pageToken.toLongLong(&numeric);
    item = numeric ? int(at) : 0;
    sendProgressValue(SyncProgress::ServerStep);
    GoogleUnitQueries::loadDriveFolders(driveService, pageToken, context_,
                                        firstQueryAnswer<DriveFileList>([this](const DriveFileList& list) {
        servEnumFolderArray.append(list.items);
        item = int(items);
        sendProgressValue(SyncProgress::ServerStep);
        loadDriveNoteWithPageToken(QString());
    }));
}

void GoogleSync::loadDriveNoteWithPageToken(const QString& pageToken)
{
    // Documents never read must not be passed by the saved change id: a
    // failure here tries the whole run again, as for the folders.
    GoogleUnitQueries::loadDriveFiles(driveService, QString(), pageToken, kDriveDocumentMimeType, context_,
                                      firstQueryAnswer<DriveFileList>([this](const DriveFileList& list) {
        servEnumNoteArray.append(list.items);
        preSyncNow();
    }));
}

std::optional<Data_SyncFolder> GoogleSync::rootRow() const
{
    return store_.getFolderFromSyncDBByLocalFolderIdx2(0, syncuserinfo);
}

bool GoogleSync::saveRow(Data_SyncFolder row) const { return row.updateToDB(syncuserinfo.syncsite()); }
bool GoogleSync::saveRow(Data_SyncNote row) const { return row.updateToDB(syncuserinfo.syncsite()); }

bool GoogleSync::adoptRootId(Data_SyncFolder root)
{
    auto change = store_.change("drive_root_id");
    if (!change.started())
        return false;
    root.setServfolderid(rootDriveFolderId);
    return saveRow(root) && store_.updateAllSyncNoteWithLocalFolderId(0, rootDriveFolderId, syncuserinfo)
           && change.commit();
}

void GoogleSync::preSyncNow()
{
    handOverRetry_ = retryConnect;
    retryConnect = 0;
    clearFullSyncFlag();
    std::optional<Data_SyncFolder> root = rootRow();
    const QString storedId = root ? root->servfolderid() : QString();
    if (syncMode == SyncMode::Incremental) {
        rootDriveFolderId = storedId;
        GoogleUnitProcess* unit = newUnit(UnitType::FindRoot);
        unit->rootDriveFolderId = rootDriveFolderId;
        addDictionary(unit, UnitType::FindRoot);
        checkSyncCount();
        stepProcess(1);
        return;
    }
    const DriveFile* titleMatch = nullptr;
    const DriveFile* idMatch = nullptr;
    for (const DriveFile& f : servEnumFolderArray) {
        if (f.trashed)
            continue;
        if (checkRootNotebook(f.title))
            titleMatch = &f;
        if (!storedId.isEmpty() && f.id.compare(storedId, Qt::CaseInsensitive) == 0)
            idMatch = &f;
    }
    checkSyncCount();
    if (!titleMatch && !idMatch) {
        if (!storedId.isEmpty()) {
            // Not listed is no proof the folder is gone: step 1 asks by id
            // (and by title) before anything is created anew.
            rootDriveFolderId = storedId;
            GoogleUnitProcess* unit = newUnit(UnitType::FindRoot);
            unit->rootDriveFolderId = storedId;
            addDictionary(unit, UnitType::FindRoot);
            stepProcess(1);
            return;
        }
        // No root known: rootFolderProcess resets every row of the account,
        // the root row included (no server id, marked new), in one change.
        rootDriveFolderId.clear();
    } else if (titleMatch && !idMatch) {
        rootDriveFolderId = titleMatch->id;
        if (root) {
            root->setBeLUpdated(0);
            if (!adoptRootId(*root)) {
                storeWriteFailed(SyncErrorCategory::FolderNotChanged, kDriveRootFolderTitle);
                FinishedSuccess();
                return;
            }
        }
    } else {
        rootDriveFolderId = idMatch->id;
        if (!checkRootNotebook(idMatch->title) && root) {
            root->setBeLUpdated(SyncBits::Changed);
            if (!saveRow(*root)) {
                storeWriteFailed(SyncErrorCategory::FolderNotChanged, kDriveRootFolderTitle);
                FinishedSuccess();
                return;
            }
        }
    }
    rootFolderProcess();
}

void GoogleSync::rootFolderProcess()
{
    if (!rootDriveFolderId.isEmpty()) {
        if (syncMode == SyncMode::LocalOnly) {
            if (localitems > 0) {
                folderScanDone_ = true;
                localToServerSyncNotebook();
            }
        } else {
            notebookProcess();
        }
        std::optional<Data_SyncFolder> root = rootRow();
        if (root && root->servfolderid().compare(rootDriveFolderId, Qt::CaseInsensitive) != 0
            && !adoptRootId(*root)) {
            storeWriteFailed(SyncErrorCategory::FolderNotChanged, kDriveRootFolderTitle);
            FinishedSuccess();
            return;
        }
        GoogleUnitProcess* unit = newUnit(UnitType::ReadSettings);
        unit->rootDriveFolderId = rootDriveFolderId;
        addDictionary(unit, UnitType::ReadSettings);
        stepProcess(6);
        return;
    }
    if (!store_.syncAllResetData(syncuserinfo)) {
        // Sent again as new or not at all: never half of the rows.
        storeWriteFailed(SyncErrorCategory::FolderNotChanged, kDriveRootFolderTitle);
        FinishedSuccess();
        return;
    }
    servEnumFolderArray.clear();
    servEnumNoteArray.clear();
    GoogleUnitProcess* unit = newUnit(UnitType::CreateRoot);
    unit->itsSyncfolderdb = rootRow();
    unit->delegate = this;
    addDictionary(unit, UnitType::CreateRoot);
    stepProcess(2);
}

void GoogleSync::checkSyncCount()
{
    item = 0;
    items = 0;
    if (syncMode == SyncMode::Full || syncMode == SyncMode::Incremental) {
        serveritems = int(servEnumFolderArray.size() + servEnumNoteArray.size());
        checkLocalProgressValue();
        items = localitems + serveritems;
    } else {
        checkLocalProgressValue();
        items = int(localitems);
    }
}

void GoogleSync::firstQueryFailed(const DriveError& error)
{
    // A refused sign-in or a limit is not cured by trying again.
    if (endsRunOnRefusal(error, QString()))
        return;
    abortSync = true;
    startFailure_ = error;
    FinishedFail();
}
