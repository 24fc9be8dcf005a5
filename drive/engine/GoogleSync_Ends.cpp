// How a run ends: finished, failed with a retry of the whole run, or ended at
// once by a refused sign-in or a limit; the user's stop; the abort test; what
// a refusal of the service means.

#include "drive/engine/GoogleSync.h"

#include "drive/units/ExportReadQueue.h"
#include "drive/units/GoogleUnitProcess.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/googlesession/GoogleSession.h"
#include "store/StoreError.h"
#include "sync/SyncError.h"
#include "sync/SyncHost.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include "platform/core/MainThread.h"
#include "platform/core/Strings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace {
bool isHttp(const DriveError& e, int status)
{
    return e.domain == kDriveServiceErrorDomain && e.code == status;
}
bool isQuotaReason(const QString& reason)
{
    return reason == QLatin1String("storageQuotaExceeded") || reason == QLatin1String("quotaExceeded")
        || reason == QLatin1String("dailyLimitExceeded") || reason == QLatin1String("dailyLimitExceededUnreg");
}
} // namespace

GoogleSync::~GoogleSync()
{
    alive_.reset();
    Sync::forceTerminate();
    if (engineThread.isRunning()) {
        QObject* context = context_;
        if (context)
            DelayedCall::dropFor(context);
        engineThread.post([this] {
            delete context_;
            context_ = nullptr;
        });
        engineThread.quit();
        engineThread.wait(-1);
    }
}

bool GoogleSync::endsRunOnRefusal(const DriveError& error, const QString& title)
{
    if (isSignInRefusal(error)) {
        signOut();
        NoFinishedFail(SyncErrorCategory::SignInRefused, error, title);
        return true;
    }
    if (isLimitRefusal(error)) {
        NoFinishedFail(SyncErrorCategory::LimitReached, error, title);
        return true;
    }
    return false;
}

bool GoogleSync::isSignInRefusal(const DriveError& e)
{
    return e.domain == kDriveServiceErrorDomain && e.isAuthFailure();
}

bool GoogleSync::isLimitRefusal(const DriveError& e)
{
    if (e.domain == kSdkErrorDomain && e.code == -19997)
        return true;
    return isHttp(e, 402) || (isHttp(e, 403) && isQuotaReason(e.reason));
}

bool GoogleSync::isPassingRefusal(const DriveError& e)
{
    return isHttp(e, 403) && !isSignInRefusal(e) && !isLimitRefusal(e);
}

void GoogleSync::onEngine(std::function<void()> fn)
{
    if (engineThread.isCurrent()) {
        fn();
        return;
    }
    engineThread.post(std::move(fn));
}

std::function<void()> GoogleSync::guarded(std::function<void()> fn)
{
    const int run = runId_;
    return [this, run, fn = std::move(fn)] {
        if (current(run))
            fn();
    };
}

void GoogleSync::toMain(std::function<void()> fn)
{
    // Queued, never waited for: the main thread may be the one ending this
    // engine. Dropped once the engine is gone.
    std::weak_ptr<bool> alive = alive_;
    onMainThread([alive, fn = std::move(fn)] {
        if (alive.lock())
            fn();
    });
}

bool GoogleSync::handOver(std::function<void()> fn)
{
    const int run = runId_;
    return handOverToMain(std::move(fn), [this, run] { return abortSync || storeClosing() || run != runId_.load(); });
}

void GoogleSync::detachUnits()
{
    for (auto& [step, queue] : stepDictionary) {
        (void)step;
        for (GoogleUnitProcess* unit : queue) {
            unit->delegate = nullptr;
            unit->abortSync = true;
            unit->deleteLater();
        }
    }
    stepDictionary.clear();
    deleteAfterUpload_.clear();
    settingsFolder_.clear();
    // Its worker reads the store: it ends here, before the run lets go of
    // the store, and nothing it built outlives the run.
    if (std::shared_ptr<NoteDocumentPrefetch> ahead = std::exchange(documentsAhead_, nullptr))
        ahead->stop();
    startedAhead_.clear();
    downloadedEarly_.clear();
    heldResults_.clear();
    splitRowsInPass_.reset();
}

void GoogleSync::forceTerminate()
{
    abortSync = true;
    // The queues belong to the engine's thread: the stop is carried there.
    const int run = runId_;
    onEngine([this, run] {
        if (!current(run))
            return;
        for (auto& [step, queue] : stepDictionary) {
            (void)step;
            for (GoogleUnitProcess* unit : queue) {
                unit->delegate = nullptr;
                unit->abortSync = true;
            }
        }
        FinishedSuccessByAbort();
    });
    // A call blocking the engine's thread would hold the stop back until its
    // time-out: it ends now, its answer queued after the stop.
    if (DriveClient* service = driveService.load())
        service->abortCalls();
}

bool GoogleSync::terminateSync(int timeoutMs)
{
    abortSync = true;
    if (!engineThread.isRunning())
        return Sync::terminateSync(timeoutMs);
    // The outstanding calls answer to the context: dropping it (on its
    // thread) drops their answers before anything else is released.
    if (context_)
        DelayedCall::dropFor(context_);
    ++runId_;
    engineThread.post([this] {
        detachUnits();
        delete context_;
        context_ = nullptr;
    });
    // A call blocking the engine's thread ends now. Its answer is queued
    // after the drop above, so it finds the context gone.
    if (DriveClient* service = driveService.load())
        service->abortCalls();
    if (exportReads_)
        exportReads_->stop();
    const bool ended = Sync::terminateSync(timeoutMs);
    // The loop may end before it reached the drop: the context and its
    // units go now, with the answers still queued for them (and what those
    // hold, such as the document lock). Nothing runs on that thread any more.
    if (ended && context_) {
        detachUnits();
        delete context_;
        context_ = nullptr;
    }
    // A read handed in after the first stop, before the thread ended.
    if (exportReads_)
        exportReads_->stop();
    syncing = false;
    return ended;
}

bool GoogleSync::checkAbort()
{
    if (storeClosing()) {
        abortSync = true;
        return true;
    }
    if (const std::shared_ptr<SyncHost> host = SyncHost::shared()) {
        if (host->inBackground() && host->backgroundTimeRemaining() < 60.0) {
            abortSync = true;
            // The run's state is the engine thread's: a test on the main
            // thread (the folder renaming) leaves the ending to the run.
            if (syncing && engineThread.isCurrent())
                FinishedSuccessByAbort();
            return true;
        }
    }
    if (!NetworkReachable::isNetworkReachable()) {
        isExceptionError = true;
        abortSync = true;
        return true;
    }
    return abortSync;
}

void GoogleSync::freeMemory()
{
    Sync::freeMemory();
    toMain(
        [this] {
            gSettings.OPT_GOOGLESYNCERROR = false;
            sendUserDefaults({SyncSetting::RunningMarkers, false});
        });
    driveService = nullptr;
    rootDriveFolderId.clear();
    servEnumFolderArray.clear();
    servEnumNoteArray.clear();
    servEnumDeletedArray.clear();
    servTrashDates.clear();
    // A read under way ends first; reads not applied give their files back.
    if (exportReads_)
        exportReads_->stop();
    detachUnits();
    releaseStoreHold();   // last: the run no longer touches the store
}

void GoogleSync::endRun(int result, bool countSaved)
{
    (void)countSaved;
    // Answers still on their way belong to an ended run.
    ++runId_;
    freeMemory();
    if (result == SyncResult::Done)
        sendProgressValue(SyncProgress::Finished);
    sendResponse(result);
    syncing = false;
    sleep();
}

void GoogleSync::FinishedSuccess() { FinishedSuccessByAbort(); }

bool GoogleSync::answerStands(int run)
{
    if (!current(run))
        return false;
    if (checkAbort()) {
        FinishedSuccess();
        return false;
    }
    return true;
}

void GoogleSync::FinishedSuccessByAbort()
{
    if (!syncing)
        return;
    if (isExceptionError || needAuthenticate || isLimitError || !syncErrors.isEmpty()) {
        endRun(SyncResult::Failed, false);
        return;
    }
    if (!abortSync && !saveUpdateCount(syncMode)) {
        // The next run would take this run's changes for new ones.
        storeWriteFailed(SyncErrorCategory::FolderNotChanged, kDriveRootFolderTitle);
        endRun(SyncResult::Failed, false);
        return;
    }
    endRun(SyncResult::Done, !abortSync);
}

void GoogleSync::FinishedFail()
{
    if (!syncing)
        return;
    const DriveError failure = std::exchange(startFailure_, DriveError::none());
    if (retryConnect >= 1 && retryConnect <= 3) {
        ++retryConnect;
        // Answers of the failed attempt are dropped; the retry starts over.
        ++runId_;
        if (exportReads_)
            exportReads_->stop();
        detachUnits();
        // The retry starts on the main thread, which takes a new hold: the
        // store is not held while it waits its turn there.
        releaseStoreHold();
        const int run = runId_;
        DelayedCall::onContextThread(context_, 1.0, [this, run] {
            if (run != runId_.load() || !syncing)
                return;
            std::weak_ptr<bool> alive = alive_;
            onMainThread([this, alive, run] {
                if (!alive.lock() || run != runId_.load() || !syncing)
                    return;
                checkConnection();
            });
        });
        return;
    }
    if (isAnswer(failure))
        answeredWrongly(failure);
    endRun(SyncResult::Failed, false);
}

bool GoogleSync::isAnswer(const DriveError& e)
{
    return e.domain == kDriveServiceErrorDomain || (e.domain == kUrlLoadingErrorDomain && e.code == kTooLargeCode);
}

void GoogleSync::answeredWrongly(const DriveError& error, const QString& info)
{
    isAnswerError = true;
    if (std::exchange(answerFiled_, true))
        return;
    auto list = std::make_shared<GoogleErrorList>();
    list->generalList.emplace();
    list->generalList->append(SyncError(error.code, LocalizedString(QStringLiteral("104_40")), error.toString(), info));
    syncErrors.append(list);
}

void GoogleSync::NoFinishedFail(int category, const DriveError& error, const QString& info)
{
    auto list = std::make_shared<GoogleErrorList>();
    list->addError(category, error.code, error.toString(), info);
    syncErrors.append(list);
    // A rate limit or a failure of the service's own is its answer, not a
    // lost connection: the run says so, and this entry, with the answer's
    // code, is the one that names the failure.
    if (error.domain == kDriveServiceErrorDomain && error.isRetryable())
        isAnswerError = true;
    if (category == SyncErrorCategory::SignInRefused)
        needAuthenticate = true;
    if (category == SyncErrorCategory::LimitReached)
        isLimitError = true;
    if (category == SyncErrorCategory::SignInRefused || category == SyncErrorCategory::LimitReached) {
        abortSync = true;
        endRun(SyncResult::Failed, false);
    }
}

void GoogleSync::storeWriteFailed(int category, const QString& title, const QString& reason)
{
    QString detail = reason.isEmpty() ? StoreErrorCheck::lastErrorText() : reason;
    if (detail.isEmpty())
        detail = QStringLiteral("the note store could not be written");
    qCWarning(lcStore) << "Drive run stops: sync rows not written:" << detail;
    auto list = std::make_shared<GoogleErrorList>();
    list->addError(category, category, detail, title);
    syncErrors.append(list);
    abortSync = true;
}

void GoogleSync::signOut()
{
    abortSync = true;
    onMainThread([] {
        // A sign-in the service refused to renew stays marked expired, so
        // the sign-in screen can say so; any other is removed.
        if (GoogleSession* session = GoogleSession::sharedSession(); session && !session->signInExpired())
            session->logout();
    });
}

bool GoogleSync::saveUpdateCount(int mode)
{
    if (mode != SyncMode::LocalOnly)
        syncuserinfo.setLastupdatecount(serverUpdateCount);
    return syncuserinfo.updateToDB();
}
