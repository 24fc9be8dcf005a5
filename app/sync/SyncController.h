#pragma once
// The main screen's sync control: it decides when the chosen service's
// engine runs (the sync button, the debounced automatic sync, launch and
// foreground through the application, a sign-in), shows the engine's start,
// progress and result on the folder panel's sync button and label, stores
// the last sync time, keeps the error lists for the error screen, and turns
// sign-in, limit and network failures into alerts (a sync the user started)
// or error entries (an automatic one). No widgets of its own: the screens,
// engines and services come through SyncEnvironment.
//
// "OPT_SYNCSITE" picks the service: 1 Drive, 2 the note service, 0 none.
// Main thread only; the engines report here queued.

#include "shell/main/MainChildren.h"
#include "app/sync/SyncAccounts.h"
#include "app/sync/SyncEngine.h"
#include "app/sync/SyncEnvironment.h"

#include "sync/SyncDelegate.h"
#include "sync/settingsmodel/SyncSettingsTwin.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class SyncController : public QObject, public SyncControl, public SyncDelegate, public SyncSettingsHost {
public:
    SyncController(const SyncControlContext& context, SyncEnvironment environment);
    ~SyncController() override;

    // ---- SyncControl
    void OnSync() override;
    void syncStop() override;
    void OnPerformAutoSyncEvent() override;
    bool evernoteSyncNow() const override;
    bool googleSyncNow() const override;
    bool getSyncButtonState() const override;
    void terminateSync() override;
    void performSync() override;
    void answerFirstSync() override;

    // A sync the user asked for (the button, the chooser, the error screen's retry).
    void clickSync();
    // Releases both engines.
    void hideSyncBar();
    void selectSyncSite();
    // expired: the service refused the stored sign-in, and the screen says so.
    void showEvernoteRegDlg(bool expired = false);
    void showSyncErrorDlg();
    // Stores the signed-in account of the chosen service, then runs next
    // (when given) once that is done.
    // quiet: a failure leaves the mark and its entry, without an alert (an
    // automatic sync).
    void getUserInformation(std::function<void()> next = {}, bool quiet = false);
    void setFullSyncCancel(bool on) { fullSyncCancel_ = on; }
    bool getFullSyncCancel() const { return fullSyncCancel_; }
    void setSyncButtonState(int state) override;
    void setSyncButtonImage(int site) override;

    // ---- SyncSettingsHost (the sync settings screens)
    // The desktop has no status-bar indicator: the flag is kept for whoever shows it.
    void setNetworkActivity(bool on) override { networkActivity_ = on; }
    bool networkActivity() const { return networkActivity_; }
    bool signedIn(int site) override;
    void readAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done) override;
    void checkAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done) override;
    void signOut(int site) override;

    // ---- Answers of the screens
    void Response_EvernoteRegDlg(int code, int extraInfo);
    void Response_SyncErrorDlg(int code);
    void Response_SelectDefaultSyncView(int code);

    // ---- SyncDelegate
    void Response_EvernoteSyncProcessView(int result) override;
    void Response_EvernoteSyncProcessValue(int code, int percent) override;
    // The running engine's service did not answer a request, which is being
    // tried again: the label says so until the next report.
    void serviceRetrying();

    // ---- State, for the application and the tests
    SyncEngine* everSync() const { return everSync_.get(); }
    SyncEngine* googleSync() const { return googleSync_.get(); }
    bool hasPendingTimer() const { return timerPending_; }
    double timerFireTime() const { return timerFire_; }
    int syncProgressState() const { return syncProgressState_; }
    const QList<std::shared_ptr<SyncErrorList>>& syncErrorLists() const { return syncErrorLists_; }

    // The services' sign-up pages (the note service's China site for choice 2).
    static QUrl signUpPage(int site, int serviceChoice);

private:
    // A stored account's answer in the settings: the full-sync flag for a new
    // account of site, and its name (none when storing failed).
    void accountStored(int site, const SyncAccounts::Outcome& outcome);
    SyncEngine* chosenEngine() const;
    void scheduleTimer();
    void performSyncTimerExceeded();
    void startEngine(int site, const Data_SyncUser& account);
    void finishFailedRun(SyncEngine* engine, int site);
    bool finishAutomaticFailure(SyncEngine* engine, int site);
    void switchAutoSyncOff(int site);
    void storeLastSyncTime(int site);
    void afterSignIn(int site);
    void networkAlert(const QString& key);
    void limitAlert();
    void setLabel(const QString& text);
    // The account could not be read (after a sign-in, or before a sync that
    // needs it): the spinner stops, the mark and an entry say it, and a user
    // who asked may try again (the read, then next).
    void accountReadFailed(int site, const QString& message, std::function<void()> next, bool quiet);

    SyncControlContext ctx_;
    SyncEnvironment env_;
    std::unique_ptr<SyncEngine> everSync_;
    std::unique_ptr<SyncEngine> googleSync_;
    bool fullSyncCancel_ = false;
    bool timerPending_ = false;
    double timerFire_ = 0;
    int timerGeneration_ = 0;
    int syncProgressState_ = 0;
    QString labelShown_;
    bool waitingForSignIns_ = false;
    // The chooser set the service and its sign-in is still open.
    bool siteChosenJustNow_ = false;
    bool networkActivity_ = false;
    QList<std::shared_ptr<SyncErrorList>> syncErrorLists_;
};
