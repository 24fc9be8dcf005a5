#pragma once
// A sync controller on fake engines and services, a placeholder folder panel,
// a store in a temporary home, scripted alerts and a pinned clock. Work the
// controller keeps off the main thread runs at once here.

#include "StoreTestSupport.h"
#include "placeholders/Placeholders.h"

#include "app/sync/SyncController.h"

#include "platform/ui/Alerts.h"
#include "sync/SyncErrorList.h"

#include <QWidget>

#include <map>
#include <memory>

struct FakeEngine : SyncEngine {
    explicit FakeEngine(int site) : site(site) {}
    int site;
    SyncDelegate* delegate = nullptr;
    int mode = 0;
    int starts = 0;
    bool running = false;
    int forced = 0;
    int localItems = 0;
    QString account;
    QList<std::shared_ptr<SyncErrorList>> errors;
    bool auth = false, exception = false, limit = false, timeExceeded = false, answer = false;

    void setDelegate(SyncDelegate* d, QObject*) override { delegate = d; }
    void setSyncMode(int m) override { mode = m; }
    int syncMode() const override { return mode; }
    void start(const Data_SyncUser& user) override
    {
        ++starts;
        running = true;
        account = user.username();
    }
    bool syncing() const override { return running; }
    void forceTerminate() override { ++forced; }
    void terminateSync() override { running = false; }
    int getLocalItems() const override { return localItems; }
    QList<std::shared_ptr<SyncErrorList>> syncErrors() const override { return errors; }
    bool needAuthenticate() const override { return auth; }
    bool isExceptionError() const override { return exception; }
    bool isLimitError() const override { return limit; }
    bool isTimeExceededError() const override { return timeExceeded; }
    bool isAnswerError() const override { return answer; }
};

class SyncControllerTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A controller on the current settings.
    void make();
    // The engine made last for a site (null when none was made).
    FakeEngine* engine(int site) const;
    // Stores an account and makes it the site's signed-in user.
    void addAccount(int site, const QString& name);
    // The engine's run ends with result (and the controller handles it).
    void finish(int result);
    std::shared_ptr<SyncErrorList> oneError(int site) const;
    // The site's signed-in account, a controller, and an automatic run of the
    // site's engine under way; that engine.
    FakeEngine* startAutomaticRun(int site);
    // An error list of the site holding only one item's failure, titled "Plan".
    std::shared_ptr<SyncErrorList> itemError(int site, int category, int code) const;
    // Every entry the controller lists: general, folder and note ones.
    QList<SyncError> listedErrors() const;
    static QString key(const char* k);

    std::unique_ptr<QWidget> over;
    std::unique_ptr<PlaceholderFolderPanel> panel;
    std::unique_ptr<ScriptedAlerts> alerts;
    std::unique_ptr<SyncController> controller;
    std::map<int, bool> signedIn{{1, true}, {2, true}};
    std::map<int, bool> available{{1, true}, {2, true}};
    std::map<int, FakeEngine*> made;
    QList<int> signedOut;
    QList<int> signInShown;
    QList<bool> signInExpired;
    bool signInsKnown = true;                      // the keychain has answered
    QList<std::function<void()>> signInsWaiters;
    std::function<void()> retryHeard;              // the engines' client repeats a request
    std::function<void(int, int)> signInAnswer;
    int errorScreens = 0;
    std::function<void(int)> errorAnswer;
    QList<std::shared_ptr<SyncErrorList>> errorScreenLists;
    std::function<void(int)> chooserAnswer;
    QList<QUrl> opened;
    std::optional<NoteServiceAccount> noteAccount;
    SyncFailure noteFailure = SyncFailure::Unreachable;   // why an empty noteAccount was not read
    DriveAccount driveAccount;
    AccountQueryError driveError;
};
