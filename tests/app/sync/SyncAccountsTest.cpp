/*
 * Checks how the sync controller takes in the answer to an account query, for site 1 (the drive)
 * and site 2 (the note service). Each test sets the fixture's prepared account or error first,
 * then calls make and asks the controller, and finally reads settings, store and alerts. The
 * results are checked right after the call without waiting, so the fixture's answers have to
 * arrive before it returns. The last test covers the plain rules in SyncAccounts, with no
 * controller.
 */
#include "SyncControllerFixture.h"

#include "app/sync/SyncAccounts.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "store/DBAccess.h"

namespace {

// Runs a query that yields one number; a result that is not a number counts as 0.
int rows(const QString& db, const QString& sql) { return TestDB::scalar(db, sql).toInt(); }

} // namespace

TEST_F(SyncControllerTest, NewNoteServiceAccountIsNamedByItsHostAndSeeded)
{
    struct Case {
        bool china;
        QString stored;
    };
    // The same user name on two hosts must give two accounts. The second case runs with the first
    // account already stored, so it also shows that alice|ch is not taken for alice|us.
    const Case cases[] = {{false, QStringLiteral("alice|us")}, {true, QStringLiteral("alice|ch")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        gSettings.OPT_SYNCSITE = 2;
        gSettings.OPT_EVERNOTEFULLSYNC = false;
        noteAccount = NoteServiceAccount{QStringLiteral("alice"), c.china, 1000, 60000, true, Clock::now() + 3 * 86400};
        make();
        // Set to the opposite of what is expected, like OPT_EVERNOTEFULLSYNC above, so the checks
        // below prove that the new account changed both.
        controller->setFullSyncCancel(true);
        bool next = false;
        controller->getUserInformation([&] { next = true; });
        EXPECT_TRUE(next);
        EXPECT_EQ(QString(gSettings.OPT_EVERNOTEUSERNAME), c.stored);
        // The name must be in the saved defaults as well as in memory.
        EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("OPT_EVERNOTEUSERNAME")), c.stored);
        EXPECT_TRUE(gSettings.OPT_EVERNOTEFULLSYNC);
        EXPECT_FALSE(controller->getFullSyncCancel());
        std::optional<Data_SyncUser> user = gDBAccess->getUserWithUsername(c.stored, 2);
        ASSERT_TRUE(user);
        // The local folders got sync rows of the new account.
        EXPECT_GT(rows(dbPath(), QStringLiteral("SELECT count(*) FROM syncfolder_ever WHERE useridx=%1")
                                     .arg(user->useridx())),
                  0);
        // The next case needs a controller that has not yet seen an account.
        controller.reset();
    }
}

TEST_F(SyncControllerTest, KnownAccountIsOnlyUpdated)
{
    gSettings.OPT_SYNCSITE = 2;
    // Stored beforehand under the name the answer will produce, alice with the us suffix, so the
    // controller finds it. Full sync must then stay off and no second account or further folder
    // rows may appear.
    addAccount(2, QStringLiteral("alice|us"));
    gSettings.OPT_EVERNOTEFULLSYNC = false;
    const int before = rows(dbPath(), QStringLiteral("SELECT count(*) FROM syncfolder_ever"));
    noteAccount = NoteServiceAccount{QStringLiteral("alice"), false, 5, 10, false, Clock::now()};
    make();
    controller->getUserInformation();
    EXPECT_FALSE(gSettings.OPT_EVERNOTEFULLSYNC);
    EXPECT_EQ(rows(dbPath(), QStringLiteral("SELECT count(*) FROM syncuserinfo")), 1);
    EXPECT_EQ(rows(dbPath(), QStringLiteral("SELECT count(*) FROM syncfolder_ever")), before);
}

TEST_F(SyncControllerTest, NewDriveAccountTakesOverTheRowsOfAccountZero)
{
    gSettings.OPT_SYNCSITE = 1;
    // Rows with useridx 0 belong to no stored account yet. The new account must take them over,
    // keeping their server ids, so afterwards none is left under 0 and n0 carries the new useridx.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral(
        "INSERT INTO syncfolder_google (localfolderid, useridx, servfolderid) VALUES (1, 0, 'f0')")));
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral(
        "INSERT INTO syncnote_google (localnoteid, useridx, servnoteid) VALUES (1, 0, 'n0')")));
    driveAccount = DriveAccount{QStringLiteral("a@example.com"), 10, 100};
    make();
    controller->getUserInformation();
    EXPECT_EQ(QString(gSettings.OPT_GOOGLEUSERNAME), QStringLiteral("a@example.com"));
    EXPECT_TRUE(gSettings.OPT_GOOGLEFULLSYNC);
    std::optional<Data_SyncUser> user = gDBAccess->getUserWithUsername(QStringLiteral("a@example.com"), 1);
    ASSERT_TRUE(user);
    EXPECT_EQ(rows(dbPath(), QStringLiteral("SELECT count(*) FROM syncfolder_google WHERE useridx=0")), 0);
    EXPECT_EQ(rows(dbPath(), QStringLiteral("SELECT useridx FROM syncnote_google WHERE servnoteid='n0'")),
              user->useridx());
}

TEST_F(SyncControllerTest, AboutQueryFailureSignsOutOnlyOnRefusal)
{
    struct Case {
        int status;
        bool signsOut;
    };
    // Only 401 signs the user out, and without an alert. For 500, 0 and 403 the sign-in stays and
    // one alert appears. In no case does the continuation run or a user name get stored.
    for (const Case& c : {Case{500, false}, Case{0, false}, Case{403, false}, Case{401, true}}) {
        SCOPED_TRACE(c.status);
        gSettings.OPT_SYNCSITE = 1;
        signedIn[1] = true;
        // The fixture's record outlasts the loop round, so it is emptied to keep one case from
        // answering for the next.
        signedOut.clear();
        driveError = AccountQueryError{true, c.status, QStringLiteral("failed")};
        make();
        const int asked = alerts->count();
        bool next = false;
        controller->getUserInformation([&] { next = true; });
        EXPECT_FALSE(next);
        EXPECT_EQ(!signedOut.isEmpty(), c.signsOut);
        EXPECT_EQ(alerts->count(), asked + (c.signsOut ? 0 : 1));
        EXPECT_TRUE(QString(gSettings.OPT_GOOGLEUSERNAME).isEmpty());
        controller.reset();
    }
}

TEST_F(SyncControllerTest, SignedInAnswerStoresTheAccountThenSyncs)
{
    gSettings.OPT_SYNCSITE = 1;
    driveAccount = DriveAccount{QStringLiteral("b@example.com"), 1, 2};
    make();
    controller->Response_EvernoteRegDlg(1, 0);
    EXPECT_TRUE(gSettings.userStartedSync);
    ASSERT_TRUE(engine(1));
    // The engine carries the new name, so the account was stored before the sync began.
    EXPECT_EQ(engine(1)->account, QStringLiteral("b@example.com"));
}

TEST(SyncAccountsRules, DaysLeftCountsCalendarDays)
{
    const double noon = QDateTime(QDate(2026, 6, 9), QTime(12, 0)).toSecsSinceEpoch();
    EXPECT_EQ(SyncAccounts::daysLeft(noon, noon), 0);
    // Thirteen hours after noon is 01:00 on the next day, which counts as 1 although less than 24
    // hours have passed.
    EXPECT_EQ(SyncAccounts::daysLeft(noon, noon + 13 * 3600), 1);
    EXPECT_EQ(SyncAccounts::daysLeft(noon, noon + 30 * 86400), 30);
    // A date already past gives a negative count rather than 0.
    EXPECT_EQ(SyncAccounts::daysLeft(noon, noon - 86400), -1);
    EXPECT_EQ(SyncAccounts::noteServiceUserName(QStringLiteral("x"), true), QStringLiteral("x|ch"));
}
