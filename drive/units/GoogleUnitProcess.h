#pragma once
// One action of a Drive sync run: find or create the root folder, read or
// write the settings file, create, rename or delete a folder on either side,
// send, fetch or delete one note's document, list or fully sync one folder,
// search for a split to-do. The engine creates a unit, sets the fields its
// type uses, and calls start(); the unit reports once, through the completion
// (result or error) or, for types 35 and 36 and a linked split to-do, through
// its delegate.
//
// A unit lives on one thread (the engine's); the Drive client delivers every
// answer there, and the unit is the context of its calls, so a unit that is
// destroyed receives nothing more. Store writes of one action are one
// transaction; a failed write fails the unit.
//
// Files: GoogleUnitProcess.cpp (dispatcher, root and settings file, own step
// machine), GoogleUnitFolders.cpp, GoogleUnitUpload.cpp, GoogleUnitDownload.cpp,
// GoogleUnitFolderSync.cpp, GoogleUnitSplitTodo.cpp.

#include "drive/client/DriveClient.h"
#include "drive/model/DriveFile.h"
#include "drive/units/GoogleUnitDelegate.h"
#include "drive/units/GoogleUnitErrors.h"
#include "drive/units/NoteDocumentLock.h"
#include "drive/units/NoteDocumentPrefetch.h"

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/NoteWriteStamps.h"
#include "store/ports/DriveStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

struct OdtReadResult;
struct DriveExportRead;
class ExportReadQueue;

// The title of the root folder every synced folder lives in.
inline const QString kDriveRootFolderTitle = QStringLiteral("Velvet Quilo");
// The MIME type note documents are uploaded as (the DOCX the writer makes);
// the service converts them.
inline const QString kNoteUploadMimeType = kDocxMimeType;
// The footer text every repeating to-do's document holds.
inline const QString kRepeatFooterText = QStringLiteral("| Repeat :");

// Unit types (the number also names the engine step that queues the unit).
namespace UnitType {
enum : int {
    FindRoot = 1, CreateRoot = 2, CreateSettings = 3, WriteSettings = 4, ReadSettings = 6,
    CreateLocalFolder = 10, UpdateLocalFolder = 11, CreateLocalNote = 12, UpdateLocalNote = 13,
    CheckSplitTodo = 16, CreateServerFolder = 20, UpdateServerFolder = 21, UpdateServerNote = 22,
    CreateServerNote = 23, DeleteServerNote = 24, DeleteServerFolder = 25, FindSplitTodo = 28,
    ListFolder = 35, FolderFullSync = 36,
};
// True for the types that have a unit.
bool hasUnit(int type);
} // namespace UnitType

class GoogleUnitProcess : public QObject {
public:
    // result: the Drive file the table of unit types names (may be empty).
    using Completion = std::function<void(const DriveFile& result, const DriveError& error)>;

    // store: the port its store work goes through (the unit keeps a copy).
    GoogleUnitProcess(int type, const DriveStore& store, DriveClient* service, QObject* parent = nullptr);
    GoogleUnitProcess(int type, const DriveStore& store, DriveClient* service, const QList<DriveFile>& servNoteList,
                      QObject* parent = nullptr);
    ~GoogleUnitProcess() override;

    int itsType() const { return type_; }
    DriveClient* driveService() const { return service_; }
    const QList<DriveFile>& getServNoteList() const { return servNoteList; }

    // Runs the unit. Types without a unit (and values outside 1 to 36) do
    // nothing and never call done. done is called at most once.
    void start(Completion done);

    // ---- Fields the engine sets before start (plain) -------------------------
    GoogleUnitDelegate* delegate = nullptr;   // not owned; null once detached
    Data_SyncUser syncuserinfo;
    std::optional<Data_SyncFolder> itsSyncfolderdb;
    std::optional<Data_SyncNote> itsSyncnotedb;
    DriveFile driveFile;                      // empty: none
    QString rootDriveFolderId;
    QByteArray configNoteData;
    bool deleted = false;
    bool link = false;
    bool abortSync = false;                   // set on a user stop; ends the own step machine
    bool isError = false;
    QList<DriveFile> servNoteList;
    // A whole-folder sync's sub-units that failed, in the order they ran
    // (type 36). The sync goes on past a failure its rules pass over and,
    // once the others ran, reports failure all the same: the folder is then
    // merged again, and the engine says which notes failed.
    struct SubUnitFailure {
        int type = 0;
        std::optional<Data_SyncNote> row;
        DriveFile file;
        DriveError error;
    };
    QList<SubUnitFailure> subUnitFailures;
    // An update sent with this device's copies of pictures the document held
    // as its own, those being unreadable, gone or not put back: the code
    // (UnitLocalError::Originals...) of the words the engine tells once, 0
    // for none. A whole-folder sync keeps those of its sub-units.
    int originalsNotice = 0;
    QList<SubUnitFailure> subUnitNotices;
    int retryUpload = 0;
    // The time a document met in the trash was trashed (types 22 and 36):
    // the times the run's changes feed told (document id -> the time of the
    // change that trashed it; a trash leaves modifiedDate as it was), and
    // the change id from which the feed is read for a trash the run did not
    // see (0: not read, modifiedDate stands for it).
    QHash<QString, QDateTime> trashTimes;
    qint64 trashFeedFrom = 0;
    // A merge's update of a note whose document was not listed in the
    // folder (type 22 of type 36): a document in the trash meets the trash
    // rule; one gone or elsewhere is created anew in the folder.
    bool createUnlessTrashed = false;
    // The note's write stamp taken before the note that goes up was read.
    std::optional<NoteWriteStamps::Stamp> sentFrom;
    int retryDownload = 0;
    bool divide_link = false;
    // Documents the engine has built ahead for its uploads (22, 23); none:
    // each is built when it is sent.
    std::shared_ptr<NoteDocumentPrefetch> documentsAhead;
    // Note downloads (types 12 and 13), when set: the export is read on this
    // queue and the note applied once the read is delivered (on the unit's
    // thread, in the order of the reads), and `downloaded` is told as soon as
    // the unit's last request was answered and only that local work remains.
    // Not set: the export is read and applied there and then.
    ExportReadQueue* exportReads = nullptr;
    std::function<void()> downloaded;
    // Set by the engine when this account had no split to-do rows with the
    // store's split-row writes at noSplitRowsAt: while they stay there, no
    // document can be one and none is looked for (a roll-forward meanwhile
    // moves them, and the rows are looked up again).
    bool noSplitRows = false;
    quint64 noSplitRowsAt = 0;

    // ---- Folder work (types 10 and 11 run at once) ---------------------------
    // False, with the store as before, when the store write failed.
    // createLocalFolder links the local folder of the Drive folder's title
    // unless it stands for another Drive folder already; then it makes a
    // folder of its own under the title with "_" added until no folder has
    // it, marked changed so that the title goes up.
    bool createLocalFolder();
    bool updateLocalFolder();
    bool createSyncFolder(const Data_Folder& folder);

    // ---- Class operations (SyncRowBookkeeping) -------------------------------
    [[nodiscard]] static bool deleteSyncNoteDB(DriveStore& store, const Data_SyncNote& row,
                                               const Data_SyncUser& account);
    [[nodiscard]] static bool deleteLocalNote(DriveStore& store, const Data_SyncNote& row, const Data_Note& note,
                                              const Data_SyncUser& account);
    [[nodiscard]] static bool deleteSyncFolderDB(DriveStore& store, const Data_SyncFolder& row,
                                                 const Data_SyncUser& account);
    [[nodiscard]] static bool deleteLocalFolder(DriveStore& store, const Data_SyncFolder& row, Data_Folder& folder,
                                                bool alsoDelNote, const Data_SyncUser& account);

    // ---- Split to-dos ---------------------------------------------------------
    // The account's first split to-do row (bit 0x40, not deleted), or nothing.
    static std::optional<Data_SyncNote> findDivideCreatedLocalNote(DriveStore& store, const Data_SyncUser& account);
    // True when the row's note has that title (ignoring case) and due date.
    static bool isDivideCreatedLocalNoteCompare(DriveStore& store, const Data_SyncNote& row,
                                                std::optional<double> dueDate, const QString& title);
    // The row's note when it exists and this row is the account's live row of it
    // (liveNoteOfSyncRow, the rule both engines share).
    std::optional<Data_Note> isSameSyncNoteDb(const Data_SyncNote& row) const;

    // ---- Own step machine (whole-folder sync) ---------------------------------
    void addDictionary(GoogleUnitProcess* unit, int step);   // takes ownership
    void stepProcess(int step);

private:
    using Done = std::shared_ptr<Completion>;
    static void finish(const Done& done, const DriveFile& result, const DriveError& error);
    void report(int type, int code, const DriveError& error);

    // Root and settings file (GoogleUnitProcess.cpp).
    void findRoot(Done done);
    void createRoot(Done done);
    // The root folder made (or found after a failed insert): the row takes its id.
    void rootMade(Done done, const DriveFile& folder);
    // A failed insert looks for the document before it is sent again.
    void createSettings(Done done);
    // A failed or unknown write looks for the document: it is written once
    // more when there, and "not found" (UnitError::NotFound) is answered
    // only for a root without one. Never creates.
    void writeSettings(Done done);
    void updateSettings(Done done, bool lookAfterFailure);
    void readSettings(Done done);
    // The root's settings document (the last listed, none when null), or
    // the listing's error.
    void findSettings(std::function<void(const DriveFile& found, const DriveError& unlisted)> then);

    // Folders (GoogleUnitFolders.cpp).
    void createServerFolder(Done done);
    void updateServerFolder(Done done);
    void markServerFolderDeleted(Done done, const Data_Folder* folder);
    void deleteServerFolder(Done done);

    // Note upload (GoogleUnitUpload.cpp).
    void createServerNote(Done done);
    void updateServerNote(Done done);
    // The note whose document was trashed after its last local change: it
    // goes here too (with its rows), and the unit ends done.
    void dropTrashedNote(Done done, const DriveFile& trashed);
    // The trashed document with the time of its trash as its modifiedDate
    // (as it came when no time is known), or the feed's error.
    void withTrashTime(const DriveFile& trashed, std::function<void(const DriveFile&, const DriveError&)> next);
    void deleteServerNote(Done done);
    // Builds the note's document in memory under the document lock and hands
    // it (or the error) to next, which must release the hold when its upload ended.
    // originals: picture file name -> the bytes that go in its place; put:
    // how many went in, -1 when the package could not take them (the
    // document then holds this device's copies).
    void buildDocument(const Data_Note& note, const QHash<QString, QByteArray>& originals,
                       std::function<void(const QByteArray& document, std::shared_ptr<NoteDocumentLock::Hold>, DriveError,
                                          int put)> next);
    // The update's upload of note over the document, the document's own
    // copies of the pictures kept smaller here (originals) put back in;
    // notice: the words owed for what could not be put back (0: none), and
    // missing: some the document held were not in it.
    void sendUpdate(Done done, const Data_Note& note, const QHash<QString, QByteArray>& originals, int notice,
                    bool missing);
    // The row after an upload of note. Clean only while the note is unwritten
    // since sentFrom was taken: a write while its document went up leaves the
    // row marked as that write marked it (and changed), so the next run sends
    // the note as it is now.
    bool writeUploadedRow(const DriveFile& file, const Data_Note& note, bool created);
    // DriveRowBits the row takes after an update (0 after an insert).
    int originalsBits = 0;
    // The note as stored now: a ready package's, or read. Takes sentFrom first.
    std::optional<Data_Note> currentNote(int noteIdx);
    // The document with the note's upload mark in parent, when there is one:
    // a failed insert may have been carried out with its answer lost. error
    // is set when parent could not be listed (then found says nothing).
    void findMarkedDocument(const QString& parent, const Data_Note& note,
                            std::function<void(const std::optional<DriveFile>& found, const DriveError& error)> next);

    // Note download (GoogleUnitDownload.cpp).
    void createLocalNote(Done done);
    void updateLocalNote(Done done);
    void download2Note(const DriveFile& file, Done done);
    // The document's OpenDocument export, kept in memory; or the error.
    void downloadExport(DriveFile file, std::function<void(const QByteArray& package, const DriveError& error)> next);
    void downloadWithRetry(const DriveFile& file,
                           std::function<void(const QByteArray& package, const DriveError& error)> next);
    // downloadDoc: the new note, nothing (a linked split to-do: *linked set),
    // or an error.
    std::optional<Data_Note> downloadDoc(const DriveFile& file, const QByteArray& exportData, bool* linked,
                                         DriveError* error, Done done);
    std::optional<Data_Note> updateDoc(const DriveFile& file, const Data_SyncNote& row, const QByteArray& exportData,
                                       DriveError* error);
    // What a new note's store change needs, copied off the unit: any thread
    // may make the change.
    struct NewNoteTarget {
        DriveFile file;
        std::optional<Data_SyncFolder> folderRow;
        Data_SyncUser account;
    };
    // The store change of a read export: a new note, or the row's note updated.
    static std::optional<Data_Note> insertRead(DriveStore& store, const NewNoteTarget& target, DriveExportRead& r,
                                               DriveError* error);
    std::optional<Data_Note> updateFromRead(const DriveFile& file, const Data_SyncNote& row, DriveExportRead& r,
                                            DriveError* error);
    // Hands the export to exportReads: read with its pictures and, with
    // store, stored there (store must not touch the unit); apply runs with it
    // when delivered. Tells `downloaded`.
    void readThenApply(const QByteArray& exportData, std::function<bool(DriveExportRead&)> store,
                       std::function<void(DriveExportRead&)> apply);
    static bool writeCreatedRows(DriveStore& store, const NewNoteTarget& target, const Data_Note& note);
    bool writeUpdatedRows(const DriveFile& file, const Data_Note& note);
    void reportLinked(const Done& done, int code, const DriveError& error);

    // Whole folder (GoogleUnitFolderSync.cpp).
    void listFolder(Done done);
    void loadDriveNoteWithPageToken(const QString& pageToken, const QString& folderId);
    void folderFullSync();
    void stepCommonProcess(int step);
    void runSubUnit(int step, std::function<bool(const DriveError&)> passOver);

    // Split to-dos (GoogleUnitSplitTodo.cpp).
    void checkSplitTodo(Done done);
    void findServerNote(Done done);
    void searchSplitTodo(Done done);
    void roopDownloadNote4divide(Done done);
    void downloadNote4divide(const DriveFile& candidate, std::function<void(const DriveFile&, const DriveError&)> next);
    // ownRowOnly: the unit's own row must be the match (type 28); else the
    // account's first matching split to-do row becomes the unit's (type 16).
    bool downloadDoc4divide(const QByteArray& exportData, bool ownRowOnly);
    void replaceSplitTodo(const DriveFile& document, std::function<void(const DriveError&)> next);

    const int type_;
    DriveClient* service_;
    DriveStore store_;
    bool started_ = false;
    std::map<int, QList<GoogleUnitProcess*>> stepDictionary_;
};
