#pragma once
// The note service's sync engine. The owner (main thread) calls start,
// forceTerminate and terminateSync; a run tests its preconditions on the main
// thread, then runs on the engine's own thread with blocking service calls:
// the service's sync state picks a full, incremental or local-only run, the
// sync chunks are paged in by 256 and gathered, the settings note is read,
// then the server-to-local and local-to-server phases run, and the run ends
// on the main thread (stopSync).
//
// The phases are virtual steps that do nothing here; the passes fill them.
// The lookups below are shared with them: each answers nothing on a failure,
// waits out the service's rate limit and asks again, and answers nothing when
// a stop cuts the wait short.

#include "sync/evernote/ChunkLists.h"
#include "sync/evernote/LocalRecords.h"

#include "sync/Sync.h"
#include "sync/evernoteclient/NoteServiceClient.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class EvernoteSession;

class EvernoteSync : public Sync {
public:
    EvernoteSync();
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

    // ---- Phases (filled by the passes) --------------------------------------

    virtual void tagProcess() {}
    virtual void notebookProcess() {}
    virtual void noteProcess() {}
    virtual void expungedNoteProcess() {}
    virtual void expungedNotebookProcess() {}
    virtual void expungedTagProcess() {}
    virtual void sendChanges() {}
    // Follows the account's update count after an upload.
    virtual void sendChangesUpdateCountProcess(int updateSequenceNum) { (void)updateSequenceNum; }

    // ---- Shared lookups (engine thread) -------------------------------------

    // The rate-limit wait in 1-second steps; false as soon as a stop came.
    bool delayRateLimited(int seconds, const char* operation);
    std::optional<edam::Tag> getTag(const QString& servtagid);
    std::optional<edam::Notebook> getNotebookByGuid(const QString& servfolderid);
    std::optional<edam::Note> getNoteWithSNoteGuid(const std::string& guid, bool withContent, bool withResourcesData,
                                                   bool withResourcesRecognition, bool withResourcesAlternateData);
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

    LocalRecords records() const { return LocalRecords(syncuserinfo); }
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
    // is waiting for this run to end.
    void handOver(std::function<void()> fn);
    bool abortTest() { return checkAbort(); }
    // Starts the run's thread, or once the last run's thread has ended.
    void startThreadWhenFree(int attempts);

    EvernoteSession* session_ = nullptr;
    mutable QMutex clientMutex_;
    std::shared_ptr<NoteServiceClient> client_;
    std::shared_ptr<bool> alive_;
    std::atomic<bool> ending_{false};
};
