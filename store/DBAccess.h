#pragma once
// The note store: the only code that talks to the database
// (<home>/Library/QuiloFolder/notebase.db). One instance for the whole run,
// reached through gDBAccess.
//
// Locking: one recursive lock (lock()) guards the connection. Every operation
// that runs statements holds it from its first statement to its last result;
// operations may call each other under it. A transaction holds it from begin
// to end for the thread that opened it. Values from outside are always
// bound to "?" parameters (see DBStatement).
//
// The implementation is split by concern; each section names its file.

#include "model/Data_Folder.h"
#include "store/Data_SyncUser.h"
#include "model/Data_Note.h"
#include "model/ModelConstants.h"
#include "model/Data_Tag.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncTag.h"
#include "store/CalendarMirrorTypes.h"
#include "store/NoteWriteStamps.h"
#include "store/StoreError.h"
#include "store/StoreLock.h"
#include "store/WorkerHolds.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

class DBAccess {
public:
    // ---- Creation, opening, closing (DBAccess.cpp) -----------------------

    // Creates the store: createFolderIfNeeded, createEditableCopyOfDatabaseIfNeeded,
    // opens the database and checks it with checkDBNeedUpdate. Returns null, with
    // a text for the user in *errorText, when the file cannot be opened, is not a
    // database, lacks one of the template's tables or has a version outside the
    // upgrade chain (8, 10-17), or fails its integrity check (PRAGMA quick_check).
    // The file is left as it was in those cases. The integrity check is skipped
    // when the file is exactly as this program's last clean close left it
    // (CleanCloseStamp); the destructor stamps it when nothing went wrong.
    static std::unique_ptr<DBAccess> create(QString* errorText = nullptr);
    ~DBAccess();   // closes the database
    // True when this open ran the full integrity check (false: the file
    // matched its clean-close stamp).
    bool integrityScanned() const { return integrityScanned_; }
    DBAccess(const DBAccess&) = delete;
    DBAccess& operator=(const DBAccess&) = delete;

    // Full path of the database file in the current data home.
    static QString databasePath();

    // Reads "SELECT version FROM dbinfo LIMIT 0,1" into dbVersion (0 without a row)
    // and returns it.
    int checkDBNeedUpdate();

    // ---- Data folder and first start (DBAccessFiles.cpp) -----------------

    // When Library/QuiloFolder is missing: creates it and moves notebase.db and
    // the image, voice, map, backup, draw folders of an older layout there from
    // Documents. Failed moves are ignored; always true.
    bool createFolderIfNeeded();
    // Creates missing attachment folders. When no database file is there: the
    // first start (filters to their defaults, the template database, the five
    // sample pictures, both services signed out). False only when the template
    // database could not be made.
    [[nodiscard]] bool createEditableCopyOfDatabaseIfNeeded();
    // Signs the shared Drive session and the note-service session out
    // (each only when it reports a stored sign-in).
    static void signOutGoogleDrive();
    static void signOutNoteService();

    // ---- Version and upgrade (DBAccess_Upgrade.cpp) ----------------------

    int dbVersion() const { return dbVersion_.load(); }
    static constexpr int getLatestDBVersion() { return 17; }
    bool needsUpgrade() const { return dbVersion() < getLatestDBVersion(); }

    // The whole upgrade, run once at start: every step whose starting version
    // matches, inside one transaction. A statement that fails only because its
    // column or table is already there is skipped; any other failure rolls the
    // whole upgrade back (file, dbVersion and the settings variables as before)
    // and returns false with a text for the user. Settings writes to the user
    // defaults and the sign-outs of step 17 happen only after the commit.
    [[nodiscard]] bool runUpgrade(QString* errorText = nullptr);

    // Single steps (each runs only when dbVersion is its starting version:
    // 8 for step 10, else the step's number minus 1). False after a hard
    // failure; meant to run between beginTransaction and endTransaction.
    bool UpgradeDBtoVer10();
    bool UpgradeDBtoVer11();
    bool UpgradeDBtoVer12();
    bool UpgradeDBtoVer13();
    bool UpgradeDBtoVer14();
    bool UpgradeDBtoVer15();
    bool UpgradeDBtoVer16();
    bool UpgradeDBtoVer17();

    // Test hooks. The filter may replace the SQL text of each upgrade statement
    // (fault injection); the observer is called after each step that ran.
    void setUpgradeStatementFilter(std::function<QString(const QString&)> filter);
    void setUpgradeStepObserver(std::function<void(int step)> observer);

    // ---- Transactions and compaction (DBAccess.cpp) ----------------------

    // Transactions nest: only the outermost begin starts an exclusive
    // transaction and only the matching end commits it. The thread that
    // begins holds the store lock until its outermost end (or a rollback), so
    // other threads' calls wait for the commit and never land inside it; begin
    // and end must run on the same thread (StoreChange keeps them paired).
    // begin is false when no transaction could be started;
    // end is false when there was none open or the commit failed (then the
    // transaction has been rolled back). The outermost end then removes the
    // files and alarms of notes deleted inside it (removeFilesOfDeletedNotes).
    //
    // SQLite may roll the whole transaction back itself when a statement
    // fails (a full disk, an I/O error, no memory). The store notices it
    // (transactionLost): from then until the outermost end or rollback no
    // write on the connection is let run in autocommit (each is refused), a
    // nested begin fails, and the outermost end reports failure.
    [[nodiscard]] bool beginTransaction();
    [[nodiscard]] bool endTransaction();
    // Rolls the open transaction back at any depth; the depth returns to 0.
    void rollbackTransaction();
    int transactionDepth() const;
    // True while a transaction is open that SQLite has already rolled back.
    bool transactionLost() const;
    // Compacts the file now (VACUUM: seconds on a large file; never on the UI
    // thread). In write-ahead-log mode the log is folded back and emptied
    // too, so the file itself shrinks.
    [[nodiscard]] bool vacuumDB();
    // Puts the file in write-ahead-log mode with synchronous=NORMAL: a commit
    // is one append to notebase.db-wal, a committed change survives a killed
    // process, and a power cut may lose only the newest commits, never damage
    // the file. The mode stays with the file; the log is folded back and
    // removed when the last connection closes. Called once the file is at
    // the latest version (an upgrade or a refused file leaves it untouched).
    // False (the rollback journal stays, with full sync) when the mode could
    // not be set, e.g. inside a transaction.
    [[nodiscard]] bool useWriteAheadLog();
    bool writeAheadLogOn() const { return walOn_.load(); }
    // A commit that finds the log at 4,000 pages copies it into the file
    // there and then, under the store lock: tens of milliseconds that every
    // other thread waits for; and the first commit after the log was copied
    // whole starts it over, waiting for the disk once. A long write done in
    // pieces calls this between them instead (DBAccess_LogFold.cpp): once
    // this connection has written `afterPages` pages since the last fold, a
    // connection of its own copies the log into the file and makes that first
    // write, taking no store lock. Call it without holding the lock. False
    // when a fold was due and could not be done (logged; the commits still
    // do it themselves).
    [[nodiscard]] bool foldLog(int afterPages);
    // What deletions call instead: the file is compacted once, when the store
    // closes at the end of the run (the destructor), so nobody waits for it.
    void requestCompaction() { compactionRequested_.store(true); }
    bool compactionRequested() const { return compactionRequested_.load(); }

    // ---- Store state ------------------------------------------------------

    int syncSite() const { return syncSite_.load(); }
    void setSyncSite(int site) { syncSite_.store(site); }
    int calendarGrant() const { return calendarGrant_.load(); }
    int reminderGrant() const { return reminderGrant_.load(); }

    // ---- Sync accounts and sync state (DBAccess_SyncUser.cpp) ------------

    // Every account of both services in table order; empty when there is none.
    QList<Data_SyncUser> getUsers();
    // The account of that name and service, or nothing. The name is bound, so
    // any text (quotes included) is looked up as it is.
    std::optional<Data_SyncUser> getUserWithUsername(const QString& username, int syncsite);
    // Gives the account useridx = largest useridx + 1 (1 in an empty table) and
    // inserts it; falls back to updateSyncUser when the insert fails.
    [[nodiscard]] bool insertSyncUser(Data_SyncUser& user);
    [[nodiscard]] bool updateSyncUser(const Data_SyncUser& user);
    int getGoogleSyncFolderCountWithUseridx(int useridx);
    int getGoogleSyncNoteCountWithUseridx(int useridx);
    // Give the Drive rows of account oldUseridx the number newUseridx.
    [[nodiscard]] bool setGoogleSyncFolderUseridx1(int newUseridx, int oldUseridx);
    [[nodiscard]] bool setGoogleSyncNoteUseridx1(int newUseridx, int oldUseridx);

    // ---- Folders: cache and virtual folders (DBAccess_FolderCache.cpp) ----
    //
    // The cache hands out its own objects (shared), so a caller that changes a
    // cached folder and saves it sees the change without a reload. Virtual
    // folders (0 all notes, -1 no folder, -2 Today, -3 calendar view) have no
    // row; they are built afresh from the settings variables on every request.
    // A mirror folder (type -3/-4) with filter 0 is hidden: it is left out of
    // the cache. Only reloadFolderList and deleteFolder change the cache; the
    // writing operations below leave it alone. Cached folders are read on the
    // main thread; the only fields a worker sets on them afterwards are the
    // counts (itemcount, overdueCount), which are atomic.
    using FolderRef = std::shared_ptr<Data_Folder>;

    // Rebuilds folderArray (position 0: a fresh all-notes folder; then one
    // folder per row by ascending orderidx), keyArray and folderDict. Also
    // marks the tag dictionaries stale (their next reader rebuilds them, as
    // resetTagDic does) and asks the device for the
    // item count of each reminder-list mirror (itemcount -1 until it answers).
    void reloadFolderList();
    // Reads ahead what the next reloadFolderList and setOverdueCountOfFolderArray
    // give: that reload then keeps the list read here, with its overdue counts,
    // when the database did not change meanwhile (that count pass then only
    // asks for the Today count), and asks the device for the reminder-list
    // counts again. For a start that waits for the device calendars with an
    // idle main thread.
    void preloadFolderList();
    // Starts counting every folder's overdue items, and beside it the stored
    // part of the Today count, on threads of their own, for the next
    // setOverdueCountOfFolderArray and getNoteCountWithStatus(1): each takes
    // its count when the database did not change meanwhile and the day and
    // settings it read are the same, instead of reading it itself (else it
    // reads as ever). Call on the main thread, which may build its screens
    // meanwhile.
    void startOverduePrecount();
    // Waits until the count started above is done (at once when none runs).
    void waitForOverduePrecount();
    // The read connections that count reads on (the note list's, and a
    // second one beside it), opened ahead so the count pays for neither, with
    // the folder rows read on the second at once (they depend on no setting;
    // reloadFolderList takes them as it takes the count's). Taken by the
    // thread that opened the store, before it hands the store over; open() on
    // that thread after the hand-over, while the store may be in use already
    // (it holds the store: the close waits for it). The count waits for the
    // second connection off the main thread; dropped unopened, the count
    // opens its own. A connection never used closes with the store.
    class ReadConnectionsAhead {
    public:
        struct Side {   // what the count takes
            sqlite3* db = nullptr;
            bool rowsRead = false;
        };
        ~ReadConnectionsAhead();
        ReadConnectionsAhead(const ReadConnectionsAhead&) = delete;
        ReadConnectionsAhead& operator=(const ReadConnectionsAhead&) = delete;
        void open();   // once; again: nothing

    private:
        friend class DBAccess;
        ReadConnectionsAhead(DBAccess* store, WorkerHolds::Hold hold) : store_(store), hold_(std::move(hold)) {}
        DBAccess* store_;
        WorkerHolds::Hold hold_;
        bool pending_ = true;
        std::promise<Side> side_;
    };
    // Once per store (null again); on the owner's thread.
    std::unique_ptr<ReadConnectionsAhead> readConnectionsAhead();
    // For a thread of its own that uses this store: the destructor waits until
    // the hold is released. Take it on the owner's thread before the thread
    // starts; it also publishes the settings the thread may read, as of now.
    WorkerHolds::Hold holdForWorker();
    // Whether such counts wait for the next count pass / Today count, and
    // whether the folder rows that count's thread read first wait for the
    // next reloadFolderList (which takes them while the database did not
    // change meanwhile, instead of reading them itself).
    bool hasOverduePrecount();
    bool hasTodayPrecount();
    bool hasFolderRowsAhead();
    // Whether the recent entries read with those folder rows wait for the
    // next getRecentNoteList (which takes them while the database did not
    // change meanwhile, instead of reading them itself).
    bool hasRecentAhead();
    // folderArray (its objects are the cache's); builds the cache when absent.
    QList<FolderRef> getFolderList();
    // The idx of each folderArray entry at the last reload (builds when absent).
    QList<int> getFolderKeyArray();
    // Folder at a position of folderArray; null past the end. A negative
    // argument gives getRootFolder of that value.
    FolderRef getFolderSeq(int position);
    // Takes one position out of folderArray (nothing else; out of range: no
    // change). keyArray and folderDict keep the entry until the next reload.
    void deleteFolder(int position);
    // By idx: negative gives getRootFolder; 0 the cached all-notes folder; any
    // other idx the cached folder or null (not cached, hidden mirror folders).
    FolderRef getFolderFromDic(int idx);
    // A new virtual folder for 0, -1, -2, -3; a default Data_Folder otherwise.
    // Replaces a font-size setting below 1 by 16 in the settings variable.
    FolderRef getRootFolder(int idx);

    // ---- Folders: rows and counts (DBAccess_Folders.cpp) ------------------

    // A new object from the row (hidden mirror folders too); null when there is
    // no row. idx below 1 gives getRootFolder(idx).
    FolderRef getFolderWithIdx(int idx);
    // First row whose title is exactly this text (bound as given), or null.
    // Font size as stored (0 stays 0).
    FolderRef getFolderWithTitle(const QString& title);
    // Every row with exactly this title, in table order; empty when none.
    QList<FolderRef> getFoldersWithTitle(const QString& title);
    // Notes of a folder, every kind: 0 all notes, -1 no folder, else folderidx.
    int getNoteCountByFolderIdx(int idx);
    // Adds to each cached folder's overdueCount its unfinished to-dos due
    // before the badge mode's limit and its anniversaries due today (counts
    // are only added to: call it right after reloadFolderList). Then asks for
    // the Today count (requestNoteCountWithStatus 1).
    void setOverdueCountOfFolderArray();
    int getOverdueCountWithFoldeIdx(int idx);

    // Inserts a folder row; the title is cleaned (cleanupStringForTitle). For
    // type >= 0, one sync folder row per account, marked created (0x1).
    // Returns the new idx, or -1 (then no sync rows are written).
    [[nodiscard]] int insertFolderWithTitle(const QString& title, const QString& defaultcalendar,
                              const QString& defaultreminderlist, int icon, int theme, bool lock,
                              int fontIdx, int fontSize, int bgIdx, int listViewMode, int listOrder,
                              int listOrder2, bool sync, int type, int themetype, int filter);
    // A folder that arrived from a server, with the fixed defaults; no sync
    // rows. The object carries idx, cleaned title, orderidx and regdate. Null
    // when the insert fails.
    [[nodiscard]] FolderRef insertFolderForSync(const QString& title);
    // The folder settings dialog's rewrite; orderidx, calendarmode and
    // showcalendar stay. The title is cleaned as on insert. For type >= 0 the
    // account rows get their change marks. False for idx 0 or a failed update.
    [[nodiscard]] bool updateFolderWithIdx(int idx, const QString& title, const QString& defaultcalendar,
                             const QString& defaultreminderlist, int icon, int theme, bool lock,
                             int fontIdx, int fontSize, int bgIdx, int listViewMode, int listOrder,
                             int listOrder2, bool sync, int type, int themetype,
                             const QString& desc, int filter);
    // Saves a folder object: 0 and -1 into the all-notes settings variables,
    // -2 into the Today variables (calendar identifiers only when non-empty;
    // font, theme and background never), -3 and real folders as a row with
    // change marks for type >= 0. The title is cleaned as on insert and the
    // object takes the cleaned title. The row keeps its orderidx (the object
    // may predate a move; moveFolderInList and moveFolderToEnd place folders).
    // Returns true for the settings branches, else the update's success.
    [[nodiscard]] bool updateFolderWithFolderData(Data_Folder& folder);
    // The row update of a sync run: no settings, no sync marks. False for idx 0.
    [[nodiscard]] bool updateFolderWithFolderDataForSync(Data_Folder& folder);

    // ---- Folders: order (DBAccess_FolderOrder.cpp) ------------------------

    // MAX(orderidx) + 1 over every row (hidden mirror folders count); 1 for an
    // empty table.
    int getMaxFolderOrderIdx();
    // The folder list editor's move, in one transaction. Moving up leaves a gap
    // behind the old place (1..5, moving 4 to 2, gives 1, 2, 3, 4, 6).
    // False when nothing moved (equal values) or a statement failed (then
    // nothing changed).
    [[nodiscard]] bool changeOrderFolderFromOrderIdx(int fromOrderIdx, int toOrderIdx);
    // Places the folder after every other (getMaxFolderOrderIdx). False when
    // the statement failed.
    [[nodiscard]] bool moveFolderToEnd(int idx);
    // The folder list editor's move of the listed folder movedIdx to the place
    // of the listed folder targetIdx, in one transaction (FolderListOrder):
    // only the folders whose place changes are written; hidden mirror folders
    // keep their numbers. False when either is not listed or a statement
    // failed (then nothing changed); true with nothing written for the same
    // folder twice.
    [[nodiscard]] bool moveFolderInList(int movedIdx, int targetIdx);
    // Gives each visible folder that shares its orderidx with another visible
    // folder (earlier in table order first) a fresh index at the end, in one
    // transaction. Unchanged: no two visible folders shared a place (nothing
    // written). Repaired: the places are distinct now. Failed: a statement
    // failed and nothing changed (the places may still be shared).
    enum class OrderRepair { Unchanged, Repaired, Failed };
    [[nodiscard]] OrderRepair checkDuplicateOrderIdx();

    // ---- Folders: deletion (DBAccess_FolderDelete.cpp) --------------------
    //
    // All three leave the cache alone (callers reload or use deleteFolder).

    // The user's deletion. A mirror folder (type -3/-4) is only hidden (filter
    // 0, saved). Otherwise one transaction: the folder row (later folders close
    // the gap), its hide list, its sync folder rows (uploaded ones marked
    // deleted, others removed) and its notes: deleted with their tags, recent
    // entries and sync rows when alsoDelNote, else moved to no folder with their
    // sync rows following them (a sync row naming the folder for a note that
    // lives elsewhere is left alone). Attachment files and alarms of deleted
    // notes go after the commit. On failure everything is rolled back and
    // false returned. Posts "RELOAD_RECENTLIST_EVENT" once, after leaving the
    // lock. Null: nothing, false.
    [[nodiscard]] bool deleteFolderByData(Data_Folder* folder, bool alsoDelNote);
    // A sync run's deletion: the row, its hide list and (alsoDelNote) its notes;
    // no order shift, no sync rows; kept notes keep their folderidx. Atomic as
    // above (a savepoint inside the engine's transaction).
    [[nodiscard]] bool deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote);
    // Removes the row of a mirror folder whose device calendar is gone (types
    // -3/-4 only; anything else is left alone and gives false).
    [[nodiscard]] bool deleteCalendarFolder(const Data_Folder* folder);

    // ---- Device calendar and reminder mirror (DBAccess_Calendar.cpp) -----
    //
    // The device's event store and reminder store (two CalendarStore::EventStore
    // objects on the same calendar data), the access decisions
    // (calendarGrant/reminderGrant: 0 undecided or pending, 1 granted, -1
    // denied), one mirror folder row per device calendar (type -3) and per
    // reminder list (type -4), the per-folder hide list (table calhidelist),
    // the calendar or list that new items of a folder go to, and lookups.
    // Everything that reads or writes the database takes the store lock; the
    // stores, colours and lookups take none.

    // The access flow, once per start: events are asked first, then reminders,
    // each decision arriving on the device store's worker thread. A granted
    // decision brings that kind's mirror folders in step; a denied one leaves
    // them as they are. "NOTI_INITEVENTANDREMINDER" (no object) is posted once,
    // after both decisions, from the reminder store's worker thread.
    void requestInitEventAndReminder();
    void initEvent();      // steps of the flow; nothing else calls them
    void initReminder();
    // The stores; null until the flow made them.
    std::shared_ptr<CalendarStore::EventStore> getEventStore() const;
    std::shared_ptr<CalendarStore::EventStore> getReminderStore() const;
    // Re-read the device data when that kind is granted (after a return from
    // the background); otherwise nothing.
    void refreshEventSource();
    void refreshReminderSource();

    // Bring the calendar mirrors (-3) or the reminder-list mirrors (-4) in step
    // with the device: add a hidden mirror per new calendar, retitle (cleaned
    // title) those whose calendar was renamed, delete those whose calendar is
    // gone; the folder cache is rebuilt when anything changed. Nothing without
    // access to that kind. Each mirror is its own write: false when one could
    // not be added, retitled or removed (that one stays as it was, the others
    // are kept; the next pass tries it again).
    [[nodiscard]] bool addCalendarFolder();
    [[nodiscard]] bool addReminderFolder();
    // One new folder per row of that type (-3 or -4), hidden ones included, in
    // table order, with idx, title, type, both identifiers, itemcount, filter
    // (the show flag) and calColor.
    QList<FolderRef> loadFolderListForCalManagement(int type);
    // Colour of the calendar or reminder list with that identifier (alpha 1);
    // gray without event access or when there is no such calendar.
    QColor getCalColor(const QString& calId) const;

    // Hide list: the calendars and lists a folder's views leave out. Folder
    // numbers are a folder's idx or 0 (all notes) / -2 (Today).
    QStringList getCalHide(int folderIdx);
    // Adds a row (the same pair twice gives two rows). False, storing nothing,
    // for an empty identifier or a failed insert.
    [[nodiscard]] bool addCalHide(int folderIdx, const QString& calId);
    // Removes every row of the pair; false when the delete failed.
    [[nodiscard]] bool deleteCalHide(int folderIdx, const QString& calId);
    // Forgets the folder's whole hide list (folder deletion, settings rewrite);
    // false when the delete failed.
    [[nodiscard]] bool deleteCalAllHide(int folderIdx);
    bool isExistHideCalendar(const QString& calId, int folderIdx);

    // The calendar a new event of the folder goes to, or nullopt (no access,
    // null folder, a reminder-list mirror, nothing writable). May save the
    // folder: a default calendar hidden in it is shown again; the folder's
    // defaultCalendar follows the choice when its filter has the events bit
    // 0x10000, otherwise that bit is added instead.
    std::optional<CalendarStore::CalendarInfo> getDefaultCalendar(const FolderRef& folder);
    // The same for a new reminder (reminders bit 0x1000000, defaultReminderList).
    std::optional<CalendarStore::CalendarInfo> getDefaultReminderList(const FolderRef& folder);

    // The device event, or for a repeating event its occurrence overlapping
    // [start, end] (an end equal to the start is taken one second later), or
    // nullopt. Without a start the event's first occurrence.
    std::optional<CalendarStore::EventItem> getEvent(const QString& eventId, NoteDate start, NoteDate end) const;
    std::optional<CalendarStore::ReminderItem> getReminder(const QString& reminderId) const;

    // ---- Device events and reminders as list items (DBAccess_CalendarItems.cpp)
    //
    // Events and reminders as in-memory Data_Note items, never stored:
    //   event (kind 2): idx -2, folderidx -2, duedate..createdate the window of
    //     the occurrence, duedate2 the event's start, extraint1 all-day,
    //     extratext3 the event identifier, settitle 1 for a birthday calendar.
    //   reminder (kind 7): idx -1, folderidx the asking folder, extratext3 the
    //     reminder identifier, repeatmode the reminder repeat code (0 none,
    //     1 daily, 2 weekly, 3 every two weeks, 4 monthly, 5 yearly), priority
    //     on the notes' scale (5 high, 3 medium, 1 low).
    // Callers find the device object again with getEvent(extratext3, duedate,
    // createdate) or getReminder(extratext3).

    // Event items of a folder, synchronously, under the store lock; nullopt
    // without event access. Without an end date the window is today .. +180
    // days, or -360 .. +360 days for the calendar view (-3) and calendar
    // mirrors. severalDaysMode 1 (and no end date) adds, before an event running
    // over midnight tonight, an item for its part from tomorrow 00:00.
    // search: case-insensitive title filter (empty: none).
    std::optional<QList<Data_Note>> getEventByFolder(const FolderRef& folder, NoteDate begin, NoteDate end,
                                                     int severalDaysMode, const QString& search);
    // The event item of a device event (window: start/end when given, else the
    // event's own); nullopt for a null event.
    std::optional<Data_Note> createNewNoteByEvent(const CalendarStore::EventItem* event, NoteDate start,
                                                  NoteDate end) const;

    // Starts an asynchronous reminder fetch for a folder and returns at once.
    // The items (null/empty when none) go on the reminder store's worker thread
    // to eventHandler 0 completeRequestNoteList(items, true), 1
    // completeRequestCalItems(items, calendarViewIdx), 2
    // completeRequestBadgeNoteList(items). Nothing happens without reminder
    // access or for a folder that does not show reminders. onlyCompleted != 0:
    // completed in [begin, end]; else with an end date incomplete ones due in
    // the window; else all. severalDaysMode is accepted and has no effect.
    // A note-list fetch (handler 0) replaces and cancels the previous one; a
    // fetch that was cancelled or replaced never delivers.
    void requestReminderByFolder(const FolderRef& folder, NoteDate begin, NoteDate end, int severalDaysMode,
                                 const QString& search, bool onlyHasDuedate, int onlyCompleted,
                                 int eventHandler, int calendarViewIdx);
    // Cancels the note list's pending reminder fetch, if any (clearNoteList).
    void cancelNoteListReminderFetch();
    // Refreshes one count with the incomplete reminders due in [begin, end]
    // (completed in it with onlyCompleted; lists not hidden from Today) and
    // announces it: kind 1 today_TodayCount
    // and "NOTI_CHANGE_TODAYCOUNT" 1, kind 2 today_TomorrowCount and
    // "NOTI_CHANGE_TODAYCOUNT" 2, kind 4 adds to badgeOverdueCount and posts
    // "NOTI_LOADBADGEOVERDUENOTELIST" 4. Without reminder access (or reminders
    // off in the Today filter) the note counts are announced at once.
    void requestReminderCount(int kind, NoteDate begin, NoteDate end, bool onlyCompleted);
    // Counts reminders for the folder panel: a reminder-list mirror gets its
    // itemcount ("NOTI_FOLDERCOUNTCHANGE" with its idx), the all-notes folder
    // sets allNoteCount to notes + reminders ("NOTI_FOLDERCOUNTCHANGEALLNOTE").
    // True when a count was delivered or is under way.
    bool requestReminderNoteCount(const FolderRef& folder);

    // ---- Sync bookkeeping rows (DBAccess_SyncRows.cpp, DBAccess_SyncLookups.cpp)
    //
    // One row per local folder, note and (note service only) tag for each sync
    // account. syncsite 1 picks the _google tables, 2 the _ever tables; any
    // other code runs nothing: writes give false, lookups nothing, counts 0.
    // Server ids, tag names and every other text are bound, never pasted, so
    // any text (quotes, %, _) is looked up as it is. A server-id key that is
    // empty also finds rows whose id is NULL (never uploaded). Lookups return
    // rows in table order; single-row lookups the first, with their key fields
    // as the caller passed them. For an account with useridx 0 the lists
    // getFolderListSyncDB, getNoteListSyncDB and getNoteListSyncDBByFolderIdx
    // (and ...Idx2) return the rows of every account, each object carrying its
    // row's own useridx; every other lookup then finds only unowned rows.

    // Row writes. An insert stores the new row id in idx; when the insert
    // fails or gives no positive id it falls back to the update, which changes
    // nothing for idx -1 and gives false. Updates are true when a row changed.
    [[nodiscard]] bool insertSyncFolder(Data_SyncFolder& folder, int syncsite);
    [[nodiscard]] bool updateSyncFolder(const Data_SyncFolder& folder, int syncsite);
    [[nodiscard]] bool deleteSyncFolder(const Data_SyncFolder& folder, int syncsite);   // false for idx < 1
    [[nodiscard]] bool insertSyncNote(Data_SyncNote& note, int syncsite);
    [[nodiscard]] bool updateSyncNote(const Data_SyncNote& note, int syncsite);
    [[nodiscard]] bool deleteSyncNote(const Data_SyncNote& note, int syncsite);         // false for idx < 1
    // Tag rows: syncsite 2 only.
    [[nodiscard]] bool insertSyncTag(Data_SyncTag& tag, int syncsite);
    [[nodiscard]] bool updateSyncTag(const Data_SyncTag& tag, int syncsite);
    [[nodiscard]] bool deleteSyncTag(const Data_SyncTag& tag, int syncsite);

    // Account-wide writes. The two resets turn every folder / note row of the
    // account into a new row (server ids empty, bits exactly Created).
    [[nodiscard]] bool resetAllSyncFolderData(const Data_SyncUser& user);
    [[nodiscard]] bool resetAllSyncNoteData(const Data_SyncUser& user);
    // Gives the account's note rows of a local folder that folder's server id.
    // Only that account's rows change.
    [[nodiscard]] bool updateAllSyncNoteWithLocalFolderId(int localFolderIdx, const QString& serverFid,
                                            const Data_SyncUser& user);

    // Folder rows of an account.
    QList<Data_SyncFolder> getFolderListSyncDB(const Data_SyncUser& user);
    QList<Data_SyncFolder> getFolderListWillSyncDB(const Data_SyncUser& user);   // bits != 0
    QList<Data_SyncFolder> getFolderListByServerFolderIdx(const QString& servfolderid,
                                                          const Data_SyncUser& user);
    std::optional<Data_SyncFolder> getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                        const Data_SyncUser& user);
    // Rows marked deleted included.
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                        const Data_SyncUser& user);
    // Local idx and server id must both match; for local folder 0 the server
    // id is not compared.
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdx(int localFolderIdx,
                                                                       const QString& servfolderid,
                                                                       const Data_SyncUser& user);
    // The first row without the Deleted bit.
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx,
                                                                                     const Data_SyncUser& user);
    // The last row without the Deleted bit.
    std::optional<Data_SyncFolder> getNotDeletedFolderFromSyncDBByLocalFolderIdx(int localFolderIdx,
                                                                                 const Data_SyncUser& user);

    // Note rows of an account.
    QList<Data_SyncNote> getNoteListSyncDB(const Data_SyncUser& user);
    QList<Data_SyncNote> getNoteListWillSyncDB(const Data_SyncUser& user);        // bits != 0
    QList<Data_SyncNote> getNoteListDivideCreatedSyncDB(const Data_SyncUser& user); // RollCopy bit
    std::optional<Data_SyncNote> getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid,
                                                                  const Data_SyncUser& user);
    // Rows marked deleted included.
    std::optional<Data_SyncNote> getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx, const Data_SyncUser& user);
    std::optional<Data_SyncNote> getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(int localNoteIdx,
                                                                               const Data_SyncUser& user);
    QList<Data_SyncNote> getNoteListSyncDBByServerFolderIdx(const QString& servfolderid,
                                                            const Data_SyncUser& user);
    // Rows whose localparentfid is the folder (0: the notes without a folder).
    QList<Data_SyncNote> getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user);
    // As above, but folder 0 or -1 gives every note row of the account.
    QList<Data_SyncNote> getNoteListSyncDBByFolderIdx2(int localFolderIdx, const Data_SyncUser& user);

    // Tag rows (synctag_ever) of a useridx.
    QList<Data_SyncTag> getTagListFromSyncDB(int useridx);
    // Rows with any bit set or without a server id (NULL included).
    QList<Data_SyncTag> getTagListFromWillSyncDB(int useridx);
    // By server tag id; rows without a server id left out (later rows win).
    QHash<QString, Data_SyncTag> getTagListDicFromSyncDB(int useridx);
    std::optional<Data_SyncTag> getTagFromSyncDBByServerTagGuid(const QString& servtagid, int useridx);
    // The name is compared ignoring the case of ASCII letters; the result
    // carries the name as passed.
    std::optional<Data_SyncTag> getTagFromSyncDBByServerTagName(const QString& name, int useridx);
    std::optional<Data_SyncTag> getTagFromSyncDB(int localTagIdx, int useridx);

    // Pending-change counts for the sync progress display (0 on failure).
    int getFolderSyncCount(const Data_SyncUser& user);
    // Each of the account's note rows paired with the same account's folder
    // rows of its local folder; a note without such a folder row is not counted.
    int getNoteSyncCount(const Data_SyncUser& user);
    int getTagSyncCount(const Data_SyncUser& user);   // 0 for Drive

    // Server-side tag rename: the local tag of the account's row for servtagid
    // takes the new name, and folder uses of the old name (compared ignoring
    // ASCII case, % and _ taken literally) too. The sync row is not changed.
    // False when there is no such row or a statement failed.
    [[nodiscard]] bool renameTagFromServer(const QString& servtagid, const QString& newName,
                             const QString& oldName, int useridx);
    // The tag-info text ("%05d|name" pairs joined by "|") for server tag ids in
    // the order given: ids without a row, or whose row has no local tag, are
    // skipped; empty when none is left.
    QString tagInfoTextForServerTags(const QStringList& servtagids, int useridx);

    // The folders of the settings note: every notefolder row of type >= 0 by
    // ascending orderidx (no root or mirror folders); empty when none.
    QList<Data_Folder> getFolderListForSync();

    // Indexes that make the lookups by server note id fast on large stores;
    // idempotent, changes no result. Call once after the upgrade.
    [[nodiscard]] bool ensureSyncRowIndexes();

    // ---- Marking local changes for a sync (DBAccess_SyncMarks.cpp) ---------
    //
    // Bring one account's rows into line with the local folders, notes and
    // tags, each pass as one transaction (nested inside the caller's, if any).
    // False, with nothing written, for an account whose useridx is below 1 or
    // whose syncsite is neither 1 nor 2, or when the transaction failed (then
    // it was rolled back).

    // Seeds or refreshes the account: a row for every folder of type >= 0 (the
    // all-notes folder 0 included, with its type from the settings), new rows
    // marked Created, existing folder rows given CompareFolder; when folder 0
    // takes part, the note rows (syncEvernoteNote with 0); for the note
    // service, a row for every tag (new rows without bits, existing rows with
    // a server id given Changed).
    [[nodiscard]] bool syncEvernoteAllData(const Data_SyncUser& user);
    // Seeds or refreshes the note rows of a folder's notes (0: every note): new
    // rows marked Created; existing rows take the note's folder and regdate,
    // bits unchanged.
    [[nodiscard]] bool syncEvernoteNote(int folderIdx, const Data_SyncUser& user);
    // resetAllSyncFolderData then resetAllSyncNoteData; tag rows stay.
    [[nodiscard]] bool syncAllResetData(const Data_SyncUser& user);

    // ---- Notes (DBAccess_Notes.cpp) -----------------------------------------
    //
    // fromsync: the change comes from a sync run and is not marked for upload
    // again. Local edits pass false. Every write keeps the folders' itemcount.

    // Inserts a note row (a negative folderidx is stored as 0) with the summary
    // of summarySource; creates the note's tags and, for every sync account, a
    // sync row marked created (localparentfid the stored folder). The argument
    // takes the new idx and the tags' stored form. Returns the row read back,
    // or nothing when the insert failed (then nothing else happened).
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                    const QString& summarySource);
    // The same without sync rows (sync engines, the repeat roll-forward).
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteDataForSync(Data_Note& note, const QString& text,
                                                           const QString& summarySource);
    // Rewrites the row with text and summary. A missing createdate becomes the
    // note's regdate (in the object too). A folder change moves one count from
    // the old folder to the new. Tags are recounted and note.tags takes their
    // stored form. Unless fromsync, each account's live sync row is marked
    // changed (and moved, 0x12, on a folder change). One change: false, with
    // row, counts, tags and marks as they were, when the row write failed.
    [[nodiscard]] bool updateNoteWithNoteDataAndText(Data_Note& note, const QString& text, const QString& summarySource,
                                       bool fromsync);
    // As above but leaves text, summary and the attachment columns.
    [[nodiscard]] bool updateNoteWithNoteData(Data_Note& note, bool fromsync);
    // The list summary: the first 90 UTF-16 code units (89 when the 90th would
    // split a surrogate pair), then every U+FFFC removed. Null/empty unchanged.
    static QString getSummary(const QString& text);
    // A new object from the row (not its text), or nothing.
    std::optional<Data_Note> getNoteWithIdx(int idx);
    // True when a note row idx is there (no columns read).
    bool noteExists(int idx);
    // As noteExists, but answers nothing at once, without waiting, while
    // another thread holds the store (for a thread that must never block on it).
    std::optional<bool> noteExistsIfFree(int idx);
    // idx of the first row whose title and text equal both exactly; -1 if none.
    int findNoteWithTitle(const QString& title, const QString& text);
    // The indexes that keep every note write from scanning whole tables (the
    // folder recount, the note's sync rows) and findNoteWithTitle from
    // scanning the notes (a restore asks it once per archived note). Change
    // no result; run at open
    // after the upgrade. True when they are in place.
    [[nodiscard]] bool ensureNoteIndexes();

    // ---- Note attachment columns (DBAccess_NoteAttach.cpp) ----------------
    //
    // Formats and readers: store/NoteAttachColumns.h. Files live in the image,
    // draw and map folders of the data folder, each beside its "thumb_" twin.

    // attachinfo as stored (empty stays empty); null for no row, NULL, failure.
    QString getNoteAttachInfo(int idx);
    // image / draw / map; null for no row, NULL or empty, failure.
    QString getNoteAttachImage(int idx);
    QString getNoteAttachDraw(int idx);
    QString getNoteAttachMap(int idx);
    // The text and the four columns above in one read, each exactly as its
    // own reader gives it (text as getNoteTextByIdx); for a document built
    // from them.
    struct NoteBodyColumns {
        QString text;
        QString attachinfo;
        QString image;
        QString draw;
        QString map;
    };
    NoteBodyColumns getNoteBodyColumns(int idx);
    // Moves whenever the note's row (any of its columns) is inserted,
    // updated or deleted through this store; taken under lock() with a read
    // of the note, an equal stamp later means the row is still as read.
    // Never waits for lock().
    NoteWriteStamps::Stamp noteWriteStamp(int idx) const { return noteWrites_.of(idx); }
    // Moves before every write of a note sync row that carries the split
    // to-do bit (64): a caller that found no split rows may rely on that
    // while this stays the same. Never waits for lock().
    quint64 splitRowWrites() const { return splitRowWrites_.load(); }
    // Writers. attachinfo: only a non-empty text is written. Image/draw: the
    // names joined by "|" (an empty list writes the empty text). Map: the text
    // as given, null writes NULL. Unless fromsync, each account's live sync
    // row is marked changed, whatever was written. False when the write failed
    // (or, for attachinfo, was skipped).
    [[nodiscard]] bool updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync);
    // Empties the note's image column (and with deleteMapDraw its map and
    // draw columns), marking the sync rows changed, and hands the files each
    // column named, with their thumbnails, to removeFilesAfterCommit. False
    // when a column could not be written. Index 0: nothing (true). Names that
    // are not plain file names are never removed.
    [[nodiscard]] bool deleteEmbeddedImageInNote(int idx, bool deleteMapDraw);
    // The one way files that notes name leave the disk (deletes, updates from
    // either sync service, restores, transfers). Each path goes once the store
    // change under way has ended, committed or rolled back (at once outside
    // one), and only when no note names its file then: a change that rolled
    // back still names the old pictures, so they stay. A "thumb_" file counts
    // as named with the file it belongs to. Missing files are passed over.
    void removeFilesAfterCommit(const QStringList& paths);
    // Full paths of the files (and thumbnails) that the note's columns name:
    // photos always, maps and drawings with withMapDraw. Plain names only.
    QStringList attachmentFilesOfNote(int idx, bool withMapDraw);

    // ---- Note deletion (DBAccess_NoteDelete.cpp) ----------------------------
    //
    // A stored note is deleted row first: inside one transaction (a savepoint
    // when the caller has one open) the row, the folder count, the tag uses,
    // the recent entry and the sync rows go together or not at all. Its files
    // and its alarm are removed only once that is committed: at once when this
    // call committed it, otherwise when the caller's outermost transaction
    // ends (endTransaction runs removeFilesOfDeletedNotes, which touches only
    // notes whose row is really gone, so a rolled-back delete keeps them).

    // Null: false. Kinds 2 and 7 (device event and reminder items) are removed
    // through the device item remover and their recent entry goes. Other kinds:
    // the stored note; true when its delete committed (also when there was no
    // row). Sync rows of both services: uploaded ones become exactly 4
    // (deleted) with localupdate now, others are removed.
    [[nodiscard]] bool deleteNoteByData(const Data_Note* note);
    // A sync run's deletion: no sync rows touched, the recent entry removed
    // without a notice; false for kinds 2 and 7. Posts
    // "RELOAD_RECENTLIST_EVENT" (not for null) after leaving the lock.
    [[nodiscard]] bool deleteNoteByDataForSync(const Data_Note* note);
    // Deletes many stored notes as deleteNoteByData does, all in one
    // transaction: all of them or none. Files and alarms go after the commit.
    // Posts "RELOAD_RECENTLIST_EVENT" once. False (nothing deleted) on failure.
    [[nodiscard]] bool deleteNotesByIdx(const QList<int>& idxs);
    // Removes the files and alarms of deleted notes still waiting for their
    // transaction to end. Does nothing while a transaction is open.
    void removeFilesOfDeletedNotes();

    // Cancels the scheduled alarm of a note (default: the toolkit object's
    // clearAlarmForNote, or CancelNoteAlarm on the application's scheduler
    // before the toolkit object exists). Null restores the default.
    void setNoteAlarmCanceller(std::function<void(int noteIdx)> canceller);
    // Replaces the removal of device event (kind 2) and reminder (kind 7)
    // items (default: through the device stores, this occurrence only, when
    // the calendar or list allows changes); true when removed. Null restores
    // the default.
    void setDeviceItemRemover(std::function<bool(const Data_Note& item)> remover);

    // ---- Memo pad (DBAccess_Memo.cpp) -----------------------------------------
    //
    // The dashboard's text pad is memo row 0; rows are never inserted or deleted.

    // A new Data_Note with the row's idx, fontidx and fontsize (initial values
    // when there is no row).
    Data_Note getMemoWithIdx(int idx);
    // The row's text; null for no row or NULL.
    QString getMemoTextByIdx(int idx);
    [[nodiscard]] bool updateMemoWithIdx(int idx, const Data_Note& fonts, const QString& text);
    // Creates the row (empty text, the given fonts) when it is missing, so that
    // an update has a row to write; true when the row exists afterwards.
    [[nodiscard]] bool ensureMemoRow(int idx, const Data_Note& fonts);

    // ---- Tags (DBAccess_Tags.cpp, DBAccess_TagCounts.cpp) ------------------
    //
    // Tag texts: store/TagText.h. Tag names are matched exactly, ignoring the
    // case of ASCII letters (COLLATE NOCASE); when several rows match, the
    // lowest idx wins. The dictionaries compare names by TagText::nameKey, the
    // same key.

    // Recounts a note's tags against its previous folder (-1 for a new note)
    // and writes note.tagids; returns the stored form (null when nothing was
    // to do for a note without tags). The caller puts it into note.tags.
    // note.tags may be in either form: a bare number counts as the tag the
    // dictionary names (so a note read from the store and moved moves its
    // folder uses); only numbers without a name are kept uncounted.
    QString updateTagsByNoteIdx(const Data_Note& note, int preFolderIdx);
    // note.tagids; null when empty.
    QString getTagIdsByNoteIdx(int noteIdx);
    // Tag-info form of the note's tags ("%05d|name" pairs); null when empty.
    QString getTagStrByNoteIdx(int noteIdx);
    // The names of the note's tags; empty when it has none.
    QStringList getTagsFromNote(int noteIdx);
    // One more use of the name (a new row with count 1, or 0 with resetCount);
    // the tag's idx, -1 on failure.
    [[nodiscard]] int addTag(const QString& name, bool resetCount);
    [[nodiscard]] int addTagByServer(const QString& name) { return addTag(name, true); }
    // Without force: one use less (never below 0; the row stays). With force:
    // the tag goes from taglist, foldertaglist and every note's tagids, and its
    // note-service rows are marked deleted or removed, all in one change.
    // True when there was no such tag; false when a write failed (forced:
    // nothing changed then).
    [[nodiscard]] bool deleteTag(const QString& name, bool forceDelete, bool fromServer = false);
    // Per-folder uses of a tag name; false when the write failed.
    [[nodiscard]] bool addTagToFolder(const QString& name, int folderIdx);
    [[nodiscard]] bool deleteFolderTag(const QString& name, int folderIdx);
    // One use less of every tag of a deleted note (stored or tag-info form),
    // in its folder too when folderIdx is not 0. False at the first failed
    // write (run it inside the caller's change, which then rolls back).
    [[nodiscard]] bool deleteTagsByFolderIdx(int folderIdx, const QString& tagString);
    // The tag list's rename; marks the note-service rows changed. False when
    // the tag does not exist.
    [[nodiscard]] bool renameTagFromLocal(int tagIdx, const QString& newName);
    // A stored tag text without that number (stored form).
    static QString cutTagId(const QString& tags, int tagid);
    // Notes (idx and tags only) whose tagids hold exactly this number.
    QList<Data_Note> findNotesWithTagIdx(int tagIdx);
    std::optional<Data_Tag> getTagIdx(const QString& name);
    std::optional<Data_Tag> getTagFromIdx(int tagIdx);
    // Whether a tag other than tagIdx has this name, ASCII letters in any case.
    bool tagNameTakenByOther(const QString& name, int tagIdx);
    // -1 when no row has the name.
    int getTagIdFromName(const QString& name);
    // Every taglist row, by name ignoring case.
    QList<Data_Tag> getTagList();
    // The list's tag filter: (name, count) pairs; folder 0 and -2 from
    // taglist, others from that folder's rows; empty names left out.
    QList<std::pair<QString, int>> getTagList(int folderIdx);
    void resetTagDic();
    // Dictionary lookups: the name (null when unknown); the number (0 when unknown).
    QString getTagFromId(int tagIdx);
    int getIdFromTag(const QString& name);
    // Names joined by "," to tag-info form with number 00000 (names cleaned up).
    QString getTagInfoStrFromTagsStr(const QString& names) const;
    // Either tag form to names joined by "," (numbers without a name skipped).
    QString getTagsStrFromTagInfoStr(const QString& tags);
    // Gives a stored note the tags it has on the note service: the local tags
    // of the account's tag rows for those server ids (tagInfoTextForServerTags;
    // an empty list clears them), counted as a save in its own folder, in one
    // transaction (a savepoint inside the caller's). False when the note does
    // not exist or the change could not be committed (then nothing changed).
    [[nodiscard]] bool linkTagsFromServer(const QStringList& servtagids, int noteIdx, int useridx);

    // ---- Recent list (DBAccess_Recent.cpp) ------------------------------------
    //
    // Newest first; at most 21 entries of the counted kind (all entries, or
    // the edited ones in edited-only mode): above 20 the oldest goes before a
    // new one is added. Posts "RELOAD_RECENTLIST_EVENT" where noted.

    static constexpr int kRecentListLimit = 20;
    // Adds (or moves to the top) the entry of a note, event item (kind 2) or
    // reminder item (kind 7, identifier in extratext3). Nothing for a note of
    // a locked folder while a passcode is set (true). Posts the notice
    // otherwise. One change: false, with the list as it was, when a write
    // failed.
    [[nodiscard]] bool addRecentNote(const Data_Note& note, bool isEdited, bool onlyShowEditedList);
    [[nodiscard]] bool addRecentEvent(const QString& title, const QString& eventIdentifier, bool isEdited,
                        bool onlyShowEditedList);
    [[nodiscard]] bool addRecentReminder(const QString& title, const QString& calendarItemIdentifier, bool isEdited,
                           bool onlyShowEditedList);
    // Entries as notes (title, regdate, idx = noteidx, folderidx, notetype,
    // extratext3 = identifier); entries of locked folders left out.
    QList<Data_Note> getRecentNoteList(bool onlyEdited);
    // Posts the notice when the statement succeeded.
    [[nodiscard]] bool removeRecentNote(int noteIdx);
    [[nodiscard]] bool removeRecentNoteNoEvent(int noteIdx);
    // Nothing for an empty identifier.
    [[nodiscard]] bool removeRecentEventReminder(const QString& identifier);
    [[nodiscard]] bool deleteAllRecentNote();

    // ---- Alarms, the badge and the Today counts (DBAccess_AlarmQueries.cpp,
    //      DBAccess_BadgeQueries.cpp) --------------------------------------
    //
    // Kinds: to-dos (1) and anniversaries (3) only. A to-do due "some day" has
    // the due date kSomeDayDue; it never counts. The badge limit L by
    // OPT_BADGEMODE: 2 the start of today, 1 the start of the day after
    // tomorrow, any other the start of tomorrow; to-dos due before L count in
    // the badge (any status), anniversaries when due today. With a 4-character
    // passcode, notes of locked folders are left out of the Today counts.

    // Unchecked, dated to-dos and anniversaries with the alarm on that are due
    // from the start of today to 90 days later, earliest first, at most 50.
    // Items carry idx, title, duedate, notetype, nodate, checked, status and
    // every alarm and repeat field (extratext3 only when not empty).
    QList<Data_Note> getNoteListForAlarmFromNow();
    // Unchecked, dated to-dos whose alarm repeats every day and whose due date
    // is at or before the start of today, earliest first, at most 50.
    QList<Data_Note> getNoteListForOverdueAlarm();
    // idx -> idx of every unchecked to-do and anniversary with the alarm on,
    // whatever its date: the notes that may own a scheduled alarm.
    QHash<int, int> getAlarmNoteIdxList();

    // The badge now: sets badgeOverdueCount to the stored items counted (see
    // above), then asks for the reminders due before L (requestReminderCount
    // kind 4), which adds them and posts "NOTI_LOADBADGEOVERDUENOTELIST" (4).
    void requestOverdueCountIncludeToday();
    int getBadgeOverdueCount() const;
    // For the reminder count's completion: adds n to badgeOverdueCount.
    void addBadgeOverdueCount(int n);

    // The badge window: replaces arrayBadgeUpdate by stubs (idx, duedate) of
    // the unchecked, dated items due from L to L + 7 days, earliest first, at
    // most 50; then the Today folder's reminders due in that window are asked
    // for (requestReminderByFolder, handler 2) when reminders take part, else
    // the list is completed at once. Either way "NOTI_LOADBADGENOTELIST"
    // follows (completeRequestBadgeNoteList).
    void requestUpdateBadgeCount();
    // arrayBadgeUpdate (a copy); nullopt before a request and after a release.
    std::optional<QList<Data_Note>> getNoteListForBadgeUpdate();
    // For the badge list's completion: appends items to arrayBadgeUpdate
    // (creating it when absent), unsorted. Takes the store lock.
    void appendBadgeUpdateItems(const QList<Data_Note>& items);
    void releaseArrayBadgeUpdate();

    // Status 1 refreshes the Today count (items due up to the end of today,
    // overdue to-dos included), 2 the Tomorrow count, through
    // requestReminderCount (kind 1 or 2), which posts "NOTI_CHANGE_TODAYCOUNT"
    // with the status. Other values: nothing.
    void requestNoteCountWithStatus(int status);
    // The stored part of those counts, by the Today filter
    // (OPT_TODAYCALFILTER): 0 without its to-do and anniversary bits;
    // cancelled (-20) and on-hold (-15) to-dos never count. 0 for other values.
    int getNoteCountWithStatus(int status);
    // today_TodayCount for 1, today_TomorrowCount for 2, 0 for other values.
    int getTodayCount(int status) const;
    // For the reminder count's completion: stores the count of status 1 or 2.
    void setTodayCount(int status, int count);

private:
    std::atomic<int> badgeOverdueCount_{0};
    std::atomic<int> todayTodayCount_{0};
    std::atomic<int> todayTomorrowCount_{0};
    std::optional<QList<Data_Note>> arrayBadgeUpdate_;   // store lock

public:
    // ---- Note list query and sort (DBAccess_NoteList.cpp) -------------------
    //
    // Statements and clauses: store/NoteListQuery.h; orders: store/NoteSort.h.
    // One list is current at a time (noteArray). Each request clears the
    // previous one (cancelling its pending reminder fetch), reads the stored
    // notes of the folder in the statement's order, merges the device's events
    // at once and has its reminders fetched; the list is complete when
    // "NOTI_LOADNOTELIST" (no object) is posted: at the end of the request, or
    // on the reminder store's worker thread when the fetch completes. Merged
    // lists are sorted by the comparator of the folder's order type.
    //
    // While a passcode lock is in force, the views spanning several folders
    // (0 all notes, -2 Today, -3 calendar view) leave out notes of locked
    // folders. The search word matches title or body as a substring (ASCII
    // letters in any case); "%", "_" and quotes in it match themselves.

    // status: Today tab (0 all, 1 today and overdue, 2 tomorrow, 3 later,
    // 4 done/cancelled/on hold); filter: kind bits; selectedTag: a tag name
    // (empty: none); begin/end: a picked day's window, both or neither.
    void requestNoteListByFolderIdx(int folderIdx, int status, int filter, const QString& searchWord,
                                    const QString& selectedTag, NoteDate beginDate, NoteDate endDate);
    // The first `limit` stored items of that request, in its order (its own
    // statement with a LIMIT), for the first screenful of a long list. nullopt
    // when the first rows of the full list may be others: device items
    // (events, reminders) merge into it and re-sort it, or the folder is a
    // mirror. Reads as the full request does, without holding the store lock.
    std::optional<QList<Data_Note>> readNoteListHead(int folderIdx, int status, int filter,
                                                     const QString& searchWord, const QString& selectedTag,
                                                     NoteDate beginDate, NoteDate endDate, int limit);
    // Called on the requesting thread as a list read starts on the list's own
    // connection, outside the store lock (tests hold the read there).
    void setListReadObserver(std::function<void()> observer) { listReadObserver_ = std::move(observer); }
    // The same for the read of a list's first rows (readNoteListHead).
    void setListHeadReadObserver(std::function<void()> observer) { listHeadReadObserver_ = std::move(observer); }
    // The current list (a copy); nullopt when no item arrived since the last clear.
    std::optional<QList<Data_Note>> getNoteList();
    // Cancels the pending reminder fetch of the list and drops the list.
    void clearNoteList();
    // Appends items (nullopt or empty: none) to the list, sorts it by
    // currentOrderType when asked, then posts "NOTI_LOADNOTELIST" after leaving
    // the store lock, on the caller's thread. The reminder fetch's receiver.
    void completeRequestNoteList(std::optional<QList<Data_Note>> items, bool needSort);
    // The note list's reminder fetch receiver: merges the items and sorts the
    // list only while fetchId is still the list's newest fetch (checked and
    // merged under one hold of the lock), then posts "NOTI_LOADNOTELIST" after
    // leaving the lock. False, with nothing merged or posted, for a fetch that
    // was cancelled or replaced.
    bool completeNoteListReminderFetch(quint64 fetchId, std::optional<QList<Data_Note>> items);
    // The badge list's receiver: appends items to arrayBadgeUpdate (never
    // sorted), then posts "NOTI_LOADBADGENOTELIST" after leaving the lock.
    void completeRequestBadgeNoteList(std::optional<QList<Data_Note>> items);
    // Order type of the last request: listorder, plus 5 when reversed.
    int currentOrderType() const { return currentOrderType_.load(); }

    // Full items (every column but the text and attachments) of a folder: 0
    // and -1 every note. orderType 0-4, orderType2 reverses. A window
    // [begin, end] selects as the list's picked day does. For folder 0 only:
    // without showProtectedNoteForAllNote, notes of locked folders are left out
    // while a passcode lock is in force; without showNotSyncNote, notes of
    // folders that do not sync (or are not in the folder cache) are left out.
    QList<Data_Note> getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2, NoteDate beginDate,
                                                NoteDate endDate, bool showProtectedNoteForAllNote,
                                                bool showNotSyncNote);
    // The note's text; the empty string (never null) without a row or text.
    QString getNoteTextByIdx(int idx);
    // Full items of the repeating to-dos and anniversaries (done or not) due
    // before now + 12 hours, in no particular order.
    QList<Data_Note> getNoteOfRepeatOpt();

    // Adds the indexes the list, month, alarm, badge and count queries lean on
    // (no result changes). Run at open, after the upgrade; true when they are
    // in place.
    [[nodiscard]] bool ensureNoteListIndexes();

    // ---- Month calendar items (DBAccess_MonthItems.cpp) ---------------------
    //
    // A month page asks for the items of its folder in its window; they are
    // collected in a CalendarDataObj (store/CalendarDataObj.h), every item
    // filed under the day of the window's start and sorted (holidays,
    // reminders, diary, anniversaries, events, to-dos, notes on equal key
    // dates). "NOTI_LOADCALITEMS" with the page number announces the finished
    // page, at once or on the reminder store's worker thread; the page then
    // takes the container and removes it. Views 0, -2 and -3 span every
    // folder and, while a passcode lock is in force, leave out notes of locked
    // folders.

    class CalendarDataObj;
    using CalPageRef = std::shared_ptr<const CalendarDataObj>;
    // Holiday items of a window [begin, end] (seconds); installed by the
    // application (the holiday tables live apart from the store). Without
    // one, pages have no holidays.
    using HolidayLoader = std::function<QList<Data_Note>(double windowBegin, double windowEnd)>;
    void setHolidayLoader(HolidayLoader loader);

    // Starts loading a page: folder idx (virtual folders included), page
    // number, first grid day 00:00:00 and the last second of the grid.
    void requestCalItems(int folderIdx, int calendarViewIdx, double beginDate, double endDate);
    // The reminder fetch's receiver: finishes the page with the reminders.
    // When a newer request of the page is still waiting for its own fetch,
    // these (stale) items are dropped and the newer fetch finishes the page; a
    // completion that finds no page being filled changes nothing.
    void completeRequestCalItems(std::optional<QList<Data_Note>> items, int calendarViewIdx);
    // The page's finished container, or null. Safe on any thread.
    CalPageRef getCalItemsByPageNumber(int calendarViewIdx);
    void removeCalItemsByPageNumber(int calendarViewIdx);

private:
    void finishCalPage(const QList<Data_Note>& reminders, int calendarViewIdx);
    // Appends items to noteArray and sorts it when asked; store lock held.
    void mergeIntoNoteList(const std::optional<QList<Data_Note>>& items, bool needSort);

    std::optional<QList<Data_Note>> noteArray_;   // store lock
    std::atomic<int> currentOrderType_{0};
    QHash<int, std::shared_ptr<CalendarDataObj>> calItemsByCalPageKey_;       // store lock
    QHash<int, std::shared_ptr<CalendarDataObj>> calItemsTempByCalPageKey_;   // store lock
    QHash<int, int> calPendingFetches_;                                       // store lock
    HolidayLoader holidayLoader_;                                             // store lock

public:
    // ---- For the store's own implementation files -------------------------

    StoreLock& lock() { return mutex_; }
    sqlite3* handle() const { return db_; }
    // A read-only connection to the file with a short busy wait; null (and
    // logged) when it cannot be opened.
    static sqlite3* openReadConnection(const char* purpose);
    // The readers of getFolderListForSync, getNoteWithIdx and
    // getNoteBodyColumns on any connection (the store's own under its lock,
    // or a read connection of one thread).
    static QList<Data_Folder> readFolderListForSync(sqlite3* db);
    static std::optional<Data_Note> readNoteRow(sqlite3* db, int idx);
    static NoteBodyColumns readNoteBodyColumns(sqlite3* db, int idx);
    // Runs SQL without values (fixed text only); true on success.
    [[nodiscard]] bool exec(const QString& sql);

private:
    DBAccess() = default;
    bool openDatabase(QString* errorText);
    bool checkSchema(QString* errorText);

    // Upgrade internals (DBAccess_Upgrade.cpp).
    // A failure is kept (upgradeFailed_) and reported by the step's
    // finishStep; the later statements of the step are skipped.
    bool upgradeExec(const QString& sql, std::initializer_list<int> values = {});
    [[nodiscard]] bool finishStep(int version);
    void deferUntilCommit(std::function<void()> effect);

    // A standard mutex inside rather than Qt's: its locking is visible to
    // ThreadSanitizer, which cannot see inside the distribution's Qt.
    mutable StoreLock mutex_;
    sqlite3* db_ = nullptr;
    int transactionDepth_ = 0;
    // Set by SQLite's own rollback while transactionDepth_ > 0; cleared when
    // the depth returns to 0 (transactionLost).
    std::atomic<bool> transactionLost_{false};
    static void onRollback(void* store);
    static int onCommit(void* store);
    std::atomic<bool> compactionRequested_{false};
    std::atomic<bool> walOn_{false};
    std::atomic<qint64> pagesAtFold_{0};   // this connection's pages written at the last foldLog
    // The note list's long reads go through a read-only connection of their
    // own (opened on first use), outside the store lock; one request at a
    // time. Taken before mutex_, never after it.
    std::mutex listRequestMutex_;
    WorkerHolds workerHolds_;   // holdForWorker
    sqlite3* listDb_ = nullptr;      // listRequestMutex_
    bool listDbFailed_ = false;      // listRequestMutex_
    sqlite3* listReadConnection();   // listRequestMutex_ held
    // The second connection ReadConnectionsAhead opens, taken by the start's
    // count, else closed by the destructor (the owner's thread).
    std::future<ReadConnectionsAhead::Side> sideAhead_;
    bool readConnectionsAhead_ = false;   // the owner's thread
    std::function<void()> listReadObserver_;
    std::function<void()> listHeadReadObserver_;
    // Set once the open found the file sound; with the damage count at that
    // moment, it decides whether the close may stamp the file.
    bool knownGood_ = false;
    bool integrityScanned_ = false;
    // The clean-close stamp moved aside at the open, removed by the start's
    // count thread or at the close (main thread only).
    QString withdrawnStamp_;
    quint64 damageAtOpen_ = 0;

    std::atomic<int> dbVersion_{0};
    std::atomic<int> syncSite_{0};
    std::atomic<int> calendarGrant_{0};
    std::atomic<int> reminderGrant_{0};

    // Upgrade state.
    bool upgradeFailed_ = false;
    QString upgradeError_;
    std::vector<std::function<void()>> afterCommit_;
    std::function<QString(const QString&)> upgradeFilter_;
    std::function<void(int)> upgradeObserver_;

    // Folder cache (DBAccess_FolderCache.cpp); absent until first asked for.
    bool folderCacheLoaded_ = false;
    QList<FolderRef> folderArray_;
    QList<int> keyArray_;
    QHash<int, FolderRef> folderDict_;

    // Tag dictionaries (DBAccess_Tags.cpp).
    QHash<int, QString> tagDic_;
    QHash<QString, int> tagIdNoCaseDic_;
    bool tagDicLoaded_ = false;
    void loadTagDicIfNeeded();
    void renameInTagDic(int tagIdx, const QString& oldName, const QString& newName);   // mutex_ held

    // Note deletion (DBAccess_NoteDelete.cpp): files and alarms of deleted
    // notes waiting for the end of the caller's transaction.
    struct DeletedNoteCleanup {
        int idx = 0;
    };
    QList<DeletedNoteCleanup> pendingNoteCleanup_;
    // Files waiting for the end of the store change under way
    // (removeFilesAfterCommit); removed by settleFileRemovals.
    QStringList filesAfterCommit_;
    void settleFileRemovals();   // mutex_ held; nothing while a transaction is open
    std::function<void(int)> noteAlarmCanceller_;
    std::function<bool(const Data_Note&)> deviceItemRemover_;

    // Note internals (DBAccess_Notes.cpp, DBAccess_NoteDelete.cpp,
    // DBAccess_NoteAttach.cpp, DBAccess_Tags.cpp); mutex_ held.
    std::optional<Data_Note> insertNote(Data_Note& note, const QString& text, const QString& summarySource,
                                        bool withSyncRows);
    [[nodiscard]] bool updateNote(Data_Note& note, bool withText, const QString& text, bool fromsync);
    int noteCountOfFolder(int folderIdx);   // -1 when the count failed
    // The count of all notes, kept while no table changed: counting walks a
    // whole index, and the panel and the list ask for it at every reload.
    struct ContentStamp {
        qint64 changes = -1;    // rows this connection changed, rolled back or not
        int dataVersion = -1;   // moves when another connection commits
        bool operator==(const ContentStamp&) const = default;
        // Whether what was read under this stamp still stands at `now` (an
        // unknown stamp never does).
        bool holdsAt(const ContentStamp& now) const { return changes >= 0 && *this == now; }
    };
    ContentStamp contentStamp();   // mutex_ held
    ContentStamp allNotesStamp_;   // mutex_
    NoteWriteStamps noteWrites_;   // watches db_ while it is open
    std::atomic<quint64> splitRowWrites_{0};
    int allNotesCount_ = 0;        // mutex_
    // preloadFolderList's list, waiting for the next reload (mutex_).
    std::optional<ContentStamp> folderListPreloaded_;
    bool overdueCountsKept_ = false;   // the reload kept a list that has them (mutex_)
    // The folder rows startOverduePrecount's thread read first, waiting for
    // the next reloadFolderList (mutex_).
    struct FolderRowsAhead {
        ContentStamp stamp;
        QList<FolderRef> rows;
    };
    std::optional<FolderRowsAhead> folderRowsAhead_;
    // The visible folder rows by orderidx (reloadFolderList's read), appended
    // to folders; false when the read failed. On `db` under the store lock,
    // or on a read connection of its own.
    static bool readFolderRows(sqlite3* db, QList<FolderRef>* folders);
    // Those rows read on a read connection, kept as folderRowsAhead_ with the
    // stamp taken before the read; false when the read failed (nothing kept).
    bool readFolderRowsAhead(sqlite3* db, const ContentStamp& stamp);
    // The recent entries of every kind, newest first, locked folders left
    // out, each with its kind (1: edited); false when the read failed. On
    // `db` under the store lock, or on a read connection of its own.
    struct RecentRow {
        int type = 0;
        Data_Note note;
    };
    static bool readRecentRows(sqlite3* db, QList<RecentRow>* rows);
    // Those rows read ahead with the folder rows (they depend on no setting:
    // the edited-only list is their kind-1 part), kept with the stamp taken
    // before the read for the next getRecentNoteList (mutex_).
    struct RecentAhead {
        ContentStamp stamp;
        QList<RecentRow> rows;
    };
    std::optional<RecentAhead> recentAhead_;
    void readRecentAhead(sqlite3* db, const ContentStamp& stamp);
    // startOverduePrecount's counts, waiting for the next count pass (mutex_).
    struct OverduePrecount {
        ContentStamp stamp;
        double limit = 0;
        double todayBegin = 0;
        QHash<int, int> counts;   // folderidx -> overdue items
    };
    std::optional<OverduePrecount> overduePrecount_;
    // What the stored part of a Today or Tomorrow count reads besides the rows.
    struct DueCountKey {
        double dayBegin = 0;
        int filter = 0;
        bool hideLocked = false;
        bool operator==(const DueCountKey&) const = default;
    };
    static DueCountKey dueCountKey();   // now, with the published settings
    // That count (status 1 or 2) on `db`; nullopt when the read failed.
    static std::optional<int> readDueCount(sqlite3* db, int status, const DueCountKey& key);
    // startOverduePrecount's Today count, waiting for getNoteCountWithStatus(1) (mutex_).
    struct TodayPrecount {
        ContentStamp stamp;
        DueCountKey key;
        int count = 0;
    };
    std::optional<TodayPrecount> todayPrecount_;
    // The last Today count given out, standing for the next while the stamp
    // and key are the same (the start asks for it three times) (mutex_).
    std::optional<TodayPrecount> lastTodayCount_;
    // The start's count: the overdue counts on the list's connection; the
    // folder rows, then the Today count, beside them on a second one (main
    // thread only).
    std::thread overduePrecountThread_;
    std::thread sidePrecountThread_;
    void precountOverdue();
    void precountRowsAndToday(std::future<ReadConnectionsAhead::Side> ahead);
    void askReminderListCounts();      // mutex_ held
    void countOverdueLocked();         // adds to the cached folders' overdue counts; mutex_ held
    bool writeFolderItemCount(int folderIdx, int count);
    bool countOneMoreInFolder(int folderIdx);
    QString noteColumnText(const char* column, int idx, bool emptyIsNull);
    [[nodiscard]] bool writeNoteColumn(const char* column, const QString& value, bool writeNull, int idx, bool fromsync);
    void markNoteChanged(int idx);
    [[nodiscard]] bool deleteStoredNoteRow(int idx, bool withSyncRows, QStringList* files);
    void queueNoteCleanup(int idx, const QStringList& files);
    [[nodiscard]] bool removeDeviceItem(const Data_Note& item);
    std::optional<Data_Tag> findTagRow(const QString& name);
    bool markSyncTagsDeleted(int tagIdx);

    // Folder deletion (DBAccess_FolderDelete.cpp); mutex_ held, inside the
    // deletion's transaction. Deletes the folder's notes with their recent
    // entries, tag uses and (withSyncRows) sync rows, and queues their files
    // and alarms for after the commit; posts nothing.
    bool deleteNotesOfFolder(int folderIdx, bool withSyncRows);

    // Device calendar stores (DBAccess_Calendar.cpp, DBAccess_CalendarItems.cpp).
    mutable QMutex calendarStoresMutex_;   // guards the two pointers
    std::shared_ptr<CalendarStore::EventStore> eventStore_;
    std::shared_ptr<CalendarStore::EventStore> reminderStore_;
    // Set by the destructor: calendar completions still queued start nothing new.
    std::atomic<bool> closing_{false};
    // Waits for the stores' workers while every member is alive (destructor).
    void drainCalendarStores();
    quint64 lastFetchIdentifier_ = 0;     // note list's newest fetch; store lock
};

// The one store, created by the application shell after the settings are read.
extern DBAccess* gDBAccess;
