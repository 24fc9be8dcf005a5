#pragma once
// The note store: the only code that talks to the database
// (<home>/Library/QuiloFolder/notebase.db). One instance for the whole run,
// reached through gDBAccess.
//
// Locking: one recursive lock (lock()) guards the connection. Every operation
// that runs statements holds it from its first statement to its last result;
// operations may call each other under it. Values from outside are always
// bound to "?" parameters (see DBStatement).
//
// The implementation is split by concern; each section names its file.

#include "store/Data_SyncUser.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

class DBAccess {
public:
    // ---- Creation, opening, closing (DBAccess.cpp) -----------------------

    // Creates the store: createFolderIfNeeded, createEditableCopyOfDatabaseIfNeeded,
    // opens the database and checks it with checkDBNeedUpdate. Returns null, with
    // a text for the user in *errorText, when the file cannot be opened, is not a
    // database, lacks one of the template's tables or has a version outside the
    // upgrade chain (8, 10-17). The file is left as it was in those cases.
    static std::unique_ptr<DBAccess> create(QString* errorText = nullptr);
    ~DBAccess();   // closes the database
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
    bool createEditableCopyOfDatabaseIfNeeded();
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
    bool runUpgrade(QString* errorText = nullptr);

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
    // transaction and only the matching end commits it. Each holds the lock
    // only while it runs. begin is false when no transaction could be started;
    // end is false when there was none open or the commit failed (then the
    // transaction has been rolled back).
    bool beginTransaction();
    bool endTransaction();
    // Rolls the open transaction back at any depth; the depth returns to 0.
    void rollbackTransaction();
    int transactionDepth() const;
    bool vacuumDB();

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
    bool insertSyncUser(Data_SyncUser& user);
    bool updateSyncUser(const Data_SyncUser& user);
    int getGoogleSyncFolderCountWithUseridx(int useridx);
    int getGoogleSyncNoteCountWithUseridx(int useridx);
    // Give the Drive rows of account oldUseridx the number newUseridx.
    bool setGoogleSyncFolderUseridx1(int newUseridx, int oldUseridx);
    bool setGoogleSyncNoteUseridx1(int newUseridx, int oldUseridx);

    // ---- For the store's own implementation files -------------------------

    QRecursiveMutex& lock() { return mutex_; }
    sqlite3* handle() const { return db_; }
    // Runs SQL without values (fixed text only); true on success.
    bool exec(const QString& sql);

private:
    DBAccess() = default;
    bool openDatabase(QString* errorText);
    bool checkSchema(QString* errorText);

    // Upgrade internals (DBAccess_Upgrade.cpp).
    bool upgradeExec(const QString& sql, std::initializer_list<int> values = {});
    bool finishStep(int version);
    void deferUntilCommit(std::function<void()> effect);

    mutable QRecursiveMutex mutex_;
    sqlite3* db_ = nullptr;
    int transactionDepth_ = 0;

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
};

// The one store, created by the application shell after the settings are read.
extern DBAccess* gDBAccess;
