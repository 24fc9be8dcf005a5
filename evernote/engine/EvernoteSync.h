#pragma once
// The note service's sync engine. The owner (main thread) calls start,
// forceTerminate and terminateSync; a run tests its preconditions on the main
// thread, then runs on the engine's own thread with blocking service calls:
// the service's sync state picks a full, incremental or local-only run, the
// sync chunks are paged in by 256 and gathered, the settings note is read,
// then the server-to-local and local-to-server phases run, and the run ends
// on the main thread (stopSync).
//
// The phases: the server's changes applied item by item (tags, notebooks,
// notes, then what the service expunged), and the local changes sent in four
// passes (tags, notebooks, notes, notebook deletions). Each applied server
// item is one store change. The lookups below are shared with them: each answers nothing on a failure,
// waits out the service's rate limit and asks again, and answers nothing when
// a stop cuts the wait short.

#include "evernote/engine/ChunkLists.h"
#include "evernote/engine/LocalRecords.h"

#include "sync/ConflictRule.h"
#include "sync/Sync.h"
#include "evernote/bodies/EvernoteNoteTransfer.h"
#include "evernote/client/NoteServiceClient.h"
#include "store/ports/NoteServiceStore.h"

#include <QMutex>
#include <QSet>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class EvernoteSession;
class FunctionDates;
class FunctionText;

class EvernoteSync : public Sync {
public:
    // The engine keeps its own copy of the port: every run reads and writes
    // that store.
    explicit EvernoteSync(const NoteServiceStore& store);
    ~EvernoteSync() override;

    // ---- Owner (main thread) ---------------------------------------------

    // syncuserinfo := account, then checkConnection.
    void start(const Data_SyncUser& account);
    // Stops the run at its next abort test (a rate-limit wait within a
    // second); the run still ends through stopSync. Also drops a pending
    // further run and clears the sync-running marker.
    void forceTerminate() override;
    // As the base, and a hand-over the run waits for is given up meanwhile.
    bool terminateSync(int timeoutMs = 5000) override;

    AtomicValue<bool> bRestartIncremetalSync = false;
    // The run failed on the service side (the sync state or a chunk could not
    // be read): it ends with result 2 even without an entry in syncErrors.
    AtomicValue<bool> serverFailed = false;
    double serverFullSyncBefore = 0;   // the service's fullSyncBefore, milliseconds

    // ---- Steps of a run ---------------------------------------------------

    void checkConnection();   // main thread
    void authenticate();      // main thread
    void startSyncThread();   // engine thread: the whole run
    void startSync();
    bool willSync();
    bool getSyncInfoFromServer();
    int checkNeedToSync();
    bool loadSync();
    bool syncChunk(int mode);
    void gatheringServerData(const edam::SyncChunk& chunk);
    void checkServerProgressValue();
    int getCountValidServerExpungedTag(const std::vector<std::string>& guids);
    int getCountValidServerExpungedNote(const std::vector<std::string>& guids);
    int getCountValidServerExpungedNotebook(const std::vector<std::string>& guids);
    void syncNowByServer();
    void syncNowByLocal();
    void saveUpdateCount(int mode);
    void stopSync();          // main thread
    void freeMemory() override;

    // ---- Server to local (EvernoteSync_Server*.cpp) ------------------------------
    // Virtual so that tests may count or replace a phase.

    virtual void tagProcess();
    virtual void notebookProcess();
    virtual void noteProcess();
    virtual void expungedNoteProcess();
    virtual void expungedNotebookProcess();
    virtual void expungedTagProcess();

    // A tag of the chunk: matched by name, then by guid (a rename), else new.
    bool tagInClient(const edam::Tag& tag);
    // row takes the tag's name and guid; every other account's row of that
    // name is marked Changed.
    bool updateSyncTag(Data_SyncTag& row, const edam::Tag& tag);
    // serverSync: the name carries the synced mark (false: the sync-off mark).
    bool notebookInClient(const edam::Notebook& notebook, bool serverSync);
    bool noteInClientWithFolder(const Data_SyncFolder& folderRow, const edam::Note& note);
    bool expungedNoteInClient(const std::string& guid);
    bool expungedNotebookInClient(const std::string& guid);
    bool expungedPrefixNotebookInClient(const std::string& guid);
    bool expungedTagInClient(const std::string& guid);

    // ---- Local records with the service (EvernoteSync_Records.cpp) ------------

    // The conflict rule for a row and the service copy's time (milliseconds).
    SyncNewer compareNoteTime(const Data_SyncNote& row, int64_t serviceUpdatedMs);
    // The same for a service note as it stands: one in the trash counts from
    // the later of its last edit and its deletion, so the later of a delete
    // there and an edit here wins.
    SyncNewer compareNoteTime(const Data_SyncNote& row, const edam::Note& serviceNote);
    // A row whose local note was deleted here (its localupdate the deletion's
    // time) against the service copy's last edit: Server when the service
    // copy changed after the deletion, so the note comes back.
    SyncNewer compareDeletedNoteTime(const Data_SyncNote& row, const edam::Note& serviceNote);
    // Brings a service note back as a new local note in folderRow's folder,
    // replacing row (this account's row of a note deleted here) in the
    // same store change. False only when the store refused. When the note
    // could not come down (its content or a picture), the failure names the
    // note, the row stays, its deletion is not sent in this run and the next
    // run meets the note again.
    bool restoreLocalNote(const Data_SyncNote& row, const Data_SyncFolder& folderRow, const edam::Note& note);
    SyncNewer compareFolderTime(const Data_SyncFolder& row, const edam::Notebook& notebook);
    // The local records of this run: notes come down through the run's
    // transfer, and a folder switched on merges its notebook whole.
    LocalRecords runRecords();
    bool createLocalNote(const Data_SyncFolder& folderRow, const edam::Note& fullNote,
                         const std::function<bool()>& also = {});
    // Rewrites (or moves) the local note of row from the service note; false
    // when the full note could not be fetched. Everything the service is
    // asked for comes first; then the rewrite is one store change. Posts the
    // rewrite notice.
    bool updateLocalNote(Data_SyncNote& row, const edam::Note& note, const Data_SyncFolder& folderRow);
    // Deletes the live local note of row with its rows, or only the rows when
    // the note is gone.
    bool deleteLocalCopy(const Data_SyncNote& row);
    // The run's note transfer; null outside a run.
    EvernoteNoteTransfer* transfer();

    // ---- Local to server (EvernoteSync_Send*.cpp) ---------------------------------

    virtual void sendChanges();
    // Folder titles longer than a notebook name can carry are shortened
    // (main thread, before the duplicate-title rule).
    [[nodiscard]] bool fitLocalFolderTitles();
    void localToServerSyncTag();
    void localToServerSyncNotebook();
    void localToServerSyncNote();
    void localToServerSyncWillDeleteNotebook();
    // Follows the account's update count after a service write.
    virtual void sendChangesUpdateCountProcess(int updateSequenceNum);

    bool createServerTag(Data_SyncTag& row);
    bool updateServerTag(Data_SyncTag& row, const edam::Tag* tag);
    bool deleteServerTag(Data_SyncTag& row);
    std::optional<edam::Note> createServerNote(Data_SyncNote& row, bool sendChanges);
    bool updateServerNote(Data_SyncNote& row, const edam::Note& serviceNote, bool sendChanges);
    // The note taken out of the trash; nothing on failure.
    std::optional<edam::Note> restoreServerNote(Data_SyncNote& row, const edam::Note& serviceNote);
    bool deleteServerNote(Data_SyncNote& row, bool link);
    // linked (when given): the service held the name already and row was
    // linked to that notebook (the answer is still false).
    bool createServerFolder(Data_SyncFolder& row, bool root, bool* linked = nullptr);
    bool updateServerFolder(Data_SyncFolder& row, edam::Notebook notebook, bool dosync, bool deleted);
    bool deleteServerFolder(Data_SyncFolder& row, bool deleteSync);
    // deleteServerFolder's answer to the service refusing the expunge.
    bool keepRefusedNotebook(Data_SyncFolder& row, const ServiceError& refusal);

    // ---- Whole-folder merge and split to-dos (EvernoteSync_Merge.cpp,
    //      EvernoteSync_SplitTodos.cpp) -------------------------------------------

    bool compareChunkAndServFolder(const edam::Notebook& notebook);
    void folderFullSync(const std::vector<edam::NoteMetadata>& serverNotes, const QList<Data_SyncNote>& clientRows,
                        const std::vector<edam::Note>* chunkNotes, const Data_SyncFolder& folderRow);
    // The footer's due date of a repeating to-do (repeat mode 1).
    std::optional<double> getDueDateInNote(const edam::Note& fullNote) const;
    bool checkRepeatedNote(const std::string& guid, const Data_Note& local);
    std::optional<Data_SyncNote> findDivideCreatedLocalNote();
    bool isDivideCreatedLocalNoteCompare(const Data_SyncNote& row, std::optional<double> dueDate,
                                         const QString& title);
    void divideCreatedProcessForServer(const edam::Note& fullNote, Data_SyncNote& row,
                                       const Data_SyncFolder& folderRow);
    bool divideCreatedProcessForLocal(const Data_SyncFolder& folderRow, Data_SyncNote& row);

    // ---- Shared lookups (engine thread) -------------------------------------

    // The rate-limit wait in 1-second steps; false as soon as a stop came.
    bool delayRateLimited(int seconds, const char* operation);
    std::optional<edam::Tag> getTag(const QString& servtagid);
    // Nothing when missing or on failure; error, when given, tells which.
    std::optional<edam::Notebook> getNotebookByGuid(const QString& servfolderid, ServiceError* error = nullptr);
    // notFound (when given): the service answered that the note does not
    // exist (not a failure to ask).
    // error (when given): why nothing came.
    std::optional<edam::Note> getNoteWithSNoteGuid(const std::string& guid, bool withContent, bool withResourcesData,
                                                   bool withResourcesRecognition, bool withResourcesAlternateData,
                                                   bool* notFound = nullptr, ServiceError* error = nullptr);
    // The first synced notebook whose name without the synced mark equals
    // name, ignoring case.
    std::optional<edam::Notebook> findNotebookByName(const QString& name);
    std::optional<edam::Notebook> findNotebookByGuid(const QString& guid);
    // Every note of a notebook, read in pages of 256; nothing when there are
    // none or a page could not be read (a partial list never comes back);
    // failed (when given) tells the two apart.
    std::optional<std::vector<edam::NoteMetadata>> findNotesByServerNotebookGuid(const std::string& notebookGuid,
                                                                                 bool* failed = nullptr);

    // ---- Settings note (EvernoteSync_SettingsNote.cpp) ------------------------

    void getConfigNote();
    // failed (when given): the search could not finish, so whether a note
    // exists is not known.
    std::optional<edam::Note> findSettingsNoteFromServer(bool* failed = nullptr);
    // Fetches the note again with content and parses it into a new document;
    // when the fetch fails the document stays as it was.
    bool confignoteProcess(const edam::Note& note);
    // After a notebook was created (1), changed (2) or deleted (4).
    void updateServerConfigFolderNote(const Data_SyncFolder& row, int type);
    std::optional<edam::Note> uploadConfigFolderNote(const std::string& notebookGuid, const QString& document);
    std::optional<edam::Note> uploadConfigFolder2Note(edam::Note note, const std::string& notebookGuid,
                                                      const QString& document);
    // 2000-01-01 00:00:00 local time in milliseconds: the settings note's
    // created and updated instants.
    static int64_t settingsNoteInstant();
    // The settings note's markup for a document.
    static std::string settingsNoteContent(const QString& document);

    // ---- Records and client ---------------------------------------------------

    LocalRecords records() const { return LocalRecords(store_, syncuserinfo); }
    // The run's client; null outside a run.
    std::shared_ptr<NoteServiceClient> noteStore() const;
    ChunkLists chunkDic;

    // Where the client comes from (tests may replace it); the default asks
    // the shared session for its sign-in.
    std::function<std::shared_ptr<NoteServiceClient>()> makeClient;

private:
    // To the main thread, queued; dropped once the engine is gone.
    void post(std::function<void()> fn);
    // Runs fn on the main thread and waits for it, unless the main thread
    // is waiting for this run to end: then fn is dropped while it still
    // waits its turn (handOverToMain).
    void handOver(std::function<void()> fn);
    bool abortTest() { return checkAbort(); }
    // Starts the run's thread, or once the last run's thread has ended.
    void startThreadWhenFree(int attempts);
    // A service write's failure that files no entry: any exception but a
    // rate-limit wait cut short by a stop fails the run.
    void writeFailed(const ServiceError& error);
    // A call of the run got no answer (any thread of the run), or its
    // sign-in was refused: the run stops as failed, and the account's update
    // count is not saved. It says what happened: a lost connection as
    // unreachable, a refused sign-in as one, any other answer (an HTTP error
    // status, one that cannot be read) in an entry of its own. One note's own
    // call tells this only when the connection itself was lost or the sign-in
    // refused; any other failure of it is filed for that note, and the run
    // goes on.
    void callUnanswered(const ServiceError& error);
    // A call the service answered with no message of its own: the end of
    // the run files the first such answer, in words of its own.
    void answeredWithoutMessage(const ServiceError& error);
    // A service note new here that this device created in a call whose
    // answer never came (its upload mark names a note of this installation,
    // idx and creation time, whose row still waits for its first upload):
    // linked to that row, and marked changed so that the note as it is now
    // goes up. When that note was deleted here before the link was made, the
    // row kept for it takes the copy, still marked deleted, so that the
    // local pass deletes it there. False for any other note.
    bool linkUnansweredCreate(const Data_SyncFolder& folderRow, const edam::Note& note);
    // The note pass for one row (EvernoteSync_SendNotes.cpp).
    void sendNoteRow(Data_SyncNote& row);
    // A row with only its Created bit: the create call is left running.
    void sendNewNote(Data_SyncNote& row, const Data_Note& local);
    void sendFolderRow(Data_SyncFolder& row);
    void fileWriteError(int category, int code, const QString& detail, const QString& title, int folderIdx = -1);
    // The local rows could not be written: an error entry (the category of
    // the item, the store's reason: this thread's last store failure unless
    // given) and the run stops as failed.
    void storeWriteFailed(int category, const QString& title, int idx = -1, const QString& reason = QString());
    // The folder titles fitted and made distinct on the main thread (its
    // cached folders); false, with the error filed, when a save failed.
    bool renameLocalFolders();
    // A local-records step's answer: false files the error (category) and
    // stops the run.
    void checkRecords(bool written, int category)
    {
        if (!written)
            storeWriteFailed(category, QString());
    }

    NoteServiceStore store_;
    EvernoteSession* session_ = nullptr;
    mutable QMutex clientMutex_;
    std::shared_ptr<NoteServiceClient> client_;
    // The first call of the run the service answered with no message of its
    // own (an HTTP error status, an answer that cannot be read).
    QMutex answerFailureMutex_;
    std::optional<QString> answerFailure_;
    std::shared_ptr<bool> alive_;
    std::atomic<bool> ending_{false};
    // A note could not come down whole: the account's update count is not
    // advanced in this run, so the next run meets the note again.
    std::atomic<bool> updateCountHeld_{false};
    // The rows (idx) of notes deleted here whose later copy there could not
    // come down in this run: their deletion is not sent.
    QSet<int> restoreFailed_;
    // The note pass found split rows of this account at its start.
    bool splitRowsPending_ = true;
    // The note pass's new notes fetched ahead, and the one being stored.
    std::unique_ptr<NoteReadAhead> readAhead_;
    std::optional<NoteReadAhead::Ready> aheadNote_;
    std::unique_ptr<NoteReadAhead> startReadAhead();
    // The full note with content: fetched ahead when it was, else asked now
    // (error, when given: why nothing came).
    std::optional<edam::Note> fullNewNote(const std::string& guid, ServiceError* error = nullptr);
    // One note's call failed while the connection held (an HTTP error status,
    // an answer over the limit, the service's refusal): an entry names the
    // note and why, and the run goes on. False, and nothing filed, for a
    // stop, a lost connection (the run ends and says so itself) or a note
    // the service no longer has.
    bool fileNoteCallFailure(const ServiceError& error, int category, int noteIdx, const QString& title);
    std::unique_ptr<FunctionText> text_;
    std::unique_ptr<FunctionDates> dates_;
    std::unique_ptr<EvernoteNoteTransfer> transfer_;
    std::shared_ptr<NoteServiceClient> transferClient_;
};
