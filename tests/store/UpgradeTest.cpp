// The upgrade from versions 8 and 14, the steps' effects on the settings,
// step 17's account, statements that find their column already there, and
// the rollback of a failed upgrade.

#include "StoreTestSupport.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"
#include "store/StoreStartup.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

// Every table at version 17 with its columns, in column order.
const QList<std::pair<QString, QStringList>> kSchema17 = {
    {"dbinfo", {"version", "lastupdatecount", "lastsynctime", "syncrootfid"}},
    {"note", {"idx", "title", "folderidx", "regdate", "text", "summary", "fontidx", "fontsize", "bgidx",
              "settitle", "createdate", "duedate", "notetype", "priority", "checked", "nodate", "editlock",
              "html", "repeatmode", "repeatdayofweek0", "repeatdayofweek1", "repeatdayofweek2",
              "repeatdayofweek3", "repeatdayofweek4", "repeatdayofweek5", "repeatdayofweek6", "repeatunit",
              "repeatcount", "alarm", "alarmvalunit", "alarmvalcount", "attachinfo", "image", "draw", "map",
              "voice", "tagids", "extratext3", "status", "extraint1", "extraint2", "extraint3",
              "alarmeveryday"}},
    {"notefolder", {"idx", "title", "regdate", "orderidx", "iconidx", "theme", "themetype", "fontidx",
                    "fontsize", "bgidx", "listviewmode", "listorder", "listorder2", "lock", "sync", "type",
                    "itemcount", "desc", "showtodotab", "defaultcalendar", "calfilter",
                    "defaultreminderlist", "calendarmode", "showcalendar"}},
    {"memo", {"idx", "text", "fontidx", "fontsize"}},
    {"taglist", {"idx", "tag", "notecount"}},
    {"foldertaglist", {"idx", "folderidx", "tag", "notecount"}},
    {"calhidelist", {"folderidx", "calid"}},
    {"synctag_ever", {"idx", "name", "servtagid", "localtagid", "servupdate", "localupdate",
                      "belocalupdated", "beservupdated", "useridx"}},
    {"recentnote", {"idx", "noteidx", "folderidx", "notetype", "title", "regdate", "type", "eventreminderid"}},
    {"syncuserinfo", {"idx", "username", "useridx", "lastupdatecount", "lastsynctime", "syncsite"}},
    {"syncfolder_ever", {"idx", "servfolderid", "localfolderid", "servupdate", "localupdate",
                         "belocalupdated", "beservupdated", "dosync", "useridx"}},
    {"syncnote_ever", {"idx", "servnoteid", "localnoteid", "servupdate", "localupdate", "servparentfid",
                       "localparentfid", "belocalupdated", "beservupdated", "useridx"}},
    {"syncfolder_google", {"idx", "servfolderid", "localfolderid", "servupdate", "localupdate",
                           "belocalupdated", "beservupdated", "dosync", "useridx"}},
    {"syncnote_google", {"idx", "servnoteid", "localnoteid", "servupdate", "localupdate", "servparentfid",
                         "localparentfid", "belocalupdated", "beservupdated", "useridx"}},
};

} // namespace

// Runs upgrades on store files built as version 8 or brought to a chosen version, and checks the
// result through the open store or straight from the file. A test goes through openV8(), then
// perhaps stepTo(), and then calls DBUpdate(). Both helpers end in open(), which creates the
// shared store and attaches the recorder that fills steps. The tests close the store with
// destroySharedStore() where the saved file itself is compared or a new start is played through.
class UpgradeTest : public StoreTest {
protected:
    // Opens the store on a version-8 file (made here) and records the steps that run.
    void openV8()
    {
        // The folder has to exist first, because SQLite creates a missing database file but not
        // its directory.
        ASSERT_TRUE(QDir().mkpath(quilo()));
        ASSERT_TRUE(writeV8(dbPath()));
        open();
    }
    void open()
    {
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        // Emptied on each opening, so the list covers just the current store: after stepTo(14), a
        // DBUpdate() leaves 15, 16, 17 here. The observer belongs to one store object and has to
        // be set again after each reopening. It captures this fixture, so it may not be called
        // after the fixture is gone.
        steps.clear();
        gDBAccess->setUpgradeStepObserver([this](int step) { steps << step; });
    }
    // Takes the store to `version` with single steps, then reopens it.
    void stepTo(int version)
    {
        using Step = bool (DBAccess::*)();
        // Kept in ascending order, because the loop below runs the steps in the order listed and
        // each builds on the one before. There is no step 9: a version-8 file goes straight to 10.
        // With version 14 the loop runs 10 to 14 and passes over 15, 16 and 17.
        const std::pair<int, Step> all[] = {{10, &DBAccess::UpgradeDBtoVer10}, {11, &DBAccess::UpgradeDBtoVer11},
                                            {12, &DBAccess::UpgradeDBtoVer12}, {13, &DBAccess::UpgradeDBtoVer13},
                                            {14, &DBAccess::UpgradeDBtoVer14}, {15, &DBAccess::UpgradeDBtoVer15},
                                            {16, &DBAccess::UpgradeDBtoVer16}, {17, &DBAccess::UpgradeDBtoVer17}};
        // The steps are called directly here instead of through DBUpdate(), so the test has to
        // supply the transaction around them.
        ASSERT_TRUE(gDBAccess->beginTransaction());
        for (auto [v, step] : all) {
            if (v <= version) {
                ASSERT_TRUE((gDBAccess->*step)());
            }
        }
        ASSERT_TRUE(gDBAccess->endTransaction());
        // Closing and opening again lets the version check below ask a new store object, which
        // knows only what the transaction saved.
        destroySharedStore();
        open();
        ASSERT_EQ(gDBAccess->dbVersion(), version);
    }
    // Version numbers of the steps the observer reported, in order. A step that fails is not among
    // them: when step 15 breaks, the list ends at 14.
    QList<int> steps;
};

TEST_F(UpgradeTest, Version8ReachesVersion17WithEveryColumn)
{
    openV8();
    QString error;
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(steps, QList<int>({10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(gDBAccess->dbVersion(), 17);
    // The store is closed before the file is read, so the checks below see what was saved and not
    // the state of an open connection.
    destroySharedStore();

    EXPECT_EQ(TestDB::version(dbPath()), 17);
    for (const auto& [table, cols] : kSchema17)
        EXPECT_EQ(TestDB::columns(dbPath(), table), cols) << table.toStdString();
    // SQLite reports a default as the text written in the declaration, quotes included. '0' and 1
    // are therefore different kinds of expectation, and changing the quoting in a step would fail
    // here.
    EXPECT_EQ(TestDB::dflt(dbPath(), "note", "status"), "'0'");
    EXPECT_EQ(TestDB::dflt(dbPath(), "notefolder", "showtodotab"), "'1'");
    EXPECT_EQ(TestDB::dflt(dbPath(), "notefolder", "calfilter"), "'1052945'");
    EXPECT_EQ(TestDB::dflt(dbPath(), "syncfolder_google", "dosync"), "1");
    // sqlite_master keeps the text of the CREATE statement, so even the double spaces count in
    // this comparison.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT sql FROM sqlite_master WHERE name='syncuserinfo'"),
              "CREATE TABLE syncuserinfo (idx INTEGER PRIMARY KEY  NOT NULL , username VCHAR(64), "
              "useridx INTEGER DEFAULT (0) , lastupdatecount INTEGER DEFAULT (0) , "
              "lastsynctime DOUBLE NOT NULL  DEFAULT (0) , syncsite INTEGER DEFAULT 0)");
    // Settings: step 12 wrote the all-notes filter to the user defaults at once.
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_CALFILTER"), 1052945);
    // 17895697 is 0x1111111, one bit in each of seven hex digits; the all-notes filter 1052945 is
    // 0x101111.
    EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, 17895697);
}

TEST_F(UpgradeTest, Version14RunsSteps15To17Only)
{
    openV8();
    stepTo(14);
    // Set after stepTo(), since step 12 writes the all-notes filter itself and would replace a
    // value set earlier. Step 15 alone would turn 0x1 into 0x100001, so the 1052945 (0x101111)
    // expected below can only come from the reset in step 16.
    gSettings.OPT_CALFILTER = 0x1;
    gSettings.OPT_TODAYCALFILTER = 0x10;
    QString error;
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(steps, QList<int>({15, 16, 17}));
    // Step 16 resets both filters even though the user had changed them.
    EXPECT_EQ(gSettings.OPT_CALFILTER, 1052945);
    EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, 17895697);
    EXPECT_EQ(TestDB::version(dbPath()), 17);
}

TEST_F(UpgradeTest, Step15AloneAddsOnlyTheHolidayBit)
{
    openV8();
    stepTo(14);
    // The step adds the bit 0x100000 and keeps the others: 0x11 becomes 0x100011. The Today filter
    // has to stay at 0x10, which shows that step 15 works on one of the two filters.
    gSettings.OPT_CALFILTER = 0x11;
    gSettings.OPT_TODAYCALFILTER = 0x10;
    ASSERT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->UpgradeDBtoVer15());
    ASSERT_TRUE(gDBAccess->UpgradeDBtoVer15());   // the second call finds version 15: nothing
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_EQ(gSettings.OPT_CALFILTER, 0x100011);
    EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, 0x10);
    EXPECT_EQ(gDBAccess->dbVersion(), 15);
}

TEST_F(UpgradeTest, Step13RenumbersOldFolderKind)
{
    openV8();
    // Changes the version-8 data before any step has run. Without a WHERE clause it covers each
    // folder row, so the single value read at the end may come from any of them.
    ASSERT_TRUE(gDBAccess->exec("UPDATE notefolder SET type=-1"));
    QString error;
    ASSERT_TRUE(DBUpdate(&error));
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT type FROM notefolder"), "-2");
}

TEST_F(UpgradeTest, ColumnAlreadyThereIsSkipped)
{
    ASSERT_TRUE(QDir().mkpath(quilo()));
    ASSERT_TRUE(writeV8(dbPath()));
    // Gives the old file a column and a table that the upgrade also adds. SQLite answers a second
    // ADD of the same column with an error, so the upgrade has to pass over it and still finish.
    ASSERT_TRUE(TestDB::exec(dbPath(), "ALTER TABLE note ADD tagids TEXT; CREATE TABLE taglist (idx INTEGER PRIMARY KEY, tag VCHAR(64), notecount INTEGER)"));
    open();
    QString error;
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(TestDB::version(dbPath()), 17);
    // Compares order as well as names. ALTER TABLE appends at the end, so tagids keeps its place
    // after voice here because no other column is added to note before it.
    EXPECT_EQ(TestDB::columns(dbPath(), "note"), kSchema17[1].second);
}

// One starting state for step 17 and the account expected from it. For example, alice signed in at
// APP.yinxiang.com becomes alice|ch, which also shows that capitals in the host do not matter.
struct Step17Case {
    const char* name;
    const char* userName;     // OPT_EVERNOTEUSERNAME before the step
    const char* signedInHost; // null: the note service is not signed in
    const char* expectName;   // the variable afterwards; null: no account row
};

class Step17 : public UpgradeTest, public ::testing::WithParamInterface<Step17Case> {};

TEST_P(Step17, AccountFromOlderSingleAccount)
{
    const Step17Case& c = GetParam();
    // Done before the step runs, because the session's host decides the suffix of the account
    // name.
    if (c.signedInHost)
        signInBoth(QString::fromUtf8(c.signedInHost));
    openV8();
    // Stopping at 16 leaves step 17 as the only one for DBUpdate(), and lets the rows below be
    // inserted as an older store would have held them, without naming a useridx.
    stepTo(16);
    // Bookkeeping rows: uploaded and never uploaded.
    ASSERT_TRUE(gDBAccess->exec(
        "INSERT INTO syncfolder_ever (servfolderid, localfolderid) VALUES ('nb1', 1), ('', 2);"));
    ASSERT_TRUE(gDBAccess->exec(
        "INSERT INTO syncnote_ever (servnoteid, localnoteid, servparentfid) VALUES ('n1', 1, 'nb1'), ('', 2, '')"));
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO synctag_ever (name, servtagid) VALUES ('a', 't1'), ('b', '')"));
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO syncnote_google (servnoteid, localnoteid) VALUES ('g1', 1)"));
    gSettings.OPT_EVERNOTEUSERNAME = QString::fromUtf8(c.userName);

    QString error;
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(steps, QList<int>({17}));

    const QList<Data_SyncUser> users = gDBAccess->getUsers();
    // With a user name, one account with index 1 is made and both rows of each table go to it, the
    // never uploaded one included. If nobody is signed in, the account row's own name stays empty
    // although the setting keeps alice, and the setting is not written to the user defaults.
    if (c.expectName) {
        EXPECT_EQ(gSettings.OPT_EVERNOTEUSERNAME, QString::fromUtf8(c.expectName));
        ASSERT_EQ(users.size(), 1);
        EXPECT_EQ(users[0].useridx(), 1);
        EXPECT_EQ(users[0].syncsite(), 2);
        EXPECT_EQ(users[0].username(), c.signedInHost ? QString::fromUtf8(c.expectName) : QString());
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM syncfolder_ever WHERE useridx=1"), "2");
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM syncnote_ever WHERE useridx=1"), "2");
        if (c.signedInHost)
            EXPECT_EQ(UserDefaults::standard().stringForKey("OPT_EVERNOTEUSERNAME"), QString::fromUtf8(c.expectName));
        else
            EXPECT_FALSE(UserDefaults::standard().hasKey("OPT_EVERNOTEUSERNAME"));
    } else {
        // Without a user name there is no account to own the rows, so the never uploaded ones are
        // dropped and each table goes from two rows to one.
        EXPECT_TRUE(users.isEmpty());
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM syncfolder_ever"), "1");
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM syncnote_ever"), "1");
    }
    // The tag without a server id goes in each case, with or without an account. The Google row is
    // not given to the new account and keeps useridx 0.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT group_concat(name) FROM synctag_ever"), "a");
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT useridx FROM syncnote_google"), "0");
    // A finished step 17 leaves both services signed out. The failed upgrade further down expects
    // the opposite.
    EXPECT_FALSE(googleSignedIn());
    EXPECT_FALSE(evernoteSignedIn());
}

// The last case is signed in and still gets no account, so it is the user name that decides and
// not the session. The lambda turns each name into the test's suffix, which has to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Store, Step17,
    ::testing::Values(Step17Case{"ChinaHost", "alice", "APP.yinxiang.com", "alice|ch"},
                      Step17Case{"OtherHost", "alice", "www.evernote.com", "alice|us"},
                      Step17Case{"NotSignedIn", "alice", nullptr, "alice"},
                      Step17Case{"EmptyUserName", "", "www.evernote.com", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeTest, FailingStatementInStep15LeavesFileByteIdentical)
{
    openV8();
    // Both sessions exist beforehand so that the test can show a failed upgrade does not end them.
    signInBoth();
    gSettings.OPT_CALFILTER = 0x11;
    gSettings.OPT_TODAYCALFILTER = 0x10;
    gSettings.OPT_EVERNOTEUSERNAME = "alice";
    const QByteArray before = TestDB::bytes(dbPath());
    bool fileChangedBeforeFault = false;
    // The filter is handed each upgrade statement and returns the text to run in its place. The
    // match is on the whole string, so rewording that statement in step 15 means changing it here
    // and in the error check below.
    gDBAccess->setUpgradeStatementFilter([&](const QString& sql) {
        if (sql != QLatin1String("UPDATE dbinfo SET version=15"))
            return sql;
        // Push steps 10-14 into the file first, so the rollback has real work to undo.
        sqlite3_db_cacheflush(gDBAccess->handle());
        // Records that the file really differed in mid-transaction. Had the changes stayed in
        // SQLite's page cache, the byte comparison at the end would pass without any rollback of
        // the file.
        fileChangedBeforeFault = TestDB::bytes(dbPath()) != before;
        return QStringLiteral("UPDATE dbinfo SET nosuchcolumn=15");
    });

    QString error;
    EXPECT_FALSE(DBUpdate(&error));
    // The message has to carry both the unknown column and the statement as the step gave it,
    // before the filter replaced it.
    EXPECT_TRUE(error.contains("nosuchcolumn")) << error.toStdString();
    EXPECT_TRUE(error.contains("UPDATE dbinfo SET version=15")) << error.toStdString();
    EXPECT_EQ(steps, QList<int>({10, 11, 12, 13, 14}));
    EXPECT_TRUE(fileChangedBeforeFault);
    EXPECT_EQ(gDBAccess->dbVersion(), 8);
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    // Step 12 had already run and in a successful upgrade writes this filter to the user defaults.
    // After the failure the old values have to be back in memory, and no key may remain in the
    // defaults.
    EXPECT_EQ(gSettings.OPT_CALFILTER, 0x11);
    EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, 0x10);
    EXPECT_FALSE(UserDefaults::standard().hasKey("OPT_CALFILTER"));
    EXPECT_TRUE(googleSignedIn());
    EXPECT_TRUE(evernoteSignedIn());
    destroySharedStore();
    EXPECT_EQ(TestDB::bytes(dbPath()), before);
    // A journal left behind could be taken by the next opening as an unfinished transaction to
    // roll back.
    EXPECT_FALSE(QFile::exists(dbPath() + "-journal"));

    // The next start finds the old file and upgrades it.
    open();
    // open() made a new store, which does not carry the statement filter, so the same file now
    // passes step 15.
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(TestDB::version(dbPath()), 17);
}

TEST_F(UpgradeTest, LatestVersionRunsNothing)
{
    openV8();
    QString error;
    ASSERT_TRUE(DBUpdate(&error));
    steps.clear();
    // Taken after the first upgrade. SQLite raises a change counter in the file header when it
    // commits a write, so equal bytes show that the second call wrote nothing, not even the same
    // values again.
    const QByteArray before = TestDB::bytes(dbPath());
    ASSERT_TRUE(DBUpdate(&error));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(TestDB::bytes(dbPath()), before);
}
