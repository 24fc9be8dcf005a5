/*
 * Carries one sync run between the local note store and the note service. The main thread tests
 * settings, network and sign-in, then starts an engine thread that asks the service for its state,
 * picks full, incremental or local-only mode, gathers the service's changes, applies them and
 * sends the local ones. The engine thread reaches the main thread through post and handOver, and
 * the run's end is posted there as stopSync, which reports the result and may begin a further run.
 * Progress between runs rests on the update count in syncuserinfo, written when a phase gets
 * through without a stop. Failures travel as flags and error lists that stopSync reads.
 */
#include "evernote/engine/EvernoteSync.h"

#include "sync/SyncHost.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/StoreError.h"
#include "store/ports/NoteServiceStore.h"
#include "store/SyncBits.h"
#include "toolkit/controls/services/NetworkReachable.h"
#include "platform/core/Strings.h"

#include "sync/QueuedCalls.h"

#include "platform/core/MainThread.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcEvernoteSync, "vq.sync.evernote")

namespace {
// Most entries asked for in one getFilteredSyncChunk call; a longer list of changes takes several
// rounds of the loop in syncChunk.
constexpr int kChunkEntries = 256;
} // namespace

EvernoteSync::EvernoteSync(const NoteServiceStore& store)
    : Sync(SyncStore(store)), store_(store), alive_(std::make_shared<bool>(true)), text_(std::make_unique<FunctionText>()),
      dates_(std::make_unique<FunctionDates>())
{
    // A null result, from a missing session or a client that could not be made, is what
    // getSyncInfoFromServer turns into "sign-in needed".
    makeClient = [] () -> std::shared_ptr<NoteServiceClient> {
        EvernoteSession* session = EvernoteSession::sharedSession();
        if (!session)
            return nullptr;
        auto client = NoteServiceClient::fromSession(*session);
        return client ? std::make_shared<NoteServiceClient>(std::move(*client)) : nullptr;
    };
}

EvernoteSync::~EvernoteSync()
{
    // Dropped first, so that calls still queued by post, handOver or the retry timer find their
    // weak pointer expired and do not touch the dying object. Raising ending_ then frees an engine
    // thread waiting in handOver; without it the wait below could last forever. The base class's
    // forceTerminate is named outright because this class's own one would post another call.
    alive_.reset();
    ending_ = true;
    Sync::forceTerminate();
    engineThread.quit();
    engineThread.wait(-1);
}

void EvernoteSync::post(std::function<void()> fn)
{
    // The callable carries a weak pointer and tests it at the moment it runs, not when it is
    // queued, since the engine may be destroyed in between.
    std::weak_ptr<bool> alive = alive_;
    onMainThread([alive, fn = std::move(fn)] {
        if (alive.lock())
            fn();
    });
}

void EvernoteSync::handOver(std::function<void()> fn)
{
    // The main thread may be waiting for this thread to end (terminateSync,
    // destruction, the store closing): then the run goes on without the
    // hand-over.
    std::weak_ptr<bool> alive = alive_;
    // The second callable is the give-up test. Once it holds, the caller carries on although fn
    // may not have run, so results of fn must have a meaning for "not run".
    handOverToMain(
        [alive, fn = std::move(fn)] {
            if (alive.lock())
                fn();
        },
        [this] { return ending_ || storeClosing(); });
}

bool EvernoteSync::terminateSync(int timeoutMs)
{
    // Raised for the length of the wait, so a run stuck in handOver lets go while this thread
    // waits for it. It is lowered again because the object can run further syncs, whose hand-overs
    // would otherwise be given up.
    ending_ = true;
    const bool ended = Sync::terminateSync(timeoutMs);
    ending_ = false;
    return ended;
}

std::shared_ptr<NoteServiceClient> EvernoteSync::noteStore() const
{
    // The caller gets its own shared pointer, so a client in use outlives freeMemory resetting
    // client_ on the main thread.
    QMutexLocker lock(&clientMutex_);
    return client_;
}

// ---- Start (main thread) ------------------------------------------------------

void EvernoteSync::start(const Data_SyncUser& account)
{
    syncuserinfo = account;
    checkConnection();
}

void EvernoteSync::checkConnection()
{
    if (gSettings.userStartedSync) {
        sendResponse(SyncResult::Started);
        sendProgressValue(SyncProgress::Reset);
    }
    // Every way out before the thread clears syncing: a further run that
    // stops here must not leave later syncs locked out.
    if (!NetworkReachable::isNetworkReachable()) {
        isExceptionError = true;
        syncing = false;
        sendResponse(SyncResult::Failed);
        sleep();
        return;
    }
    // A sync the user asked for skips both tests. On a cell network with the Wi-Fi setting on, an
    // automatic sync ends here as Done without a call to the service, while a user's sync goes on.
    if (!gSettings.userStartedSync) {
        if (!gSettings.OPT_AUTOSYNC) {
            syncing = false;
            return;
        }
        if (gSettings.OPT_AUTOSYNCONWIFI && NetworkReachable::isCellNetwork()) {
            syncing = false;
            sendResponse(SyncResult::Done);
            return;
        }
    }
    if (const std::shared_ptr<SyncHost> host = SyncHost::shared())
        host->disableSleep();
    authenticate();
}

void EvernoteSync::authenticate()
{
    EvernoteSession::setSharedSessionHost(ServiceConfig::evernoteHost(), ServiceConfig::evernoteConsumerKey(),
                                          ServiceConfig::evernoteConsumerSecret());
    session_ = EvernoteSession::sharedSession();
    if (!session_ || !session_->isAuthenticated()) {
        // Not in silence: the owner learns that a sign-in is needed, and the
        // machine may sleep again.
        needAuthenticate = true;
        syncing = false;
        sendResponse(SyncResult::Failed);
        sleep();
        return;
    }
    // Set before the thread exists, so the engine counts as busy during the retries too. With 200
    // attempts and 10 ms between them, up to 201 starts are tried over at least two seconds before
    // the run is reported as failed.
    syncing = true;
    startThreadWhenFree(200);
}

void EvernoteSync::startThreadWhenFree(int attempts)
{
    // The run reads the settings as they are now, and holds the store to its end.
    std::shared_ptr<WorkerHolds::Hold> hold = holdStore();
    // Hold and settings are taken on the calling thread and travel in the callable. The run then
    // works on runSettings, so a setting changed meanwhile takes effect at the next run. If start
    // refuses, this hold is dropped and the next attempt takes a new one.
    if (engineThread.start([this, hold, settings = WorkerSettings::current().sync] {
            keepStoreHold(hold);
            runSettings = settings;
            startSyncThread();
            releaseStoreHold();
        }))
        return;
    // The last run's thread is finishing its final statements (a further
    // run starts from its stopSync): try again shortly, never waiting here.
    if (attempts <= 0) {
        syncing = false;
        sendResponse(SyncResult::Failed);
        sleep();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(10, [this, alive, attempts] {
        if (alive.lock())
            startThreadWhenFree(attempts - 1);
    });
}

// ---- The run (engine thread) -----------------------------------------------------

void EvernoteSync::startSyncThread()
{
    syncing = true;
    // The object is reused from run to run: a stop request left from the last one would end this
    // run at its first checkAbort, and an old serverFailed would make stopSync report a failure.
    abortSync = false;
    needAuthenticate = false;
    isTimeExceededError = false;
    isExceptionError = false;
    isAnswerError = false;
    bRestartIncremetalSync = false;
    serverFailed = false;
    updateCountHeld_ = false;
    // Notes kept back in the last run, because their service copy could not be restored here, get
    // a new try.
    restoreFailed_.clear();
    store_.setSyncSite(SyncSite::NoteService);
    item = 0;
    items = 0;
    serveritems = 0;
    localitems = 0;
    syncErrors.clear();
    {
        QMutexLocker lock(&answerFailureMutex_);
        answerFailure_.reset();
    }
    confignoteParser.reset();   // each run reads the settings note afresh

    // The marker stays up while the run goes on; the call posted at the end of this method, or
    // forceTerminate, takes it down.
    handOver([this] {
        gSettings.OPT_SYNCERROR = true;
        sendUserDefaults({SyncSetting::RunningMarkers, true});
    });

    startSync();

    // Posted whichever way startSync returned, so early exits are reported as well. It comes after
    // startSync because stopSync frees the chunk lists and the client the run works with.
    post([this] { stopSync(); });
    post([this] {
        gSettings.OPT_SYNCERROR = false;
        sendUserDefaults({SyncSetting::RunningMarkers, false});
    });
}

bool EvernoteSync::renameLocalFolders()
{
    // What the main thread found (unset when the hand-over gave up).
    auto failure = std::make_shared<std::optional<QString>>();
    // The error text is read right where the store call failed, on the main thread. An empty text
    // still counts as a failure, since the optional is then set; a hand-over that was given up
    // leaves it unset and counts as success. The shared pointer keeps the result alive for both
    // threads.
    handOver([this, failure] {
        if (!fitLocalFolderTitles() || !localFolderRename())
            *failure = StoreErrorCheck::lastErrorText();
    });
    if (!*failure)
        return true;
    storeWriteFailed(SyncErrorCategory::FolderNotChanged, QString(), -1, **failure);
    return false;
}

void EvernoteSync::storeWriteFailed(int category, const QString& title, int idx, const QString& reason)
{
    // The wording falls back in steps: the given reason, the store's last error, then a fixed
    // sentence, so the filed error always has a text.
    QString detail = reason.isEmpty() ? StoreErrorCheck::lastErrorText() : reason;
    if (detail.isEmpty())
        detail = QStringLiteral("the note store could not be written");
    qCWarning(lcEvernoteSync) << "run stops: local records not written:" << detail;
    fileWriteError(category, category, detail, title, idx);
    // Stops the passes at their next checkAbort and keeps syncNowByServer from saving the update
    // count, so the service's changes are met again.
    abortSync = true;
}

void EvernoteSync::startSync()
{
    if (!willSync() || checkAbort())
        return;
    sendResponse(SyncResult::Started);
    sendProgressValue(SyncProgress::ServerStep);
    loadSync();
}

bool EvernoteSync::willSync()
{
    if (!getSyncInfoFromServer() || checkAbort())
        return false;
    syncMode = checkNeedToSync();
    if (!renameLocalFolders())
        return false;
    checkLocalProgressValue();
    // With equal update counts, say 500 here and 500 there, and no pending local rows, there is
    // nothing to do: the run ends here and stopSync reports Done unless a failure was noted.
    if (syncMode != SyncMode::LocalOnly || localitems > 0)
        return true;
    // A request for a full sync is cleared twice: in the run's own copy, and by hand-over in the
    // global settings, from which later runs take theirs.
    if (runSettings.evernoteFullSync) {
        runSettings.evernoteFullSync = false;
        handOver([this] {
            gSettings.OPT_EVERNOTEFULLSYNC = false;
            sendUserDefaults({SyncSetting::EvernoteFullSync, false});
        });
    }
    return false;
}

bool EvernoteSync::getSyncInfoFromServer()
{
    std::shared_ptr<NoteServiceClient> client = makeClient ? makeClient() : nullptr;
    {
        QMutexLocker lock(&clientMutex_);
        client_ = client;
    }
    if (!client) {
        needAuthenticate = true;
        serverFailed = true;
        return false;
    }
    // Both hooks go in before the first call, so a stop request or a lost answer is noticed from
    // getSyncState onwards.
    client->setAbortTest([this] { return abortTest(); });
    client->setNoAnswerWatch([this](const ServiceError& e) { callUnanswered(e); });
    for (;;) {
        const ServiceResult<edam::SyncState> state = client->getSyncState();
        if (state.ok()) {
            serverUpdateCount = state.value.updateCount;
            serverFullSyncBefore = double(state.value.fullSyncBefore);
            return true;
        }
        const ServiceError& e = state.error;
        // serverFailed is not needed here: the entry in syncErrors alone makes stopSync report a
        // failure.
        if (e.kind == ServiceError::Kind::User) {
            needAuthenticate = true;
            auto list = std::make_shared<EvernoteErrorList>();
            list->addError(SyncErrorCategory::SignInRefused, e.errorCode, LocalizedString(QStringLiteral("106_19")),
                           QString());
            syncErrors.append(list);
            return false;
        }
        if (e.isRateLimit()) {
            if (delayRateLimited(*e.rateLimitDuration, "getSyncInfoFromServer"))
                continue;
            return false;
        }
        // A call broken off by a stop request is not noted as a service failure.
        if (e.aborted)
            return false;
        // Any other failure ends the run as failed, not as done; an answer
        // that was not the service's message is said as such.
        qCWarning(lcEvernoteSync) << "getSyncState:" << e.describe();
        if (e.noAnswer() && !e.unreachable())
            answeredWithoutMessage(e);
        else
            isExceptionError = true;
        serverFailed = true;
        return false;
    }
}

void EvernoteSync::callUnanswered(const ServiceError& error)
{
    // What the run did after it would stand on a service read or written
    // only in part: a note not brought down would pass for seen once the
    // update count moved on, a write whose answer was lost for not done. The
    // run stops at its next test; the next run starts from the count the last
    // whole server phase saved, and meets the rest again.
    qCWarning(lcEvernoteSync) << "run stops: no answer from the service:" << error.describe();
    // Needed beside abortSync, because a stop alone does not count as failed in stopSync.
    serverFailed = true;
    abortSync = true;
    if (error.refusesSignIn()) {
        needAuthenticate = true;
        return;
    }
    if (error.unreachable()) {
        isExceptionError = true;
        return;
    }
    answeredWithoutMessage(error);
}

void EvernoteSync::answeredWithoutMessage(const ServiceError& error)
{
    isAnswerError = true;
    QMutexLocker lock(&answerFailureMutex_);
    // The first description is kept; later failures do not replace it. The lock is there because
    // stopSync reads and clears the text on the main thread.
    if (!answerFailure_)
        answerFailure_ = error.describe();
}

int EvernoteSync::checkNeedToSync()
{
    // A stored count ahead of the service's is pulled back: 120 here and 100 there becomes 100,
    // which gives local-only mode unless the test below asks for a full sync.
    if (serverUpdateCount < syncuserinfo.lastupdatecount())
        syncuserinfo.setLastupdatecount(serverUpdateCount);
    // lastsynctime holds the service's fullSyncBefore from the last saved run, not the time of
    // that run. A full sync follows when the service has moved that value on: stored 1000 and
    // received 1000 does not trigger it, received 2000 does.
    if (serverFullSyncBefore > syncuserinfo.lastsynctime())
        return SyncMode::Full;
    return serverUpdateCount == syncuserinfo.lastupdatecount() ? SyncMode::LocalOnly : SyncMode::Incremental;
}

bool EvernoteSync::loadSync()
{
    const int mode = syncMode;
    if (mode == SyncMode::Full || mode == SyncMode::Incremental) {
        if (mode == SyncMode::Full)
            syncuserinfo.setLastupdatecount(0);
        // Nothing is applied from a partly gathered list, and a pending full-sync request stays
        // set for the next run.
        if (!syncChunk(mode))
            return false;
        item = 0;
        items = serveritems + localitems;
        getConfigNote();
        // Service changes come first: the upload pass compares each service note with
        // lastupdatecount, which this phase has just moved on, to spot changes made there since.
        syncNowByServer();
        syncNowByLocal();
    } else {
        item = 0;
        items = int(localitems);
        getConfigNote();
        syncNowByLocal();
    }
    if (runSettings.evernoteFullSync) {
        runSettings.evernoteFullSync = false;
        handOver([this] {
            gSettings.OPT_EVERNOTEFULLSYNC = false;
            sendUserDefaults({SyncSetting::EvernoteFullSync, false});
        });
    }
    return true;
}

bool EvernoteSync::syncChunk(int mode)
{
    std::shared_ptr<NoteServiceClient> client = noteStore();
    if (!client)
        return false;
    const int last = syncuserinfo.lastupdatecount();
    items = std::max(0, serverUpdateCount - last);
    // The request asks for what lies after this number. With 100 stored and 700 on the service,
    // items is 600; a chunk ending at 360 sets item to 260 and the next request starts after 360,
    // until a chunk reaches the update count given in its own answer.
    int next = last;
    const edam::SyncChunkFilter filter = syncChunkFilter(mode == SyncMode::Full);
    for (;;) {
        if (checkAbort())
            return false;
        item = std::max(0, next - last);
        const ServiceResult<edam::SyncChunk> chunk = client->getFilteredSyncChunk(next, kChunkEntries, filter);
        if (!chunk.ok()) {
            const ServiceError& e = chunk.error;
            if (e.isRateLimit()) {
                if (delayRateLimited(*e.rateLimitDuration, "syncChunk"))
                    continue;   // the same request again
                return false;
            }
            if (e.aborted)
                return false;
            // The run ends as failed, and the stored update count stays.
            qCWarning(lcEvernoteSync) << "getFilteredSyncChunk after" << next << ":" << e.describe();
            if (e.noAnswer() && !e.unreachable())
                answeredWithoutMessage(e);
            else if (!e.refusesSignIn())
                isTimeExceededError = true;
            serverFailed = true;
            return false;
        }
        gatheringServerData(chunk.value);
        const bool hasHigh = chunk.value.__isset.chunkHighUSN;
        if (hasHigh)
            next = chunk.value.chunkHighUSN;
        item = std::max(0, next - last);
        sendProgressValue(SyncProgress::ServerStep);
        // An answer without a high number leaves next where it was, so going on would repeat the
        // same request endlessly.
        if (!hasHigh || chunk.value.chunkHighUSN >= chunk.value.updateCount)
            break;
    }
    items = 0;
    item = 0;
    checkServerProgressValue();
    return true;
}

void EvernoteSync::gatheringServerData(const edam::SyncChunk& chunk) { chunkDic.gather(chunk); }

void EvernoteSync::checkServerProgressValue()
{
    if (chunkDic.empty())
        return;
    int n = 0;
    if (chunkDic.tags)
        n += int(chunkDic.tags->size());
    if (chunkDic.notes)
        n += int(chunkDic.notes->size());
    if (chunkDic.notebooks)
        n += int(chunkDic.notebooks->size());
    // Expunged entries count only if a sync row exists for them here: of ten GUIDs with three
    // known, three are added, as the others leave nothing to remove.
    if (chunkDic.expungedTags)
        n += getCountValidServerExpungedTag(*chunkDic.expungedTags);
    if (chunkDic.expungedNotes)
        n += getCountValidServerExpungedNote(*chunkDic.expungedNotes);
    if (chunkDic.expungedNotebooks)
        n += getCountValidServerExpungedNotebook(*chunkDic.expungedNotebooks);
    serveritems.add(n);
}

int EvernoteSync::getCountValidServerExpungedTag(const std::vector<std::string>& guids)
{
    int n = 0;
    for (const std::string& g : guids)
        n += store_.getTagFromSyncDBByServerTagGuid(QString::fromStdString(g), syncuserinfo.useridx()) ? 1 : 0;
    return n;
}

int EvernoteSync::getCountValidServerExpungedNote(const std::vector<std::string>& guids)
{
    int n = 0;
    for (const std::string& g : guids)
        n += store_.getNoteFromSyncDBByServerNoteIdx(QString::fromStdString(g), syncuserinfo) ? 1 : 0;
    return n;
}

int EvernoteSync::getCountValidServerExpungedNotebook(const std::vector<std::string>& guids)
{
    int n = 0;
    for (const std::string& g : guids)
        n += store_.getFolderFromSyncDBByServerFolderIdx(QString::fromStdString(g), syncuserinfo) ? 1 : 0;
    return n;
}

void EvernoteSync::syncNowByServer()
{
    // Tags and notebooks come before the notes that refer to them; removals run the other way
    // round, notes first.
    tagProcess();
    notebookProcess();
    noteProcess();
    if (syncMode == SyncMode::Incremental) {
        expungedNoteProcess();
        expungedNotebookProcess();
        expungedTagProcess();
    }
    // After a stop the old count stays stored, so the next run asks for the same changes again.
    if (!checkAbort())
        saveUpdateCount(syncMode);
}

void EvernoteSync::saveUpdateCount(int mode)
{
    // While the count is held, the row is still written but with the older count and time, so the
    // next run fetches from there again.
    if (mode != SyncMode::LocalOnly && !updateCountHeld_) {
        syncuserinfo.setLastupdatecount(serverUpdateCount);
        syncuserinfo.setLastsynctime(serverFullSyncBefore);
    }
    if (!syncuserinfo.updateToDB())
        qCWarning(lcEvernoteSync) << "the account's update count could not be saved";
}

void EvernoteSync::syncNowByLocal()
{
    sendChanges();
    if (checkAbort()) {
        // A stopped run must not lead stopSync into a further one.
        bRestartIncremetalSync = false;
        return;
    }
    // The uploads moved the update count on: kept, so that the next run does
    // not fetch this run's own changes again.
    if (!syncuserinfo.updateToDB())
        qCWarning(lcEvernoteSync) << "the account's update count could not be saved";
}

// ---- End, stop (main thread) ---------------------------------------------------------

void EvernoteSync::stopSync()
{
    {
        QMutexLocker lock(&answerFailureMutex_);
        if (answerFailure_) {
            auto list = std::make_shared<EvernoteErrorList>();
            list->generalList.emplace();
            list->generalList->append(SyncError(0, LocalizedString(QStringLiteral("104_40")), *answerFailure_, QString()));
            syncErrors.append(list);
            answerFailure_.reset();
        }
    }
    // Any failure outranks a wanted further run: that one starts only from the branch without
    // failures.
    const bool failed = !syncErrors.isEmpty() || serverFailed;
    freeMemory();
    if (failed) {
        sendResponse(SyncResult::Failed);
        syncing = false;
    } else {
        sendProgressValue(SyncProgress::Finished);
        sendResponse(SyncResult::Done);
        if (bRestartIncremetalSync) {
            // syncing stays true across the gap, so the engine still counts as busy until
            // checkConnection goes on or clears it on one of its exits.
            post([this] { checkConnection(); });
        } else {
            syncing = false;
        }
    }
    sleep();
}

void EvernoteSync::freeMemory()
{
    chunkDic = ChunkLists();
    transfer_.reset();
    transferClient_.reset();
    // The lock covers client_ because noteStore reads it from the engine thread.
    QMutexLocker lock(&clientMutex_);
    client_.reset();
    session_ = nullptr;
}

void EvernoteSync::forceTerminate()
{
    // Only asks for the end: the run stops at its next test, and this call does not wait for it.
    abortSync = true;
    bRestartIncremetalSync = false;
    post([this] {
        gSettings.OPT_SYNCERROR = false;
        sendUserDefaults({SyncSetting::RunningMarkers, false});
    });
}
