// Schema upgrades from version 8 to 17, run once at start in one transaction.

#include "store/DBAccess.h"

#include "model/settingsblock/SyncSite.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/secrets/ServiceConfig.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBStatement.h"
#include "store/Data_SyncUser.h"
#include "store/StoreChange.h"

#include <sqlite3.h>

namespace {

// True when a statement failed only because what it adds is already there.
bool alreadyThere(const QString& message)
{
    // These are SQLite's own messages for a column or table that exists. They let a step run on a
    // file that already has part of the new schema.
    return message.startsWith(QLatin1String("duplicate column name"))
        || (message.startsWith(QLatin1String("table ")) && message.endsWith(QLatin1String("already exists")));
}

// idx is an INTEGER PRIMARY KEY and therefore the rowid, which insertSyncUser relies on when it
// reads the new idx.
const QString kSyncUserInfoSql = QStringLiteral(
    "CREATE TABLE syncuserinfo (idx INTEGER PRIMARY KEY  NOT NULL , username VCHAR(64), "
    "useridx INTEGER DEFAULT (0) , lastupdatecount INTEGER DEFAULT (0) , "
    "lastsynctime DOUBLE NOT NULL  DEFAULT (0) , syncsite INTEGER DEFAULT 0)");

int todayFilterDefault()
{
    return platformVersion >= 6.0 ? 17895697 : 1118481;
}

} // namespace

// The filter receives each statement given to upgradeExec and returns the one to run in its place.
void DBAccess::setUpgradeStatementFilter(std::function<QString(const QString&)> filter)
{
    QMutexLocker lock(&mutex_);
    upgradeFilter_ = std::move(filter);
}

// The observer is called with the version just reached, while the lock is held and before the
// commit, so a reported step may still be rolled back.
void DBAccess::setUpgradeStepObserver(std::function<void(int)> observer)
{
    QMutexLocker lock(&mutex_);
    upgradeObserver_ = std::move(observer);
}

// The first failure sets upgradeFailed_, and from then on each call returns false without running
// anything. That is why the steps ignore the result of the single calls: finishStep looks at the
// flag once at the end.
bool DBAccess::upgradeExec(const QString& sqlIn, std::initializer_list<int> values)
{
    QMutexLocker lock(&mutex_);
    if (upgradeFailed_)
        return false;
    const QString sql = upgradeFilter_ ? upgradeFilter_(sqlIn) : sqlIn;
    DBStatement st(db_, sql);
    if (st.isValid()) {
        // SQLite numbers its parameters from 1.
        int i = 1;
        for (int v : values)
            st.bindInt(i++, v);
        st.run();
    }
    if (st.isValid() && st.resultCode() == SQLITE_DONE)
        return true;
    // A statement that could not be prepared and one that failed while running both arrive here;
    // only "already there" counts as done.
    if (alreadyThere(st.errorText()))
        return true;
    upgradeFailed_ = true;
    // Names the statement as the step gave it, not as the filter changed it. Later calls return
    // early, so the text of the first failure stays.
    upgradeError_ = QStringLiteral("%1: %2").arg(sqlIn, st.errorText());
    return false;
}

// For effects a rollback cannot undo, such as saved preferences or a sign-out. runUpgrade carries
// them out after the commit and drops them on failure.
void DBAccess::deferUntilCommit(std::function<void()> effect)
{
    afterCommit_.push_back(std::move(effect));
}

// Moving dbVersion_ on is what lets the next step run, since each step compares it with its own
// starting version. After a failure it stays where it was.
bool DBAccess::finishStep(int version)
{
    if (upgradeFailed_)
        return false;
    dbVersion_.store(version);
    if (upgradeObserver_)
        upgradeObserver_(version);
    return true;
}

// Brings the file to the latest version or leaves file, version and settings as they were. Each
// step runs only if dbVersion() is the version it starts from: a file at 14 passes the first five
// steps untouched and then goes through 15, 16 and 17. Work outside the database waits in
// afterCommit_ until the commit has succeeded. On failure errorText, if given, receives the
// localized message.
bool DBAccess::runUpgrade(QString* errorText)
{
    QMutexLocker lock(&mutex_);
    if (!needsUpgrade())
        return true;

    // What a rollback must restore besides the file.
    const int oldVersion = dbVersion();
    // Steps change these settings in memory, where the database's rollback does not reach.
    const int oldCalFilter = gSettings.OPT_CALFILTER;
    const int oldTodayCalFilter = gSettings.OPT_TODAYCALFILTER;
    const QString oldUserName = gSettings.OPT_EVERNOTEUSERNAME;

    // Clears what an earlier attempt left; a flag still set would make each upgradeExec return at
    // once.
    upgradeFailed_ = false;
    upgradeError_.clear();
    afterCommit_.clear();

    StoreChange change(*this, "upgrade");
    bool ok = change.started();
    if (!ok)
        upgradeError_ = QStringLiteral("begin: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
    if (ok) {
        using Step = bool (DBAccess::*)();
        // The order matters: each step starts from the version the one before it ends with.
        const Step steps[] = {&DBAccess::UpgradeDBtoVer10, &DBAccess::UpgradeDBtoVer11,
                              &DBAccess::UpgradeDBtoVer12, &DBAccess::UpgradeDBtoVer13,
                              &DBAccess::UpgradeDBtoVer14, &DBAccess::UpgradeDBtoVer15,
                              &DBAccess::UpgradeDBtoVer16, &DBAccess::UpgradeDBtoVer17};
        for (Step step : steps) {
            if (!(this->*step)()) {
                ok = false;
                break;
            }
        }
    }
    // A step that does not fit the version returns true, so a file at version 9 would pass all of
    // them unchanged. This check turns that into an error.
    if (ok && dbVersion() != getLatestDBVersion()) {
        ok = false;
        upgradeError_ = QStringLiteral("no upgrade from version %1").arg(oldVersion);
    }
    if (ok && !change.commit()) {
        ok = false;
        upgradeError_ = QStringLiteral("commit: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    if (!ok) {
        change.rollback();
        // finishStep may already have moved the number on in memory, so it goes back together with
        // the file.
        dbVersion_.store(oldVersion);
        gSettings.OPT_CALFILTER = oldCalFilter;
        gSettings.OPT_TODAYCALFILTER = oldTodayCalFilter;
        gSettings.OPT_EVERNOTEUSERNAME = oldUserName;
        afterCommit_.clear();
        upgradeFailed_ = false;
        if (errorText)
            *errorText = LocalizedString(QStringLiteral("90_06")).arg(upgradeError_);
        return false;
    }
    // The effects are moved to a local list first, so one that defers something further does not
    // change the list being walked. The clear() is needed because a moved-from container has no
    // promised content.
    auto effects = std::move(afterCommit_);
    afterCommit_.clear();
    for (auto& effect : effects)
        effect();
    return true;
}

// Goes from 8 straight to 10; no step starts from or ends at 9. The version in dbinfo is written
// in the same transaction as the columns, so the two cannot part.
bool DBAccess::UpgradeDBtoVer10()
{
    QMutexLocker lock(&mutex_);
    // Not this step's turn: that is a success, unless an earlier statement has failed.
    if (dbVersion() != 8)
        return !upgradeFailed_;
    upgradeExec(QStringLiteral("ALTER TABLE note ADD tagids TEXT"));
    upgradeExec(QStringLiteral("CREATE TABLE taglist (idx INTEGER PRIMARY KEY, tag VCHAR(64), notecount INTEGER)"));
    upgradeExec(QStringLiteral("ALTER TABLE note ADD extratext3 TEXT"));
    // The quoted default ends up as the number 0, because the column has INTEGER affinity. Rows
    // already present read as 0 too.
    upgradeExec(QStringLiteral("ALTER TABLE note ADD status INTEGER DEFAULT '0'"));
    upgradeExec(QStringLiteral("ALTER TABLE note ADD extraint1 INTEGER DEFAULT '0'"));
    upgradeExec(QStringLiteral("ALTER TABLE note ADD extraint2 INTEGER DEFAULT '0'"));
    upgradeExec(QStringLiteral("ALTER TABLE note ADD extraint3 INTEGER DEFAULT '0'"));
    upgradeExec(QStringLiteral("ALTER TABLE notefolder ADD showtodotab INTEGER DEFAULT '1'"));
    upgradeExec(QStringLiteral("CREATE TABLE foldertaglist (idx INTEGER PRIMARY KEY, folderidx INTEGER, tag VCHAR(64), notecount INTEGER)"));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=10"));
    return finishStep(10);
}

bool DBAccess::UpgradeDBtoVer11()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 10)
        return !upgradeFailed_;
    upgradeExec(QStringLiteral("ALTER TABLE note ADD alarmeveryday INTEGER DEFAULT '0'"));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=11"));
    return finishStep(11);
}

bool DBAccess::UpgradeDBtoVer12()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 11)
        return !upgradeFailed_;
    upgradeExec(QStringLiteral("ALTER TABLE notefolder ADD defaultcalendar VCHAR(128)"));
    // Must be set before the calfilter column is added below, whose default is built from it.
    gSettings.OPT_CALFILTER = kCalFilterDefault;
    upgradeExec(QStringLiteral("CREATE TABLE calhidelist (folderidx INTEGER, calid VCHAR(128))"));
    // The default is a number of our own, not outside input.
    upgradeExec(QStringLiteral("ALTER TABLE notefolder ADD calfilter INTEGER DEFAULT '%1'").arg(gSettings.OPT_CALFILTER));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=12"));
    // The setting is read when this runs, not here. In an upgrade from 11 to 17 the value saved is
    // therefore the one the later steps leave, not the one set above.
    deferUntilCommit([] {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setInteger(QStringLiteral("OPT_CALFILTER"), gSettings.OPT_CALFILTER);
        defaults.synchronize();
    });
    return finishStep(12);
}

bool DBAccess::UpgradeDBtoVer13()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 12)
        return !upgradeFailed_;
    upgradeExec(QStringLiteral("UPDATE notefolder SET type=-2 WHERE type=-1"));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=13"));
    return finishStep(13);
}

bool DBAccess::UpgradeDBtoVer14()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 13)
        return !upgradeFailed_;
    // Rows already present take the defaults: no change marked on either side, and dosync at 1.
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_ever ADD belocalupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_ever ADD beservupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_ever ADD dosync INTEGER DEFAULT 1"));
    upgradeExec(QStringLiteral("ALTER TABLE syncnote_ever ADD belocalupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncnote_ever ADD beservupdated INTEGER DEFAULT 0"));
    // The table has no useridx yet; version 17 adds it, and renameTagFromLocal needs it to address
    // one account's rows.
    upgradeExec(QStringLiteral("CREATE TABLE synctag_ever (idx INTEGER PRIMARY KEY, name VCHAR(128), servtagid VCHAR(128), localtagid INTEGER, servupdate DOUBLE, localupdate DOUBLE, belocalupdated INTEGER, beservupdated INTEGER)"));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=14"));
    return finishStep(14);
}

bool DBAccess::UpgradeDBtoVer15()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 14)
        return !upgradeFailed_;
    // Switches one bit on and keeps the others: 0x1 would become 0x100001. Only the setting in
    // memory changes, not the calfilter column of the folders.
    gSettings.OPT_CALFILTER |= 0x100000;
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=15"));
    return finishStep(15);
}

bool DBAccess::UpgradeDBtoVer16()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 15)
        return !upgradeFailed_;
    upgradeExec(QStringLiteral("ALTER TABLE notefolder ADD defaultreminderlist VCHAR(128)"));
    upgradeExec(QStringLiteral("CREATE TABLE recentnote (idx INTEGER PRIMARY KEY, noteidx INTEGER, folderidx INTEGER, notetype INTEGER, title VCHAR(128), regdate DOUBLE, type INTEGER, eventreminderid VCHAR(128))"));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=16"));
    // Replaces the whole value, including the bit version 15 has just set when both steps run
    // together. If a later step fails, runUpgrade puts the old values back.
    gSettings.OPT_CALFILTER = kCalFilterDefault;
    gSettings.OPT_TODAYCALFILTER = todayFilterDefault();
    return finishStep(16);
}

bool DBAccess::UpgradeDBtoVer17()
{
    QMutexLocker lock(&mutex_);
    if (dbVersion() != 16)
        return !upgradeFailed_;
    // Has to come first, because insertSyncUser below writes to this table.
    upgradeExec(kSyncUserInfoSql);
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_ever ADD useridx INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncnote_ever ADD useridx INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE synctag_ever ADD useridx INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_google ADD belocalupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_google ADD beservupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_google ADD dosync INTEGER DEFAULT 1"));
    upgradeExec(QStringLiteral("ALTER TABLE syncfolder_google ADD useridx INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncnote_google ADD belocalupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncnote_google ADD beservupdated INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE syncnote_google ADD useridx INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE notefolder ADD calendarmode INTEGER DEFAULT 0"));
    upgradeExec(QStringLiteral("ALTER TABLE notefolder ADD showcalendar INTEGER DEFAULT 0"));
    // The number 0 means no account, as insertSyncUser starts at 1. setGoogleSyncFolderUseridx1
    // and setGoogleSyncNoteUseridx1 can later hand these rows to one.
    upgradeExec(QStringLiteral("UPDATE syncfolder_google SET useridx=?"), {0});
    upgradeExec(QStringLiteral("UPDATE syncnote_google SET useridx=?"), {0});

    if (!gSettings.OPT_EVERNOTEUSERNAME.isEmpty()) {
        // The single note-service account of older versions becomes an account row.
        Data_SyncUser user;
        // The host and keys are set before the shared session is fetched and asked whether it is
        // signed in.
        EvernoteSession::setSharedSessionHost(ServiceConfig::evernoteHost(),
                                              ServiceConfig::evernoteConsumerKey(),
                                              ServiceConfig::evernoteConsumerSecret());
        EvernoteSession* session = EvernoteSession::sharedSession();
        if (session->isAuthenticated()) {
            const bool china = session->host().compare(ServiceConfig::evernoteChinaHost(), Qt::CaseInsensitive) == 0;
            // The ending records which service the account belongs to: a user called "name" is
            // stored as "name|ch" on the Chinese host and as "name|us" on any other.
            const QString name = (china ? QStringLiteral("%1|ch") : QStringLiteral("%1|us"))
                                     .arg(gSettings.OPT_EVERNOTEUSERNAME);
            // Changed in memory at once, which runUpgrade can undo; the saved preference waits for
            // the commit. The lambda holds its own copy of name because it runs after this block
            // has ended.
            gSettings.OPT_EVERNOTEUSERNAME = name;
            deferUntilCommit([name] {
                UserDefaults& defaults = UserDefaults::standard();
                defaults.setString(QStringLiteral("OPT_EVERNOTEUSERNAME"), name);
                defaults.synchronize();
            });
            user.setUsername(name);
        }
        // Without a signed-in session the account row is still made, only without a name, so that
        // the existing sync rows get an owner.
        user.setSyncsite(SyncSite::NoteService);
        // insertSyncUser does not go through upgradeExec, so its failure has to be entered in the
        // flag by hand, or finishStep would not see it.
        if (!upgradeFailed_ && !insertSyncUser(user)) {
            upgradeFailed_ = true;
            upgradeError_ = QStringLiteral("syncuserinfo: the account could not be stored");
        }
        // insertSyncUser has filled in useridx by now, 1 if the table was empty. All rows so far
        // belonged to the single account, so no WHERE is needed.
        upgradeExec(QStringLiteral("UPDATE syncfolder_ever SET useridx=?"), {user.useridx()});
        upgradeExec(QStringLiteral("UPDATE syncnote_ever SET useridx=?"), {user.useridx()});
        upgradeExec(QStringLiteral("UPDATE synctag_ever SET useridx=?"), {user.useridx()});
    } else {
        // Bookkeeping of items that never reached the server.
        upgradeExec(QStringLiteral("DELETE FROM syncfolder_ever WHERE servfolderid=''"));
        upgradeExec(QStringLiteral("DELETE FROM syncnote_ever WHERE servnoteid='' AND servparentfid=''"));
    }
    // Done with or without an account: tag rows with an empty server id go. Rows where it is NULL
    // do not match and stay.
    upgradeExec(QStringLiteral("DELETE FROM synctag_ever WHERE servtagid=''"));
    upgradeExec(QStringLiteral("UPDATE dbinfo SET version=17"));
    // Signing out waits for the commit, so a failed upgrade leaves the user signed in. The session
    // is also still needed above to read the host.
    deferUntilCommit([] {
        signOutGoogleDrive();
        signOutNoteService();
    });
    return finishStep(17);
}
