/*
 * Takes a sync from the user's click or an automatic timer to the engine's final report. A start
 * settles the service and the sign-in, looks up the account row off the main thread and hands it
 * to one of two engines made on demand. The engines report back here: progress changes the label,
 * and the end of a run records the time or the errors, has the store's order repaired and releases
 * the engines. These paths share the settings object, the error mark on the sync button and the
 * kept error lists.
 */
#include "app/sync/SyncController.h"

#include "model/settingsblock/SyncSite.h"
#include "app/sync/SyncAccounts.h"
#include "app/sync/SyncProgressLabel.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Background.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "store/WorkerHolds.h"

#include <QMetaObject>

#include <cmath>
#include <memory>

namespace {

// Seconds an automatic run waits after a change, so that a burst of edits leads to one sync.
constexpr double kAutoSyncDelay = 4.0;
// A pending timer is moved only when it is due within this many seconds.
constexpr double kMoveWithin = 3.0;
// Value of syncProgressState_ while a stop is under way: progress and retry words are ignored, so
// that they do not overwrite the stopping label.
constexpr int kStopping = 10;

QString text(const char* key) { return LocalizedString(QLatin1String(key)); }

// One general error, so that the error screen behind the mark says why a
// run failed.
std::shared_ptr<SyncErrorList> generalError(int site, int category, const QString& detail)
{
    std::shared_ptr<SyncErrorList> list;
    if (site == SyncSite::Drive)
        list = std::make_shared<GoogleErrorList>();
    else
        list = std::make_shared<EvernoteErrorList>();
    list->addError(category, 0, detail, QString());
    return list;
}

// True when an engine filed an entry of category (one of the general ones)
// among errors: its heading is the category's own.
bool filedAs(int site, const QList<std::shared_ptr<SyncErrorList>>& errors, int category)
{
    // A throwaway entry of the category is built to learn its heading, which is then compared with
    // the filed ones. The site must be that of the run, as the two services use different list
    // types.
    const std::shared_ptr<SyncErrorList> probe = generalError(site, category, QString());
    // The probe produced no entry, so there is no heading to compare and the category counts as
    // not filed.
    if (!probe->generalList || probe->generalList->isEmpty())
        return false;
    const QString heading = probe->generalList->first().itemTitle;
    for (const std::shared_ptr<SyncErrorList>& list : errors)
        if (list && list->generalList)
            for (const SyncError& e : *list->generalList)
                if (e.itemTitle == heading)
                    return true;
    return false;
}

// An entry in words of our own (no category of the engines fits).
std::shared_ptr<SyncErrorList> messageError(int site, const QString& title, const QString& detail)
{
    std::shared_ptr<SyncErrorList> list;
    if (site == SyncSite::Drive)
        list = std::make_shared<GoogleErrorList>();
    else
        list = std::make_shared<EvernoteErrorList>();
    // The list has to be created before anything is appended. Filling it directly goes round
    // addError, which asks for a category.
    list->generalList.emplace();
    list->generalList->append(SyncError(0, title, detail, QString()));
    return list;
}

// A run that failed without filing why (its first requests went unanswered,
// or the network went): the words of the error screen's entry.
std::shared_ptr<SyncErrorList> unreachableError(int site)
{
    return messageError(site, text(site == SyncSite::Drive ? "18_03" : "18_03_e"), text("sync_unreachable_detail"));
}

// Releases an engine after the report being handled has returned.
void releaseLater(QObject* context, std::unique_ptr<SyncEngine> engine)
{
    if (!engine)
        return;
    // The engine may still be on the call stack, so it must not be destroyed here. The queued
    // closure becomes its last owner, and the engine goes when the event loop has dealt with that
    // call.
    std::shared_ptr<SyncEngine> held(std::move(engine));
    QMetaObject::invokeMethod(context, [held] {}, Qt::QueuedConnection);
}

} // namespace

// The hold is taken on the calling thread before the work is posted, so the store is already held
// while the work waits in the queue. It sits in a shared_ptr so that a copyable closure can carry
// it.
void runOffMain(QObject* context, std::function<void()> work, std::function<void()> done)
{
    // The work reads and writes the store: it waits for the work before it goes.
    auto hold = std::make_shared<WorkerHolds::Hold>(gDBAccess ? gDBAccess->holdForWorker() : WorkerHolds::Hold());
    Background::post(
        Background::Lane::Local, context,
        [hold, work = std::move(work)] {
            work();
            // Given back as soon as the work ends, so the store is not held until the closure
            // happens to be destroyed.
            hold->release();
        },
        std::move(done));
}

SyncController::SyncController(const SyncControlContext& context, SyncEnvironment environment)
    : ctx_(context), env_(std::move(environment))
{
    // Filled in once here, so that the rest of the class can call offMain without checking it.
    if (!env_.offMain)
        env_.offMain = &runOffMain;
    if (env_.watchRetries)
        env_.watchRetries(this, [this] { serviceRetrying(); });
}

SyncController::~SyncController()
{
    for (std::unique_ptr<SyncEngine>* e : {&everSync_, &googleSync_}) {
        // The delegate is cleared before the engine is stopped: a report sent during terminateSync
        // would otherwise reach a controller that is being destroyed.
        if (*e) {
            (*e)->setDelegate(nullptr, nullptr);
            if ((*e)->syncing())
                (*e)->terminateSync();
            e->reset();
        }
    }
}

// ---------------------------------------------------------------- state

SyncEngine* SyncController::chosenEngine() const
{
    // The setting picks the engine by number: 1 the Drive one, 2 the note-service one. Null comes
    // back for any other value and also when the chosen service has no engine yet, so callers have
    // to check.
    switch (int(gSettings.OPT_SYNCSITE)) {
    case 1: return googleSync_.get();
    case 2: return everSync_.get();
    default: return nullptr;
    }
}

bool SyncController::evernoteSyncNow() const { return everSync_ && everSync_->syncing(); }
bool SyncController::googleSyncNow() const { return googleSync_ && googleSync_->syncing(); }

// True means that the error mark is on the button; without a panel there is no mark.
bool SyncController::getSyncButtonState() const
{
    return ctx_.folderPanel && ctx_.folderPanel->getSyncButtonStatus();
}

void SyncController::setSyncButtonState(int state)
{
    if (ctx_.folderPanel)
        ctx_.folderPanel->setSyncButtonStatus(state != 0);
}

void SyncController::setSyncButtonImage(int site)
{
    if (ctx_.folderPanel)
        ctx_.folderPanel->setSyncButtonImage(site);
}

void SyncController::setLabel(const QString& text)
{
    // Remembered so that serviceRetrying can build on the plain label. It writes its own words
    // straight to the panel, so repeated retries do not pile up on each other.
    labelShown_ = text;
    if (ctx_.folderPanel)
        ctx_.folderPanel->setSyncLabel(text);
}

// Moving the pointers out leaves both members null at once: chosenEngine then finds nothing and
// the next start makes a new engine, while the old objects last until the queued release.
void SyncController::hideSyncBar()
{
    releaseLater(this, std::move(everSync_));
    releaseLater(this, std::move(googleSync_));
}

void SyncController::terminateSync()
{
    // Both engines are looked at, not just the chosen one, since the service may have been changed
    // while the other engine was running.
    for (SyncEngine* e : {everSync_.get(), googleSync_.get()}) {
        if (e && e->syncing())
            e->terminateSync();
    }
}

// ---------------------------------------------------------------- automatic sync

void SyncController::OnPerformAutoSyncEvent()
{
    const int site = gSettings.OPT_SYNCSITE;
    const bool autoSync = site == SyncSite::NoteService ? bool(gSettings.OPT_AUTOSYNC)
                          : site == SyncSite::Drive     ? bool(gSettings.OPT_GOOGLEAUTOSYNC)
                                                        : false;
    if (!autoSync)
        return;
    // Marks a change as waiting to be synced; startEngine clears it just before a run starts.
    gSettings.autoSyncPending = true;
    // Without the mark the next click syncs instead of opening the error screen.
    setSyncButtonState(0);
    // A timer with time left stays, one about to fire is put off. After a change at 0 s the run is
    // due at 4 s: a change at 0.5 s leaves 3.5 s and moves nothing, while one at 2 s leaves 2 s
    // and moves the run to 6 s.
    if (timerPending_) {
        if (std::fabs(timerFire_ - Clock::now()) < kMoveWithin)
            scheduleTimer();
        return;
    }
    scheduleTimer();
}

void SyncController::scheduleTimer()
{
    // A moved timer is a new one: the old call finds its generation outdated.
    const int generation = ++timerGeneration_;
    timerPending_ = true;
    timerFire_ = Clock::now() + kAutoSyncDelay;
    DelayedCall::after(this, kAutoSyncDelay, [this, generation] {
        // After two calls the generation is 2: the closure that holds 1 does nothing, and the one
        // that holds 2 goes on.
        if (generation == timerGeneration_ && timerPending_)
            performSyncTimerExceeded();
    });
}

void SyncController::performSyncTimerExceeded()
{
    timerPending_ = false;
    // Read again, because the service or its automatic sync may have been changed during the wait.
    const int site = gSettings.OPT_SYNCSITE;
    if (site == SyncSite::NoteService && gSettings.OPT_AUTOSYNC) {
        // The user declined the first sync. The timer does not ask again until the question is
        // accepted or a new account is stored.
        if (fullSyncCancel_)
            return;
        // Read when the run ends: a failure of an automatic run goes to finishAutomaticFailure,
        // which puts up no alert.
        gSettings.userStartedSync = false;
        if (evernoteSyncNow())
            return;
        if (gSettings.OPT_EVERNOTEFULLSYNC)
            answerFirstSync();
        else
            performSync();
    } else if (site == SyncSite::Drive && gSettings.OPT_GOOGLEAUTOSYNC) {
        gSettings.userStartedSync = false;
        if (googleSyncNow())
            return;
        performSync();
    }
}

// ---------------------------------------------------------------- starting

void SyncController::performSync()
{
    const int site = gSettings.OPT_SYNCSITE;
    if (site != SyncSite::Drive && site != SyncSite::NoteService)
        return;
    // The saved name is the key to the account's row. accountStored empties it when the store
    // could not be written.
    const QString name = site == SyncSite::NoteService ? gSettings.OPT_EVERNOTEUSERNAME : gSettings.OPT_GOOGLEUSERNAME;
    if (name.isEmpty()) {
        if (!signedIn(site)) {
            if (ctx_.folderPanel)
                ctx_.folderPanel->showSyncAni(false, false);
            return;
        }
        // Signed in, but the account was never stored (its read failed after
        // the sign-in): it is read now, and the sync follows.
        QPointer<SyncController> self(this);
        const bool quiet = !gSettings.userStartedSync;
        getUserInformation(
            [self, site, quiet] {
                // The service may have been switched during the read, and the answer then no
                // longer concerns the chosen one.
                if (!self || int(gSettings.OPT_SYNCSITE) != site)
                    return;
                const QString stored = site == SyncSite::NoteService ? gSettings.OPT_EVERNOTEUSERNAME : gSettings.OPT_GOOGLEUSERNAME;
                // Still empty means that storing failed. Ending here instead of calling
                // performSync again keeps a failing store from causing an endless round of reads.
                if (stored.isEmpty())
                    self->accountReadFailed(site, text("sync_account_unread"), {}, quiet);
                else
                    self->performSync();
            },
            quiet);
        return;
    }
    // Filled by the worker and read by the call that follows it. It stays empty when there is no
    // store or no such row, and both cases lead to the sign-in screen.
    auto account = std::make_shared<std::optional<Data_SyncUser>>();
    env_.offMain(
        this,
        [account, name, site] {
            if (gDBAccess)
                *account = gDBAccess->getUserWithUsername(name, site);
        },
        [this, account, site] {
            if (int(gSettings.OPT_SYNCSITE) != site)
                return;   // the service changed meanwhile
            if (!*account) {
                showEvernoteRegDlg();
                return;
            }
            startEngine(site, **account);
        });
}

void SyncController::startEngine(int site, const Data_SyncUser& account)
{
    // A reference to the member itself, so that an engine made below stays with the controller.
    std::unique_ptr<SyncEngine>& engine = site == SyncSite::NoteService ? everSync_ : googleSync_;
    // Checked again here: the row was read asynchronously, and another start may have come first.
    if (engine && engine->syncing())
        return;
    if (!engine) {
        std::unique_ptr<SyncEngine> made = env_.makeEngine ? env_.makeEngine(site) : nullptr;
        if (!made) {
            // This build has no engine for the service: say so to a user who asked.
            if (ctx_.folderPanel)
                ctx_.folderPanel->showSyncAni(false, false);
            if (gSettings.userStartedSync)
                showMessage(ctx_.over, {}, text("sc_sync_01"), text("31_05"));
            return;
        }
        engine = std::move(made);
        // The delegate has to be in place before start, or early reports would go unheard.
        engine->setDelegate(this, this);
        engine->setSyncMode(4);
    }
    gSettings.autoSyncPending = false;
    engine->start(account);
}

void SyncController::OnSync()
{
    const int site = gSettings.OPT_SYNCSITE;
    // No service is chosen yet: the chooser comes first, and its answer goes on to clickSync.
    if (site == 0) {
        selectSyncSite();
        return;
    }
    if (site != SyncSite::Drive && site != SyncSite::NoteService)
        return;
    SyncEngine* engine = chosenEngine();
    // A click during a run offers to stop it, unless it is stopping already.
    if (engine && engine->syncing()) {
        if (syncProgressState_ != kStopping && ctx_.folderPanel)
            ctx_.folderPanel->canStopSync();
        return;
    }
    // Gives up engines left from earlier runs, so that this sync begins with a new one.
    hideSyncBar();
    gSettings.userStartedSync = true;
    // With the mark set, the click first shows what went wrong; the sync then follows if that
    // screen answers with code 1.
    if (getSyncButtonState())
        showSyncErrorDlg();
    else
        clickSync();
}

void SyncController::clickSync()
{
    const int site = gSettings.OPT_SYNCSITE;
    if (site != SyncSite::Drive && site != SyncSite::NoteService)
        return;
    if (env_.signInsKnown && !env_.signInsKnown() && env_.whenSignInsKnown) {
        // The keychain has not answered yet (it may be asking the user to
        // unlock it): the sync goes on once it has, and nothing waits meanwhile.
        if (waitingForSignIns_)
            return;
        waitingForSignIns_ = true;
        setLabel(text("sync_keychain_wait"));
        QPointer<SyncController> self(this);
        env_.whenSignInsKnown(this, [self] {
            if (!self)
                return;
            // Cleared before clickSync is called again: if the answer were still outstanding, that
            // call has to be able to wait anew.
            self->waitingForSignIns_ = false;
            self->setLabel(QStringLiteral(""));
            self->clickSync();
        });
        return;
    }
    // An environment without a signedIn function counts as signed out.
    if (!env_.signedIn || !env_.signedIn(site)) {
        showEvernoteRegDlg();
        return;
    }
    if (site == SyncSite::NoteService) {
        if (evernoteSyncNow())
            return;
        // Set when a new account was stored: the user is asked before the first full run.
        if (gSettings.OPT_EVERNOTEFULLSYNC) {
            answerFirstSync();
            return;
        }
        if (ctx_.folderPanel)
            ctx_.folderPanel->showSyncAni(true, true);
        performSync();
    } else {
        if (googleSyncNow())
            return;
        performSync();
    }
}

void SyncController::answerFirstSync()
{
    AlertQuestion q;
    q.message = text("104_61");
    q.buttons = {text("31_06"), text("12_07")};
    // Button 0 declines and button 1 consents; the indexes tested below follow this order.
    q.cancelIndex = 0;
    QPointer<SyncController> self(this);
    showAlert(ctx_.over, q, [self](int index, const QStringList&) {
        if (!self)
            return;
        if (index == 1) {
            self->fullSyncCancel_ = false;
            self->performSync();
        } else if (index == 0 && gSettings.OPT_AUTOSYNC) {
            // Remembered only with automatic sync on, as it is the timer that would ask again.
            // clickSync does not look at this flag, so the user can still start the first sync by
            // hand.
            self->fullSyncCancel_ = true;
        }
    });
}

void SyncController::syncStop()
{
    SyncEngine* engine = chosenEngine();
    if (!engine)
        return;
    engine->forceTerminate();
    // Stays until Response_EvernoteSyncProcessView, called for the start or end of a run, sets the
    // state back to 0.
    syncProgressState_ = kStopping;
    setLabel(text("19_19"));
}

// ---------------------------------------------------------------- reports

void SyncController::serviceRetrying()
{
    SyncEngine* engine = chosenEngine();
    if (!engine || !engine->syncing() || syncProgressState_ == kStopping)
        return;
    // The phase's own words stay; the label only adds that a request is tried again.
    const QString base = labelShown_.isEmpty() ? text("19_01") : labelShown_;
    if (ctx_.folderPanel)
        ctx_.folderPanel->setSyncLabel(LocalizedString(QStringLiteral("sync_retrying")).arg(base));
}

void SyncController::Response_EvernoteSyncProcessValue(int code, int percent)
{
    SyncEngine* engine = chosenEngine();
    // Words that arrive after the run has ended, or while it is being stopped, are dropped.
    if ((engine && !engine->syncing()) || syncProgressState_ == kStopping)
        return;
    // An empty result means that the report changes nothing on show: state and label stay as they
    // are.
    if (std::optional<SyncProgressLabel::Step> step = SyncProgressLabel::next(syncProgressState_, code, percent)) {
        syncProgressState_ = step->state;
        setLabel(step->label);
    }
}

// Result 0 reports the start of a run, 1 its success, anything else a failed or stopped run. At
// the end the order matters: the old error lists are cleared before new entries are added, and the
// engine is asked for its errors before hideSyncBar gives it up.
void SyncController::Response_EvernoteSyncProcessView(int result)
{
    syncProgressState_ = 0;
    FolderPanel* panel = ctx_.folderPanel;
    if (result == 0) {
        if (panel)
            panel->showSyncAni(true, true);
        setLabel(QStringLiteral(""));
        return;
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_STOPSYNC_EVENT"));
    if (panel)
        panel->showSyncAni(false, false);
    const int site = gSettings.OPT_SYNCSITE;
    // A failed or stopped run did not bring the two sides into step.
    if (result == 1)
        storeLastSyncTime(site);

    // True for a run in mode 1 without local items: the repair, the alarm reset and the reload
    // notice are then skipped. With no note-service engine it is false and they go ahead, after
    // failed runs too. It must be read before hideSyncBar empties everSync_.
    const bool nothingSent = everSync_ && everSync_->syncMode() == 1 && everSync_->getLocalItems() == 0;
    if (!nothingSent) {
        // Written on the pool thread, read here once the work is done.
        auto repairFailed = std::make_shared<bool>(false);
        // The full reset of the alarms reads every alarmed note: it runs
        // there too, off the UI thread (the rows the sync wrote were planned
        // as each was committed).
        env_.offMain(
            this,
            [repairFailed, resetAlarms = env_.resetAlarms] {
                *repairFailed =
                    gDBAccess && gDBAccess->checkDuplicateOrderIdx() == DBAccess::OrderRepair::Failed;
                // The work captured the callback itself and not the controller, which may be gone
                // by the time the pool thread gets here.
                if (resetAlarms)
                    resetAlarms();
            },
            [this, repairFailed] {
                // A failed repair is told even after an automatic run, and the reload notice is
                // posted either way.
                if (*repairFailed)
                    showMessage(ctx_.over, {}, text("store_write_failed"), text("31_05"));
                NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOADFROMSYNC_EVENT"));
            });
    }
    syncErrorLists_.clear();
    if (ctx_.listPanel) {
        // The folder on show may no longer be valid after the run; the list then changes to the
        // all-notes folder.
        QPointer<SyncController> self(this);
        ctx_.listPanel->checkCurrentLoadedFolderIsValid([self](bool valid) {
            if (self && !valid && self->ctx_.changeToAllNoteFolder)
                self->ctx_.changeToAllNoteFolder();
        });
    }

    SyncEngine* engine = chosenEngine();
    // Success clears the mark. A failed run goes to one of two methods, depending on who started
    // it; when finishAutomaticFailure returns true, the cleanup below has been done already.
    if (result == 1) {
        setSyncButtonState(0);
    } else if (engine && gSettings.userStartedSync) {
        finishFailedRun(engine, site);
    } else if (engine && finishAutomaticFailure(engine, site)) {
        return;
    }
    hideSyncBar();
    setLabel(QStringLiteral(""));
}

void SyncController::finishFailedRun(SyncEngine* engine, int site)
{
    // A copy, so that an entry made up below does not get into the engine's own list. That list is
    // asked again further down to tell whether the engine itself filed anything.
    QList<std::shared_ptr<SyncErrorList>> errors = engine->syncErrors();
    const bool flagged = engine->needAuthenticate() || engine->isExceptionError() || engine->isTimeExceededError()
        || engine->isLimitError() || engine->isAnswerError();
    // An empty list would leave the error screen with nothing to show, so one entry is made from
    // the flags: a refused sign-in first, then the limit, and otherwise an unreachable service.
    if (errors.isEmpty()) {
        if (engine->needAuthenticate())
            errors.append(generalError(site, SyncErrorCategory::SignInRefused, text("19_02")));
        else if (engine->isLimitError())
            errors.append(generalError(site, SyncErrorCategory::LimitReached, text("104_34")));
        else
            errors.append(unreachableError(site));
    }
    // Every failure leaves the mark: the error screen behind it says why.
    setSyncButtonState(1);
    // The branches stand in order of precedence. With both a refused sign-in and a limit flagged,
    // only the sign-in screen comes, and automatic sync stays on.
    if (engine->needAuthenticate()) {
        showEvernoteRegDlg(true);
    } else if (site == SyncSite::Drive && engine->isExceptionError()) {
        networkAlert(QStringLiteral("18_03"));
    } else if (site == SyncSite::NoteService && (engine->isTimeExceededError() || engine->isExceptionError())) {
        networkAlert(QStringLiteral("18_03_e"));
    } else if (engine->isAnswerError()) {
        // The service was reached: its answer, not the connection, failed.
        networkAlert(QStringLiteral("104_40"));
    } else if (engine->isLimitError()) {
        limitAlert();
        // Otherwise the timer would go on starting runs against a limit already reached.
        switchAutoSyncOff(site);
    } else if (!flagged && engine->syncErrors().isEmpty()) {
        // Nothing answered, and the engine filed nothing: still said in words.
        networkAlert(site == SyncSite::Drive ? QStringLiteral("18_03") : QStringLiteral("18_03_e"));
    } else if (!flagged) {
        // Some items failed: the error screen behind the mark names them.
        showMessage(ctx_.over, {}, text("sync_failed_items"), text("31_05"));
    }
    syncErrorLists_.append(errors);
}

// Returns true when it has released the engines and cleared the label itself, and false when the
// caller still has to. It opens no screen and no alert: at most the mark appears on the button.
bool SyncController::finishAutomaticFailure(SyncEngine* engine, int site)
{
    const QList<std::shared_ptr<SyncErrorList>> errors = engine->syncErrors();
    if (site == SyncSite::NoteService && engine->isExceptionError()) {
        // An automatic run that could not reach the service records nothing.
        hideSyncBar();
        setLabel(QStringLiteral(""));
        return true;
    }
    // The engine's own entries name the failure when it filed any: one
    // entry per failure, never a second one in words of ours. A sign-in
    // gone is asked for again unless the engine filed it as such: the items
    // it failed meanwhile do not say it.
    if (engine->needAuthenticate()) {
        // If the engine filed two failed items but no refused sign-in, the entry added here comes
        // first and those two follow it.
        if (!filedAs(site, errors, SyncErrorCategory::SignInRefused))
            syncErrorLists_.append(generalError(site, SyncErrorCategory::SignInRefused, text("19_02")));
    } else if (errors.isEmpty()) {
        if (engine->isLimitError())
            syncErrorLists_.append(generalError(site, SyncErrorCategory::LimitReached, text("104_34")));
        else
            syncErrorLists_.append(unreachableError(site));
    }
    // A refused sign-in takes precedence here too: with both flagged, automatic sync is left on.
    if (!engine->needAuthenticate() && engine->isLimitError())
        switchAutoSyncOff(site);
    syncErrorLists_.append(errors);
    setSyncButtonState(1);
    if (site == SyncSite::Drive) {
        hideSyncBar();
        setLabel(QStringLiteral(""));
        return true;
    }
    return false;
}

void SyncController::storeLastSyncTime(int site)
{
    // The time is kept twice: in the settings object for the running program, and in the defaults
    // so that it outlasts it.
    UserDefaults& store = UserDefaults::standard();
    const double now = Clock::now();
    if (site == SyncSite::NoteService) {
        gSettings.OPT_LASTSYNCTIME = now;
        store.setDouble(QStringLiteral("OPT_LASTSYNCTIME"), now);
    } else if (site == SyncSite::Drive) {
        gSettings.OPT_GOOGLELASTSYNCTIME = now;
        store.setDouble(QStringLiteral("OPT_GOOGLELASTSYNCTIME"), now);
    } else {
        return;
    }
    store.synchronize();
}

// Any site but Drive is taken for the note service. The callers here have an engine from
// chosenEngine, so the site is one of the two. Once off, OnPerformAutoSyncEvent returns before it
// sets a timer.
void SyncController::switchAutoSyncOff(int site)
{
    UserDefaults& store = UserDefaults::standard();
    if (site == SyncSite::Drive) {
        gSettings.OPT_GOOGLEAUTOSYNC = false;
        store.setBool(QStringLiteral("OPT_GOOGLEAUTOSYNC"), false);
    } else {
        gSettings.OPT_AUTOSYNC = false;
        store.setBool(QStringLiteral("OPT_AUTOSYNC"), false);
    }
    store.synchronize();
    setSyncButtonImage(site);
}

// Takes the key of a text, not the text itself, and does the lookup here.
void SyncController::networkAlert(const QString& key)
{
    showMessage(ctx_.over, {}, LocalizedString(key), text("31_05"));
}

void SyncController::limitAlert()
{
    showMessage(ctx_.over, text("104_22"), text("104_34"), text("31_05"));
}

// ---------------------------------------------------------------- screens

void SyncController::showEvernoteRegDlg(bool expired)
{
    if (!env_.showSignIn)
        return;
    // The answer may come long after the screen was opened; if the controller has gone by then, it
    // is ignored. The other screens are guarded in the same way.
    QPointer<SyncController> self(this);
    env_.showSignIn(ctx_.over, gSettings.OPT_SYNCSITE, expired, [self](int code, int extraInfo) {
        if (self)
            self->Response_EvernoteRegDlg(code, extraInfo);
    });
}

void SyncController::showSyncErrorDlg()
{
    if (!env_.showErrors)
        return;
    QPointer<SyncController> self(this);
    env_.showErrors(ctx_.over, syncErrorLists_, [self](int code) {
        if (self)
            self->Response_SyncErrorDlg(code);
    });
}

void SyncController::selectSyncSite()
{
    if (!env_.showChooser)
        return;
    // Portrait is assumed when the context cannot tell the orientation.
    const bool portrait = ctx_.isPortrait ? ctx_.isPortrait() : true;
    QPointer<SyncController> self(this);
    env_.showChooser(ctx_.over, portrait, [self](int code) {
        if (self)
            self->Response_SelectDefaultSyncView(code);
    });
}

QUrl SyncController::signUpPage(int site, int serviceChoice)
{
    // The service choice matters only for the note service: 2 gives the China service's page, any
    // other value the international one.
    if (site == SyncSite::Drive)
        return QUrl(QStringLiteral("https://accounts.google.com/signup"));
    if (serviceChoice == 2)
        return QUrl(QStringLiteral("https://app.yinxiang.com/Registration.action"));
    return QUrl(QStringLiteral("https://www.evernote.com/Registration.action"));
}

void SyncController::Response_EvernoteRegDlg(int code, int extraInfo)
{
    const int site = gSettings.OPT_SYNCSITE;
    // Code 3 undoes the choice only if it was just made without a sign-in. A service set earlier
    // stays as it is.
    if (code == 3 && siteChosenJustNow_) {
        // The chooser's choice holds only with a sign-in: without one the
        // sync button offers the chooser again.
        siteChosenJustNow_ = false;
        gSettings.OPT_SYNCSITE = 0;
        if (ctx_.folderPanel)
            ctx_.folderPanel->setSyncButton();
        return;
    }
    // A sign-in now backs the choice, so a later code 3 no longer undoes it.
    if (code == 1)
        siteChosenJustNow_ = false;
    if (code == 1) {
        // The run that follows counts as the user's own, so that a failure goes to
        // finishFailedRun.
        gSettings.userStartedSync = true;
        QPointer<SyncController> self(this);
        // The sync follows once the account is stored: it needs its row.
        getUserInformation([self, site] {
            if (self)
                self->afterSignIn(site);
        });
    } else if (code == 2) {
        if (env_.openUrl)
            env_.openUrl(signUpPage(site, extraInfo));
    }
}

// Skips the sign-in checks of clickSync, as the sign-in was just made, but still asks before a
// first full sync.
void SyncController::afterSignIn(int site)
{
    if (site == SyncSite::NoteService) {
        if (evernoteSyncNow())
            return;
        if (gSettings.OPT_EVERNOTEFULLSYNC)
            answerFirstSync();
        else
            performSync();
    } else if (site == SyncSite::Drive) {
        if (googleSyncNow())
            return;
        performSync();
    }
}

void SyncController::Response_SyncErrorDlg(int code)
{
    // Other codes leave the mark and the error lists as they are, so the next click can open them
    // again.
    if (code != 1)
        return;
    setSyncButtonState(0);
    clickSync();
}

void SyncController::Response_SelectDefaultSyncView(int code)
{
    if (code != 1 && code != 2)
        return;
    // The chooser's numbers are not those of the setting: its 1 stands for the note service,
    // whereas chosenEngine takes 1 for Drive.
    gSettings.OPT_SYNCSITE = code == 1 ? SyncSite::NoteService : SyncSite::Drive;
    gSettings.userStartedSync = true;
    // Set before clickSync, which may open the sign-in screen: the answer to that screen uses the
    // flag to decide whether the choice is undone.
    siteChosenJustNow_ = !signedIn(gSettings.OPT_SYNCSITE);
    clickSync();
    if (ctx_.folderPanel)
        ctx_.folderPanel->setSyncButton();
}

// ---------------------------------------------------------------- accounts

void SyncController::accountStored(int site, const SyncAccounts::Outcome& outcome)
{
    // A new account that was fully stored is marked for a full sync, and an earlier refusal is
    // lifted so that the timer may ask again. An updated account leaves both flags alone.
    if (outcome.isNew && outcome.ok) {
        (site == SyncSite::NoteService ? gSettings.OPT_EVERNOTEFULLSYNC : gSettings.OPT_GOOGLEFULLSYNC) = true;
        fullSyncCancel_ = false;
    }
    // A failed write saves an empty name, and performSync takes that as a sign to read the account
    // again. After a sign-in this gives one more try; if the name is still empty then,
    // accountReadFailed ends it.
    const QString name = outcome.ok ? outcome.username : QStringLiteral("");
    (site == SyncSite::NoteService ? gSettings.OPT_EVERNOTEUSERNAME : gSettings.OPT_GOOGLEUSERNAME) = name;
    UserDefaults& store = UserDefaults::standard();
    store.setString(
        site == SyncSite::NoteService ? QStringLiteral("OPT_EVERNOTEUSERNAME") : QStringLiteral("OPT_GOOGLEUSERNAME"),
        name);
    store.synchronize();
}

// The account is read from the service, its row is written off the main thread, and then the name
// is saved and next is called. As next also runs when the write failed, it has to look at the
// saved name. A missing or refused sign-in drops next; after a failed read it waits for the user's
// retry.
void SyncController::getUserInformation(std::function<void()> next, bool quiet)
{
    const int site = gSettings.OPT_SYNCSITE;
    QPointer<SyncController> self(this);
    if (site == SyncSite::NoteService) {
        if (!env_.signedIn || !env_.signedIn(SyncSite::NoteService) || !env_.readNoteServiceAccount) {
            if (ctx_.folderPanel)
                ctx_.folderPanel->showSyncAni(false, false);
            return;
        }
        env_.readNoteServiceAccount(this, [self, next, quiet](std::optional<NoteServiceAccount> account,
                                                              SyncFailure failure) {
            if (!self)
                return;
            // Dropping next loses nothing: code 1 from the sign-in screen starts a new read with
            // its own sync to follow.
            if (!account && SyncFailureWords::asksForSignIn(failure)) {
                // As a run's refused sign-in: the sign-in screen says it expired.
                if (self->ctx_.folderPanel)
                    self->ctx_.folderPanel->showSyncAni(false, false);
                self->showEvernoteRegDlg(true);
                return;
            }
            if (!account) {
                self->accountReadFailed(SyncSite::NoteService, text("sync_account_unread"), next, quiet);
                return;
            }
            auto outcome = std::make_shared<SyncAccounts::Outcome>();
            // Taken before the work is queued, so that the days left do not depend on how long it
            // waits there.
            const double now = Clock::now();
            self->env_.offMain(
                self,
                [outcome, account, now] {
                    if (account)
                        *outcome = SyncAccounts::storeNoteServiceAccount(*account, now);
                },
                [self, outcome, next] {
                    if (!self)
                        return;
                    // Has to come before next, which relies on the name saved here.
                    self->accountStored(SyncSite::NoteService, *outcome);
                    if (next)
                        next();
                });
        });
    } else if (site == SyncSite::Drive) {
        if (!env_.signedIn || !env_.signedIn(SyncSite::Drive) || !env_.readDriveAccount) {
            if (ctx_.folderPanel)
                ctx_.folderPanel->showSyncAni(false, false);
            return;
        }
        env_.readDriveAccount(this, [self, next, quiet](DriveAccount account, AccountQueryError error) {
            if (!self)
                return;
            if (error.failed) {
                // Only a refused sign-in ends the session, and the sign-in
                // screen says it expired; anything else is said and kept.
                if (error.httpStatus == 401) {
                    if (self->env_.signOut)
                        self->env_.signOut(SyncSite::Drive);
                    if (self->ctx_.folderPanel)
                        self->ctx_.folderPanel->showSyncAni(false, false);
                    self->showEvernoteRegDlg(true);
                } else {
                    // A status such as 500 ends up here: the sign-in is kept, and the user is
                    // offered a retry unless the read was quiet.
                    self->accountReadFailed(SyncSite::Drive, text("18_03"), next, quiet);
                }
                return;
            }
            auto outcome = std::make_shared<SyncAccounts::Outcome>();
            self->env_.offMain(
                self, [outcome, account] { *outcome = SyncAccounts::storeDriveAccount(account); },
                [self, outcome, next] {
                    if (!self)
                        return;
                    self->accountStored(SyncSite::Drive, *outcome);
                    if (next)
                        next();
                });
        });
    }
}

// Files an entry and sets the mark in either case; quiet only leaves out the alert with its retry
// button. performSync passes quiet for a run the user did not start.
void SyncController::accountReadFailed(int site, const QString& message, std::function<void()> next, bool quiet)
{
    if (ctx_.folderPanel)
        ctx_.folderPanel->showSyncAni(false, false);
    setLabel(QStringLiteral(""));
    syncErrorLists_.append(messageError(site, message, text("sync_account_unread_detail")));
    setSyncButtonState(1);
    if (quiet)
        return;
    AlertQuestion q;
    q.message = message;
    q.buttons = {text("31_05"), text("104_18")};
    q.cancelIndex = 0;
    QPointer<SyncController> self(this);
    showAlert(ctx_.over, q, [self, next](int index, const QStringList&) {
        if (!self || index != 1)
            return;
        // Mark and entries go before the new read, so that a second failure is not listed beside
        // the first. The same next is passed on, so what was to follow the read still does.
        self->setSyncButtonState(0);
        self->syncErrorLists_.clear();
        self->getUserInformation(next);
    });
}
