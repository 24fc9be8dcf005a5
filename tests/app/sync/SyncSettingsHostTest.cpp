// The sync control as the settings screens reach it: the plain read, the
// read that stores the account, and the sign-out that keeps the row.

#include "SyncControllerFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"

#include <gtest/gtest.h>

namespace {

int count(const QString& db, const QString& sql) { return TestDB::scalar(db, sql).toInt(); }

// Collects what a read hands to its callback. The function from fn() holds a pointer to this
// object, so the Answer must stay in place and outlive the call. The counter tells one answer from
// none or several.
struct Answer {
    int calls = 0;
    SyncAccountRead read;
    std::function<void(const SyncAccountRead&)> fn()
    {
        return [this](const SyncAccountRead& r) {
            ++calls;
            read = r;
        };
    }
};

} // namespace

TEST_F(SyncControllerTest, PlainReadShowsTheAccountAndStoresNothing)
{
    // The service gives the bare name and the read hands it back with a host suffix, here "reader"
    // as "reader|ch"; the lookup at the end uses that suffixed form.
    noteAccount = NoteServiceAccount{QStringLiteral("reader"), true, 2048, 1073741824, false, 0};
    make();
    Answer a;
    controller->readAccount(2, over.get(), a.fn());
    ASSERT_EQ(a.calls, 1);
    EXPECT_TRUE(a.read.ok);
    EXPECT_EQ(a.read.account.username, QStringLiteral("reader|ch"));
    EXPECT_TRUE(a.read.chinaHost);
    EXPECT_EQ(a.read.account.usedmonth, 2048);
    EXPECT_FALSE(gDBAccess->getUserWithUsername(QStringLiteral("reader|ch"), 2));
}

TEST_F(SyncControllerTest, CheckAfterADriveSignInStoresTheAccountAndTakesOverAccountZero)
{
    // This row sits under useridx 0 before the check, so the later query can see it move to the
    // new account.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral(
        "INSERT INTO syncfolder_google (localfolderid, useridx, servfolderid) VALUES (1, 0, 'f0')")));
    driveAccount = DriveAccount{QStringLiteral("new@example.com"), 10, 100};
    // The full-sync setting starts off and the cancel flag on, the opposite of what is expected
    // afterwards, so both expectations below prove a change.
    gSettings.OPT_GOOGLEFULLSYNC = false;
    make();
    controller->setFullSyncCancel(true);
    Answer a;
    controller->checkAccount(1, over.get(), a.fn());
    ASSERT_EQ(a.calls, 1);
    EXPECT_TRUE(a.read.ok);
    EXPECT_EQ(a.read.account.capacity, 100);
    std::optional<Data_SyncUser> user = gDBAccess->getUserWithUsername(QStringLiteral("new@example.com"), 1);
    // The new index is not known beforehand, so it is taken from the stored row; without a row the
    // test must end here, as the optional is read next.
    ASSERT_TRUE(user);
    EXPECT_EQ(count(dbPath(), QStringLiteral("SELECT useridx FROM syncfolder_google WHERE servfolderid='f0'")),
              user->useridx());
    EXPECT_TRUE(gSettings.OPT_GOOGLEFULLSYNC);
    EXPECT_FALSE(controller->getFullSyncCancel());
    EXPECT_EQ(QString(gSettings.OPT_GOOGLEUSERNAME), QStringLiteral("new@example.com"));
}

// A failed about query answers with its status and writes nothing; the
// control itself signs nothing out (the screen decides).
TEST_F(SyncControllerTest, FailedCheckWritesNoRow)
{
    driveError = AccountQueryError{true, 400, QStringLiteral("bad")};
    make();
    Answer a;
    controller->checkAccount(1, over.get(), a.fn());
    ASSERT_EQ(a.calls, 1);
    EXPECT_FALSE(a.read.ok);
    EXPECT_EQ(a.read.httpStatus, 400);
    EXPECT_TRUE(signedOut.isEmpty());
    EXPECT_EQ(count(dbPath(), QStringLiteral("SELECT count(*) FROM syncuserinfo")), 0);
}

TEST_F(SyncControllerTest, SignOutStopsTheRunningSyncAndKeepsTheAccountRow)
{
    gSettings.OPT_SYNCSITE = 2;
    addAccount(2, QStringLiteral("kept|us"));
    make();
    // A run must be under way first, or the forced count could not show that signing out stopped
    // it, and did so once.
    controller->performSync();
    ASSERT_TRUE(controller->evernoteSyncNow());
    controller->signOut(2);
    EXPECT_EQ(engine(2)->forced, 1);
    EXPECT_EQ(signedOut, QList<int>{2});
    EXPECT_TRUE(gDBAccess->getUserWithUsername(QStringLiteral("kept|us"), 2));
    EXPECT_EQ(QString(gSettings.OPT_EVERNOTEUSERNAME), QStringLiteral("kept|us"));
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 2);
}
