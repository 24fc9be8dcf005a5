#pragma once
// The base of both sync engines: the state of one run (account, mode,
// counters, failure flags, errors, the parsed folder-settings document), the
// reports to the owner, the hand-over of sync settings, the abort test, the
// folder renaming before a run, the pending-change count and the live-row
// tests. No widgets.
//
// Threads. An engine runs on its own thread (engineThread: a body for an
// engine of blocking calls, an event loop for one of asynchronous answers).
// The owner lives on the main thread:
// - reports (sendResponse, sendProgressValue) reach the delegate only queued
//   on the main thread, in the order they were sent, and never once its
//   receiver is destroyed;
// - the flags and counters below are atomic: either thread may touch them;
// - syncuserinfo, confignoteParser and syncErrors belong to the run: the
//   engine changes them while it runs, the owner reads them only after a
//   result report;
// - sync settings are changed on the main thread only (onMainThread,
//   sendUserDefaults), and the main thread never waits for an engine;
// - forceTerminate only sets abortSync; terminateSync also waits, bounded,
//   for the engine's thread before anything is released;
// - a run reads the settings copied as it was handed to the engine's thread
//   (runSettings), never gSettings;
// - a run holds its store from its hand-over to its end: the store waits
//   for it before it goes, and a run ends at its next abort test once the
//   store waits.
//
// Store. The base works in the store its engine was made over (the engine
// hands it a SyncStore over its own port) and reaches no other.

#include "sync/ConfigNoteXMLParser.h"
#include "sync/SyncDelegate.h"
#include "sync/SyncErrorList.h"
#include "sync/SyncThread.h"

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "model/settingsblock/WorkerSettings.h"
#include "platform/core/AtomicValue.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/WorkerHolds.h"
#include "store/ports/SyncStore.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

// Run modes (syncMode).
namespace SyncMode {
enum : int { LocalOnly = 1, Full = 2, Incremental = 3, Undecided = 4 };
}

// Results of Response_EvernoteSyncProcessView.
namespace SyncResult {
enum : int { Started = 0, Done = 1, Failed = 2 };
}

// Progress codes of Response_EvernoteSyncProcessValue.
namespace SyncProgress {
enum : int { Reset = 0, ServerStep = 1, Item = 2, Finished = 20 };
}

// Codes of sendUserDefaults.
namespace SyncSetting {
enum : int {
    RunningMarkers = 1,     // OPT_SYNCERROR and OPT_GOOGLESYNCERROR
    EvernoteFullSync = 2,   // OPT_EVERNOTEFULLSYNC
    SynchronizeOnly = 3,
    LoginType = 4,          // OPT_LOGINTYPE
    GoogleFullSync = 5,     // OPT_GOOGLEFULLSYNC
    EvernoteConfigId = 6,   // OPT_EVERNOTECONFIGID
};
}

class Sync {
public:
    // Without a store: the store calls below find nothing (tests of the
    // reports and the thread).
    Sync();
    // store: the engine's store (kept as a copy; the store must outlive the engine).
    explicit Sync(const SyncStore& store);
    // Aborts a run and waits for the engine's thread (see SyncThread).
    virtual ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    // ---- Owner ------------------------------------------------------------

    // Main thread. delegate receives the reports while receiver exists
    // (usually the same object). Null detaches.
    void setDelegate(SyncDelegate* delegate, QObject* receiver);
    template <class Owner>
    void setDelegate(Owner* owner)
    {
        setDelegate(static_cast<SyncDelegate*>(owner), static_cast<QObject*>(owner));
    }

    // ---- Run state ----------------------------------------------------------

    AtomicValue<int> syncMode = SyncMode::Undecided;
    AtomicValue<bool> abortSync = false;
    AtomicValue<bool> syncing = false;
    AtomicValue<bool> isExceptionError = false;    // no network, or an exception
    AtomicValue<bool> isLimitError = false;        // the service's quota or limit
    AtomicValue<bool> isTimeExceededError = false; // the chunk download failed
    AtomicValue<bool> needAuthenticate = false;    // the stored sign-in was refused
    AtomicValue<bool> isAnswerError = false;       // answered, but not with the service's message
    AtomicValue<int> item = 0;                     // progress numerator
    AtomicValue<int> localitems = 0;               // local changes waiting, counted at start
    AtomicValue<int> serveritems = 0;              // server items to apply
    AtomicValue<int> items = 0;                    // progress denominator
    AtomicValue<int> serverUpdateCount = 0;

    std::shared_ptr<ConfigNoteXMLParser> confignoteParser;   // null until a document was read
    Data_SyncUser syncuserinfo;                              // the account being synced
    QList<std::shared_ptr<SyncErrorList>> syncErrors;        // this run's errors
    // The settings of the run under way, copied on the main thread as it was
    // handed to the engine's thread. Engine thread during a run.
    WorkerSettings::SyncRun runSettings;

    // ---- The store during a run -------------------------------------------------

    // Main thread, before the run's work is handed to the engine's thread: a
    // hold on the engine's store (an empty one without a store). Shared, so
    // that it rides in copyable hand-overs.
    std::shared_ptr<WorkerHolds::Hold> holdStore();
    // The run keeps hold until releaseStoreHold (a further keep replaces it).
    // Any thread.
    void keepStoreHold(std::shared_ptr<WorkerHolds::Hold> hold);
    // The run no longer touches the store. Idempotent; any thread.
    void releaseStoreHold();
    // True while the store waits for the run kept above (the program quits).
    // Any thread.
    bool storeClosing() const;

    // ---- Overridden by the engines -----------------------------------------

    // Drops the engine's service objects (empty here).
    virtual void freeMemory() {}
    // The abort test: in the background with less than 60 seconds left, or
    // once the store waits for the run, sets abortSync and answers true;
    // otherwise answers abortSync unchanged.
    virtual bool checkAbort();
    // Sets abortSync; the run stops at its next abort test. Any thread.
    virtual void forceTerminate();
    // Main thread: forceTerminate, end the engine's loop, and wait up to
    // timeoutMs for its thread. Only when the thread has ended is freeMemory
    // called; false when it is still running.
    virtual bool terminateSync(int timeoutMs = 5000);

    // ---- Reports -------------------------------------------------------------

    // Result code to Response_EvernoteSyncProcessView (queued). Any thread.
    void sendResponse(int code);
    // Progress code with its percent (progressPercent at this moment) to
    // Response_EvernoteSyncProcessValue (queued). Any thread.
    void sendProgressValue(int code);
    // The percent rule: codes 0 and 20 give 100; otherwise items below 1
    // gives 0, item not below items 100, else item / items in single
    // precision times 100, truncated.
    static int progressPercent(int code, int item, int items);
    // item + 1, then the progress code 2. Any thread.
    void increaseServerProgress();
    void increaseLocalProgress();

    // ---- Settings on the main thread ---------------------------------------

    // Main thread. list: the code, then the new value (at least two entries;
    // otherwise nothing happens). Writes the settings variables' current
    // values of the code's keys (the caller has set the variable first) and
    // synchronizes the store; then tells the delegate. Codes other than 1 to
    // 6 only synchronize.
    void sendUserDefaults(const QVariantList& list);
    // Runs fn on the main thread, queued after what is queued already; with
    // wait, the calling engine thread waits until fn has run (at once when
    // called on the main thread: the main thread never waits on an engine).
    // Engines change settings variables only inside fn.
    static void onMainThread(std::function<void()> fn, bool wait = false);
    // Engine thread: runs fn on the main thread and waits until it has run
    // (true). While fn still waits its turn there, giveUp() answering true
    // drops it (false, and fn never runs): the main thread may be the one
    // waiting for this thread then. Once fn has begun it is waited for to its
    // end. On the main thread (or with no application) fn runs at once.
    static bool handOverToMain(std::function<void()> fn, const std::function<bool()>& giveUp);
    // Lets the machine sleep again at the end of a run (queued to the main
    // thread).
    void sleep();

    // ---- Before a run -------------------------------------------------------

    // Main thread (it renames the cached folders the screens show). Makes
    // every ordinary folder title non-empty ("No title", "No title_") and
    // distinct from every other ignoring case by appending "_", and saves
    // each renamed folder (its sync rows marked changed). Stops at an abort.
    // False when a save failed: the run stops with an error then.
    [[nodiscard]] bool localFolderRename();
    // localitems := the account's folder, note and tag rows waiting to be sent.
    void checkLocalProgressValue();
    int getLocalItems() const { return localitems; }

    // ---- Bookkeeping rows -----------------------------------------------------

    // The account's folder row for a server folder id, or nothing.
    std::optional<Data_SyncFolder> checkExistClientFolder(const QString& serverFolderId);
    // The local note of row when row is the account's live row of that note;
    // nothing when the note is gone or another row is the live one.
    std::optional<Data_Note> isSameSyncNoteDb(const Data_SyncNote& row);
    // The same test for folders.
    std::shared_ptr<Data_Folder> isSameSyncFolderDb(const Data_SyncFolder& row);

    // ---- Folder-settings document (Sync_FolderSettings.cpp) -------------------

    // The whole document: an entry for each ordinary folder that has a server
    // id for this account, from the last folder to the first. The arguments
    // are not used.
    QString makeFolderXML(const Data_SyncFolder* row = nullptr, int type = 0);
    // The parsed document rewritten after one folder change (kind 1 created,
    // 2 updated, 4 deleted): confignoteParser's list is changed in place and
    // each entry carries the change's status word. Nothing (do not upload)
    // when the parsed document is of a newer version: another device's
    // settings stay as they are. Without a parsed document it starts from an
    // empty one.
    std::optional<QString> updateFolderXML(const Data_SyncFolder& row, int kind);
    // Copies the parsed settings into the local folders whose live row for
    // this account has a server id and no unsent creation or change (bits 1
    // and 2), matched by server id ignoring case; not the title, order or
    // sync switch. Sync rows are not marked. Nothing without a parsed
    // document. False when a save failed.
    bool overwriteFolderSettings();

    // ---- Engine thread ----------------------------------------------------------

    SyncThread engineThread;

private:
    struct DelegateLink {
        SyncDelegate* delegate;
        QPointer<QObject> receiver;   // read on the main thread only
    };
    std::shared_ptr<const DelegateLink> link() const;
    void deliver(std::function<void(SyncDelegate&)> call);
    void notifySettingsWritten(int code);

    mutable QMutex linkMutex_;
    std::shared_ptr<const DelegateLink> link_;
    mutable QMutex holdMutex_;
    std::shared_ptr<WorkerHolds::Hold> storeHold_;
    std::optional<SyncStore> syncStore_;
};
