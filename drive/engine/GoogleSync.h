#pragma once
// The Drive sync engine: one two-way run between the local store and the
// user's Drive. A run starts on the main thread (the network and sign-in
// checks), then lives on the engine's own thread as a chain of asynchronous
// Drive answers: the largest change id picks the mode, the changes feed or
// the full listings are read, the root folder is settled, and a numbered
// step machine works queues of work units (GoogleUnitProcess) of the same
// type number. Pauses between steps are delayed calls on the settable clock.
//
// Files: GoogleSync_Start.cpp (run start, mode, server reading, root folder),
// GoogleSync_Steps.cpp (step machine, step results, settings-file steps,
// unit reports), GoogleSync_Server.cpp (server-to-local reconciliation),
// GoogleSync_Local.cpp (local-to-server reconciliation), GoogleSync_Ends.cpp
// (ends, retries, aborts, filing).
//
// Every answer of a run carries the run's number; an answer of an ended run
// is dropped, so a run ends exactly once and `syncing` is always cleared.

#include "drive/client/DriveClient.h"
#include "drive/model/DriveFile.h"
#include "drive/units/ExportReadQueue.h"
#include "drive/units/GoogleUnitDelegate.h"
#include "store/Data_SyncNote.h"
#include "store/ports/DriveStore.h"
#include "sync/Sync.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class GoogleUnitProcess;
class NoteDocumentPrefetch;
class QObject;

class GoogleSync : public Sync, public GoogleUnitDelegate {
public:
    // store: the port every store call of the engine and its units goes
    // through (kept as a copy; the store must outlive the engine).
    explicit GoogleSync(const DriveStore& store);
    ~GoogleSync() override;

    // ---- Owner (main thread) ---------------------------------------------
    // retryConnect := 1, syncuserinfo := account, then checkConnection.
    void start(const Data_SyncUser& account);
    // The user's stop: every queued unit is detached and stopped, and the run
    // ends as finished (result 1 unless an error was filed). Any thread.
    void forceTerminate() override;
    // Stops the run, drops its outstanding calls on the engine's thread,
    // ends that thread and waits for it; only then is anything released.
    bool terminateSync(int timeoutMs = 5000) override;

    // Where the Drive service comes from: the owner gives it (the app its
    // signed-in client, tests theirs). Without one no run starts. The engine
    // does not reach the sign-in library itself, which the program loads
    // only when a sign-in needs it.
    std::function<DriveClient*()> makeService;
    // The sign-in's credentials; empty: the configured ones.
    QString clientId;
    QString clientSecret;
    // Told each step number the machine passes (the settings-file steps 3 and
    // 4 too), in order, on the engine's thread. Empty: nothing is told.
    std::function<void(int step)> stepPassed;
    // Told once the folder titles were made distinct at the start of a run,
    // on the thread that renamed them (the main thread). Empty: nothing.
    std::function<void()> foldersRenamed;
    // Run on the reading worker before each downloaded document is read
    // (tests hold the reader there). Empty: nothing.
    std::function<void()> beforeExportRead;

    // ---- Run fields (engine thread while a run is under way) ----------------
    int retryConnect = 0;
    int once = 0;
    // Atomic: a stop on the main thread ends its calls while the run clears it.
    std::atomic<DriveClient*> driveService{nullptr};
    QString rootDriveFolderId;
    QList<DriveFile> servEnumFolderArray;
    QList<DriveFile> servEnumNoteArray;
    QList<DriveChange> servEnumDeletedArray;
    // Documents the changes feed met in the trash: id -> the time of the
    // change that left them there (a trash keeps the file's modifiedDate).
    QHash<QString, QDateTime> servTrashDates;
    // The unit queues: key = step number.
    std::map<int, QList<GoogleUnitProcess*>> stepDictionary;

    // ---- Units' reports (GoogleUnitDelegate) ------------------------------
    void responseDelegate(GoogleUnitProcess* unit, int type, int code, const DriveError& error) override;

    // ---- Root-name test: the whole title, any case ----------------------------
    static bool checkRootNotebook(const QString& title);
    // 401 after a refresh (or a refused refresh), 403 with an authorisation
    // reason: the sign-in is gone.
    static bool isSignInRefusal(const DriveError& error);
    // 402, a quota 403, or the unit's limit code.
    static bool isLimitRefusal(const DriveError& error);
    // Any other 403 (a rate limit among them), 429, 5xx: passing.
    static bool isPassingRefusal(const DriveError& error);
    // A refused sign-in (signed out) or a limit ends the run failed, with an
    // entry for title: true when it did.
    bool endsRunOnRefusal(const DriveError& error, const QString& title);

    bool checkAbort() override;
    void freeMemory() override;

private:
    // ---- Start (GoogleSync_Start.cpp) ----------------------------------------
    void checkConnection();
    // True when the run was handed to the engine's thread.
    bool authenticate();
    void startSyncNoThread();   // engine thread from here on
    void getSyncInfoFromServer();
    int checkNeedToSync();
    void syncChunk(int mode);
    void retrieveAllChangesFeed(qint64 startChangeId, const QString& pageToken);
    void loadDriveFolderWithPageToken(const QString& pageToken);
    void loadDriveNoteWithPageToken(const QString& pageToken);
    void preSyncNow();
    void rootFolderProcess();
    void checkSyncCount();
    void firstQueryFailed(const DriveError& error);
    // The answer handler of a query that reads the server side before any
    // unit runs: an ended run's answer is dropped, a failure ends the run.
    template <typename List>
    DriveDone<List> firstQueryAnswer(std::function<void(const List&)> onList);
    void clearFullSyncFlag();
    std::optional<Data_SyncFolder> rootRow() const;
    [[nodiscard]] bool saveRow(Data_SyncFolder row) const;
    [[nodiscard]] bool saveRow(Data_SyncNote row) const;
    // The run's root id into the root row and the note rows of local folder 0
    // (whose documents live in the root), in one store change: a failure
    // leaves both as they were. False then.
    [[nodiscard]] bool adoptRootId(Data_SyncFolder root);
    // The sync rows could not be written: an error entry (category: 104 a
    // note row, 107 a folder row) with the store's reason, and the run stops
    // at its next step as failed. reason: the store's message when the write
    // ran on another thread (else this thread's last store failure).
    void storeWriteFailed(int category, const QString& title, const QString& reason = QString());

    // ---- Steps (GoogleSync_Steps.cpp) ------------------------------------------
    void stepProcess(int step);
    void delayStepProcess(int step, double seconds);
    void stepCommonProcess(int step);
    void stepConfigProcess(int step, int nextStep);
    void startFirst(int step, bool count);
    // Steps 22 and 23: the next notes' documents are built ahead while the
    // first unit's goes up.
    void buildAhead(int step);
    void startUnit(int step, GoogleUnitProcess* unit);
    // Step 12: the unit's last request was answered, and the next unit of
    // the queue may ask for its document while this one is read.
    void unitDownloaded(int step, GoogleUnitProcess* unit);
    // Starts the next unit of the step's window whose predecessor has its
    // answer, if any.
    void startAhead(int step);
    ExportReadQueue* exportReads();
    void stepResult(int step, GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error);
    void rootFound(GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error);
    void rootCreated(GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error);
    void settingsRead(GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error);
    void folderWritten(int step, GoogleUnitProcess* unit, const DriveFile& file, const DriveError& error);
    void noteWritten(int step, GoogleUnitProcess* unit, const DriveError& error);
    void queueSettingsRewrite(const Data_SyncFolder& row, int kind, int nextStep);
    void unitLeaves(int step, GoogleUnitProcess* unit);
    GoogleUnitProcess* newUnit(int type);
    // What a unit that may meet a document in the trash needs to tell when
    // it was trashed (types 22 and 36).
    void giveTrashTimes(GoogleUnitProcess* unit) const;
    void addDictionary(GoogleUnitProcess* unit, int step);
    GoogleUnitProcess* firstUnit(int step) const;
    QString folderTitle(const GoogleUnitProcess* unit) const;
    QString noteTitle(const GoogleUnitProcess* unit) const;
    QString noteTitle(const std::optional<Data_SyncNote>& row, const DriveFile& file) const;
    // The error category of a whole-folder sync's failed sub-unit.
    static int mergeFailureCategory(int type, const DriveError& error);
    // A note update sent with this device's copies of the pictures its
    // document held (GoogleUnitProcess::originalsNotice, 0: nothing to
    // tell): filed once in words saying what happened.
    void originalsTold(int notice, const QString& title);
    // A settings document not made or not written (or not known to be): a
    // refused sign-in or a limit ends the run (true); anything else is
    // filed, once a run however often the run tries, and the run goes on to
    // end failed (false).
    bool settingsNotWritten(const DriveError& error);
    // The folder whose change the settings document could not take is sent
    // again by the next run, and the document written with it.
    void settingsOwed(int localFolderId);
    // Sign-in, limit and passing refusals: filed (or the run ended) and true;
    // false for every other error.
    bool refusalEnds(const DriveError& error, const QString& title);
    void confignoteProcess(const DriveFile& file, const QByteArray& data);

    // ---- Server to local (GoogleSync_Server.cpp) --------------------------------
    void notebookProcess();
    void notebookInClient(const DriveFile& folder, bool serverSync);
    void clientFolderProcess(Data_SyncFolder row, const DriveFile& folder, bool serverSync);
    void deletedNotebookInClient(const QString& serverFolderId);
    void deletedPrefixNotebookInClient(const QString& serverFolderId);
    void deletedFolders();
    void noteProcess();
    void noteInClientWithFolder(const Data_SyncFolder& folderRow, const DriveFile& document, const QString& parentId);
    void deletedNoteInClient();
    void deletedNotes(const QString& serverNoteId);
    bool recreateFolderWithNotes(Data_SyncFolder row);
    bool isRootId(const QString& id) const;
    // A trashed document with the time of the change that trashed it as its
    // modifiedDate, when the changes feed told it.
    DriveFile withTrashTime(const DriveFile& document) const;

    // ---- Local to server (GoogleSync_Local.cpp) ---------------------------------
    void localToServerSyncNotebook();
    // A whole-folder merge of the row's folder is queued in this run.
    bool mergeQueued(const Data_SyncFolder& row) const;
    // The unit this run already queued to send the note's row up (steps 22,
    // 23), or null.
    GoogleUnitProcess* queuedUpload(const Data_SyncNote& row, int step) const;
    void localToServerSyncWillDeleteNotebook();
    void localToServerSyncNote();

    // ---- Ends (GoogleSync_Ends.cpp) -----------------------------------------------
    void FinishedSuccess();
    void FinishedSuccessByAbort();
    void FinishedFail();
    void NoFinishedFail(int category, const DriveError& error, const QString& info);
    // The service answered, but not with what was asked (an HTTP error
    // status, an answer that cannot be read): said as such, never as "could
    // not reach". Sets isAnswerError and files one entry a run in those words,
    // about info (what the call was for).
    void answeredWrongly(const DriveError& error, const QString& info = QString());
    // The error came in an answer of the service's (as opposed to no
    // connection made, or one that broke or went silent).
    static bool isAnswer(const DriveError& error);
    void endRun(int result, bool savedCount);
    void signOut();
    [[nodiscard]] bool saveUpdateCount(int mode);
    void detachUnits();
    // Runs fn on the engine's thread (posted), unless the run has ended by then.
    void onEngine(std::function<void()> fn);
    // fn wrapped so that it runs only while this run is the current one.
    std::function<void()> guarded(std::function<void()> fn);
    bool current(int run) const { return run == runId_.load() && syncing; }
    // Whether an answer of run is to be acted on: not when the run is over, and
    // not when a stop or a lost network came while the call was out (the run
    // ends here instead of waiting for a step that never comes).
    bool answerStands(int run);
    void ensureLoop();
    void toMain(std::function<void()> fn);
    // Engine thread: runs fn on the main thread and waits until it has run
    // (true). Gives up while fn still waits its turn there once the run is
    // stopped or replaced or the store closes (the main thread may be the
    // one waiting for this thread then): false, and fn never runs.
    bool handOver(std::function<void()> fn);

    DriveStore store_;
    QObject* context_ = nullptr;   // lives on the engine's thread; parent of the units
    std::atomic<int> runId_{0};
    bool folderScanDone_ = false;   // step 15's folder scan ran in this run
    int handOverRetry_ = 0;        // retryConnect before the hand-over (a doubtful step 1 retries)
    // Why the last attempt of the run's start failed (FinishedFail): a failed
    // query's error, told at the run's end.
    DriveError startFailure_;
    bool answerFiled_ = false;     // this run filed its answer-error entry
    bool settingsFiled_ = false;   // this run filed its settings document's failure
    // Units 22 of a document moved into a folder whose sync is off: the local
    // note goes once the upload succeeded.
    QHash<GoogleUnitProcess*, int> deleteAfterUpload_;
    // Settings units (4, and the 3 one may become) writing a folder's
    // change: the folder's local id, its row marked changed again when the
    // settings document is not written.
    QHash<GoogleUnitProcess*, int> settingsFolder_;
    // The run's documents built ahead (none until step 22 or 23 has units);
    // stopped and dropped with the units.
    std::shared_ptr<NoteDocumentPrefetch> documentsAhead_;
    std::shared_ptr<bool> alive_;
    // Downloads read off the engine's thread (made there, on first use).
    std::unique_ptr<ExportReadQueue> exportReads_;
    // Units whose download went out while the units before them were read:
    // the few after the step's first. Their results wait (held) until they
    // are the step's first.
    QSet<GoogleUnitProcess*> startedAhead_;
    // Units whose download was answered and handed to the reader.
    QSet<GoogleUnitProcess*> downloadedEarly_;
    QHash<GoogleUnitProcess*, std::pair<DriveFile, DriveError>> heldResults_;
    // Whether this account had split to-do rows when last looked up in the
    // current pass of step 12, and the store's split-row writes then; unset
    // between passes.
    std::optional<bool> splitRowsInPass_;
    quint64 splitRowsSeenAt_ = 0;
};
