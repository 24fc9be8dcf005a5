// Sync accounts: numbering, lookup by name and service, Drive rows claimed.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"
#include "store/StoreStartup.h"

// Every test gets a newly created store that DBUpdate has been run on. The base SetUp runs first,
// since the store is created in the surroundings it prepares; a fatal failure in SetUp keeps the
// test body from running.
class SyncUserTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error));
        ASSERT_TRUE(DBUpdate(&error));
    }
    // An account not yet stored: idx and useridx stay -1 until an insert numbers them.
    static Data_SyncUser make(const QString& name, int site)
    {
        Data_SyncUser u;
        u.setUsername(name);
        u.setSyncsite(site);
        return u;
    }
};

TEST_F(SyncUserTest, NewObjectDefaults)
{
    Data_SyncUser u;
    EXPECT_EQ(u.idx(), -1);
    EXPECT_EQ(u.useridx(), -1);
    EXPECT_EQ(u.lastupdatecount(), 0);
    EXPECT_EQ(u.lastsynctime(), 0.0);
    EXPECT_TRUE(u.username().isEmpty());
}

TEST_F(SyncUserTest, EmptyTableThenFirstAccountGetsOne)
{
    EXPECT_TRUE(gDBAccess->getUsers().isEmpty());
    Data_SyncUser u = make("a@example.com", 1);
    // The insert writes both numbers back into u, so they can be checked without reading the row
    // again.
    ASSERT_TRUE(u.insertToDB());
    EXPECT_EQ(u.useridx(), 1);
    EXPECT_GT(u.idx(), 0);
    const auto users = gDBAccess->getUsers();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].username(), "a@example.com");
    EXPECT_EQ(users[0].syncsite(), 1);
}

TEST_F(SyncUserTest, NextNumberFollowsTheLargest)
{
    // The gap between 1 and 5 tells the rules apart: largest plus one gives 6, while counting rows
    // would give 3 and filling the gap 2.
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('x', 1, 1), ('y', 5, 2)"));
    Data_SyncUser u = make("z", 2);
    ASSERT_TRUE(gDBAccess->insertSyncUser(u));
    EXPECT_EQ(u.useridx(), 6);
}

TEST_F(SyncUserTest, SameNameUnderTwoServicesIsTwoAccounts)
{
    Data_SyncUser drive = make("sam", 1), notes = make("sam", 2);
    ASSERT_TRUE(drive.insertToDB());
    ASSERT_TRUE(notes.insertToDB());
    EXPECT_NE(drive.useridx(), notes.useridx());
    EXPECT_EQ(gDBAccess->getUserWithUsername("sam", 1)->useridx(), drive.useridx());
    EXPECT_EQ(gDBAccess->getUserWithUsername("sam", 2)->useridx(), notes.useridx());
    // Never stored: the whole name has to match, not just the part before the bar.
    EXPECT_FALSE(gDBAccess->getUserWithUsername("sam|us", 2).has_value());
}

TEST_F(SyncUserTest, NamesWithQuotesAreLookedUpAsTheyAre)
{
    // Pasted unescaped between SQL quotes, this name would end the literal after its first letter;
    // the lookup finds it only if it is passed as plain data.
    Data_SyncUser u = make("o'brien' OR '1'='1", 2);
    ASSERT_TRUE(u.insertToDB());
    // A second account of the same service, so that a lookup matching too much has a wrong row to
    // return.
    ASSERT_TRUE(make("other", 2).insertToDB());
    auto found = gDBAccess->getUserWithUsername("o'brien' OR '1'='1", 2);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->useridx(), u.useridx());
    EXPECT_FALSE(gDBAccess->getUserWithUsername("o'brien", 2).has_value());
    EXPECT_EQ(gDBAccess->getUsers().size(), 2);
}

TEST_F(SyncUserTest, UpdateKeepsMarkersAndSignInAgainMakesNoSecondRow)
{
    Data_SyncUser u = make("n|us", 2);
    ASSERT_TRUE(u.insertToDB());
    u.setLastupdatecount(420);
    // Beyond the 32-bit integer range, so a narrower column or conversion on the way would show.
    u.setLastsynctime(1.7e12);
    ASSERT_TRUE(u.updateToDB());
    auto again = gDBAccess->getUserWithUsername("n|us", 2);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->lastupdatecount(), 420);
    EXPECT_DOUBLE_EQ(again->lastsynctime(), 1.7e12);
    // The object from the lookup carries the stored row's idx, so saving it rewrites that row and
    // the count stays at 1.
    EXPECT_TRUE(again->updateToDB());
    EXPECT_EQ(gDBAccess->getUsers().size(), 1);
}

TEST_F(SyncUserTest, UpdateOfAnUnstoredAccountFails)
{
    Data_SyncUser u = make("ghost", 1);
    // No row has this idx. For SQLite an UPDATE that matches nothing succeeds, so a false result
    // means the store noticed that no row was changed.
    u.setIdx(999);
    EXPECT_FALSE(gDBAccess->updateSyncUser(u));
}

TEST_F(SyncUserTest, FirstDriveAccountClaimsUnownedRows)
{
    // useridx 0 marks rows without an owner; accounts are numbered from 1, so none can collide
    // with it.
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO syncfolder_google (servfolderid, localfolderid, useridx) VALUES ('f', 1, 0)"));
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO syncnote_google (servnoteid, localnoteid, useridx) VALUES ('a', 1, 0), ('b', 2, 0)"));
    Data_SyncUser first = make("a@example.com", 1);
    ASSERT_TRUE(first.insertToDB());
    // Storing the account claims nothing by itself: the one folder and two notes are still under
    // 0.
    ASSERT_EQ(gDBAccess->getGoogleSyncFolderCountWithUseridx(0), 1);
    ASSERT_EQ(gDBAccess->getGoogleSyncNoteCountWithUseridx(0), 2);
    // The new owner comes first, the old one second. Folders and notes are moved by separate
    // calls.
    ASSERT_TRUE(gDBAccess->setGoogleSyncFolderUseridx1(first.useridx(), 0));
    ASSERT_TRUE(gDBAccess->setGoogleSyncNoteUseridx1(first.useridx(), 0));
    EXPECT_EQ(gDBAccess->getGoogleSyncFolderCountWithUseridx(0), 0);
    EXPECT_EQ(gDBAccess->getGoogleSyncNoteCountWithUseridx(0), 0);
    EXPECT_EQ(gDBAccess->getGoogleSyncNoteCountWithUseridx(first.useridx()), 2);
}

TEST_F(SyncUserTest, SyncSiteIsKept)
{
    // Read back through the same open store, with no account stored.
    gDBAccess->setSyncSite(2);
    EXPECT_EQ(gDBAccess->syncSite(), 2);
}
