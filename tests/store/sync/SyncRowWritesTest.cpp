// Row writes of the sync bookkeeping: inserts, the update fallback, deletes,
// service codes, the row objects' own writes and the account-wide resets, on
// both services.

#include "SyncRowsFixture.h"

#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncTag.h"
#include "store/SyncBits.h"

// Runs each test once per service code. makeStore() stores the code in site, which the tests pass
// on to the calls and to folderTable() and noteTable().
class SyncRowWrites : public SyncRowsFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        makeStore(GetParam());
    }

    // An object that is not stored yet, since idx keeps its default of -1. The fractions .5 and
    // .25 are exact in binary, so the dates can be compared as text, and dosync is false because
    // true is the default and would hide a column that was not written.
    static Data_SyncFolder folder(int useridx, int local, const QString& servid)
    {
        Data_SyncFolder f;
        f.setUseridx(useridx);
        f.setLocalfolderid(local);
        f.setServfolderid(servid);
        f.setServupdate(1700000000.5);
        f.setLocalupdate(1781000000.25);
        f.setBeLUpdated(SyncBits::Created);
        f.setDosync(false);
        return f;
    }
    // Like folder(), but with two bits set: Moved (16) and Changed (2) are stored as 18. The
    // parent id is derived from servid, so mixed up id columns would be noticed.
    static Data_SyncNote note(int useridx, int local, const QString& servid)
    {
        Data_SyncNote n;
        n.setUseridx(useridx);
        n.setLocalnoteid(local);
        n.setLocalparentfid(3);
        n.setServnoteid(servid);
        n.setServparentfid(QStringLiteral("parent ") + servid);
        n.setServupdate(1700000000.5);
        n.setLocalupdate(1781000000.25);
        n.setBeLUpdated(SyncBits::Moved | SyncBits::Changed);
        return n;
    }
};

INSTANTIATE_TEST_SUITE_P(BothServices, SyncRowWrites, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Drive" : "NoteService"; });

// The idx of -1 matters beyond this test: it marks an object as not stored, and updateToDB()
// inserts such an object instead of updating.
TEST_P(SyncRowWrites, NewObjectsHaveTheirDefaults)
{
    Data_SyncFolder f;
    EXPECT_EQ(f.idx(), -1);
    EXPECT_EQ(f.useridx(), -1);
    EXPECT_TRUE(f.dosync());
    EXPECT_TRUE(f.servfolderid().isEmpty());
    Data_SyncNote n;
    EXPECT_EQ(n.idx(), -1);
    EXPECT_EQ(n.useridx(), -1);
    Data_SyncTag t;
    EXPECT_EQ(t.idx(), -1);
    EXPECT_EQ(t.localtagid(), -1);
    EXPECT_EQ(t.useridx(), -1);
}

TEST_P(SyncRowWrites, InsertStoresEveryColumnForEachAccount)
{
    // 0 stands for the unowned rows, which can be written like those of an account.
    for (int useridx : {1, 6, 0}) {
        SCOPED_TRACE(useridx);
        for (const QString& key : awkwardKeys()) {
            Data_SyncFolder f = folder(useridx, 40, key);
            ASSERT_TRUE(gDBAccess->insertSyncFolder(f, site));
            // The insert has to put the new row id into the object, as later updates and deletes
            // find the row by it.
            ASSERT_GT(f.idx(), 0);
            // Reads the row back as one string joined with '|'. The key is added outside arg(), so
            // a percent sign in it is never taken for a placeholder.
            EXPECT_EQ(scalar(QStringLiteral("SELECT servfolderid || '|' || localfolderid || '|' || servupdate || '|' || "
                                            "localupdate || '|' || belocalupdated || '|' || beservupdated || '|' || dosync "
                                            "|| '|' || useridx FROM %1 WHERE idx=%2").arg(folderTable(site)).arg(f.idx())),
                      key + QStringLiteral("|40|1700000000.5|1781000000.25|1|0|0|%1").arg(useridx));

            Data_SyncNote n = note(useridx, 50, key);
            ASSERT_TRUE(gDBAccess->insertSyncNote(n, site));
            ASSERT_GT(n.idx(), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT servnoteid || '|' || localnoteid || '|' || servparentfid || '|' || "
                                            "localparentfid || '|' || belocalupdated || '|' || useridx FROM %1 WHERE idx=%2")
                                 .arg(noteTable(site)).arg(n.idx())),
                      key + "|50|parent " + key + QStringLiteral("|3|18|%1").arg(useridx));
        }
    }
    // Three accounts times seven keys make 21 rows, so equal local ids and equal server ids under
    // different accounts do not replace each other.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(noteTable(site))), 3 * awkwardKeys().size());
}

TEST_P(SyncRowWrites, MissingServerIdsAreStoredAsEmptyText)
{
    Data_SyncFolder f;
    // A null QString must end up as '' and not as NULL. The count below would miss a NULL, because
    // in SQL NULL = '' is not true.
    f.setServfolderid(QString());
    f.setUseridx(1);
    ASSERT_TRUE(f.insertToDB(site));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE servfolderid = ''").arg(folderTable(site))), 1);
    Data_SyncNote n;
    n.setServnoteid(QString());
    n.setServparentfid(QString());
    n.setUseridx(1);
    ASSERT_TRUE(n.insertToDB(site));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE servnoteid = '' AND servparentfid = ''")
                        .arg(noteTable(site))), 1);
}

TEST_P(SyncRowWrites, FailedInsertFallsBackToUpdate)
{
    Data_SyncFolder f = folder(1, 7, "old");
    ASSERT_TRUE(gDBAccess->insertSyncFolder(f, site));
    Data_SyncNote n = note(6, 8, "old");
    ASSERT_TRUE(gDBAccess->insertSyncNote(n, site));
    // From here on every insert into the two tables fails.
    sql(QStringLiteral("CREATE TRIGGER nofolders BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
            .arg(folderTable(site)));
    // RAISE(ABORT) in a BEFORE INSERT trigger makes the insert fail but leaves updates alone,
    // which is what lets the fallback succeed.
    sql(QStringLiteral("CREATE TRIGGER nonotes BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
            .arg(noteTable(site)));

    // A stored object: the insert fails, the update rewrites its row.
    f.setServfolderid(QStringLiteral("new 'id'"));
    const int folderIdx = f.idx();
    EXPECT_TRUE(gDBAccess->insertSyncFolder(f, site));
    // The fallback must keep the idx, since the object still stands for the same row.
    EXPECT_EQ(f.idx(), folderIdx);
    EXPECT_EQ(scalar(QStringLiteral("SELECT servfolderid FROM %1 WHERE idx=%2").arg(folderTable(site)).arg(folderIdx)),
              "new 'id'");
    n.setServnoteid(QStringLiteral("new \"id\""));
    EXPECT_TRUE(gDBAccess->insertSyncNote(n, site));
    EXPECT_EQ(scalar(QStringLiteral("SELECT servnoteid FROM %1 WHERE idx=%2").arg(noteTable(site)).arg(n.idx())),
              "new \"id\"");

    // A new object: the update matches no row, so the result is false.
    Data_SyncFolder fresh = folder(1, 9, "x");
    // With idx -1 there is no row for the update to find, and the object must not look stored
    // afterwards.
    EXPECT_FALSE(gDBAccess->insertSyncFolder(fresh, site));
    EXPECT_EQ(fresh.idx(), -1);
    Data_SyncNote freshNote = note(1, 9, "x");
    EXPECT_FALSE(gDBAccess->insertSyncNote(freshNote, site));
    // Only the rows written before the triggers existed are left.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(folderTable(site))), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(noteTable(site))), 1);
}

// An update that matches no row reports false rather than success, here with an idx of 999 in an
// empty table. Deletes report false for an idx of 0 or -1, the values of objects without a row.
TEST_P(SyncRowWrites, UpdateAndDeleteOfRowsThatAreNotThere)
{
    Data_SyncFolder f = folder(1, 7, "a");
    f.setIdx(999);
    EXPECT_FALSE(gDBAccess->updateSyncFolder(f, site));
    Data_SyncNote n = note(1, 7, "a");
    n.setIdx(999);
    EXPECT_FALSE(gDBAccess->updateSyncNote(n, site));
    for (int idx : {0, -1}) {
        f.setIdx(idx);
        n.setIdx(idx);
        EXPECT_FALSE(gDBAccess->deleteSyncFolder(f, site));
        EXPECT_FALSE(gDBAccess->deleteSyncNote(n, site));
    }
}

TEST_P(SyncRowWrites, RowObjectsInsertUpdateAndDeleteThemselves)
{
    Data_SyncFolder f = folder(6, 7, "a");
    ASSERT_TRUE(f.updateToDB(site));   // idx -1: inserts
    const int idx = f.idx();
    ASSERT_GT(idx, 0);
    f.addBeLUpdated(SyncBits::CompareFolder);
    ASSERT_TRUE(f.insertToDB(site));   // stored: updates
    EXPECT_EQ(f.idx(), idx);
    // Created (1) plus CompareFolder (8) is 9, so the second call rewrote the row instead of
    // adding one.
    EXPECT_EQ(count(QStringLiteral("SELECT belocalupdated FROM %1 WHERE idx=%2").arg(folderTable(site)).arg(idx)), 9);
    // A second row of the same account shows that deleteDB() removes just the object's own row.
    Data_SyncFolder other = folder(6, 8, "b");
    ASSERT_TRUE(other.insertToDB(site));
    ASSERT_TRUE(f.deleteDB(site));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(folderTable(site))), 1);

    Data_SyncNote n = note(6, 7, "a");
    ASSERT_TRUE(n.insertToDB(site));
    n.setServnoteid("b");
    ASSERT_TRUE(n.updateToDB(site));
    EXPECT_EQ(scalar(QStringLiteral("SELECT servnoteid FROM %1").arg(noteTable(site))), "b");
    ASSERT_TRUE(n.deleteDB(site));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(noteTable(site))), 0);
}

TEST_P(SyncRowWrites, ServiceCodesOtherThanOneAndTwoWriteNothing)
{
    // Neither the store's functions nor the objects' own writes may accept such a code, and a
    // refused insert leaves idx at -1.
    for (int bad : {0, 3, -1}) {
        Data_SyncFolder f = folder(1, 7, "a");
        EXPECT_FALSE(gDBAccess->insertSyncFolder(f, bad));
        EXPECT_EQ(f.idx(), -1);
        EXPECT_FALSE(f.insertToDB(bad));
        Data_SyncNote n = note(1, 7, "a");
        EXPECT_FALSE(gDBAccess->insertSyncNote(n, bad));
        Data_SyncTag t;
        EXPECT_FALSE(gDBAccess->insertSyncTag(t, bad));
        EXPECT_FALSE(t.insertToDB(bad));
    }
    // Tags are kept for service 2 only, so code 1, which is valid for folders and notes, is
    // refused here for insert, update and delete.
    Data_SyncTag driveTag;
    EXPECT_FALSE(gDBAccess->insertSyncTag(driveTag, 1));
    EXPECT_FALSE(gDBAccess->updateSyncTag(driveTag, 1));
    EXPECT_FALSE(gDBAccess->deleteSyncTag(driveTag, 1));
    // Checks the tables of both services, so a row that landed under the wrong service would be
    // found too.
    for (const char* table : {"syncfolder_ever", "syncnote_ever", "syncfolder_google", "syncnote_google", "synctag_ever"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table;
}

// Gives accounts 1, 6 and 0 the same rows and resets account 1. Its rows stay in place but look
// never synced: empty server ids and only the Created bit, whatever bits they had before.
TEST_P(SyncRowWrites, ResetsTurnOneAccountsRowsIntoNewRows)
{
    for (int u : {1, 6, 0}) {
        addFolderRow(site, u, 3, "f3", SyncBits::Changed | SyncBits::CompareFolder);
        // A NULL server id, to see that the reset turns it into empty text as well.
        addFolderRow(site, u, 4, QString(), 0);
        addNoteRow(site, u, 30, 3, "n30", "f3", SyncBits::Deleted);
        addNoteRow(site, u, 31, 3, "n31", "f3", 0);
        addTagRow(u, 1, "tag", "t1", SyncBits::Changed);
    }
    ASSERT_TRUE(gDBAccess->resetAllSyncFolderData(a1));
    ASSERT_TRUE(gDBAccess->resetAllSyncNoteData(a1));
    // IFNULL keeps a NULL visible. Without it the joined value would be NULL, and group_concat
    // would leave the row out.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(IFNULL(servfolderid,'<null>') || ':' || belocalupdated) "
                                    "FROM %1 WHERE useridx=1").arg(folderTable(site))), ":1,:1");
    // "::1" is an empty note id, an empty parent id and the bits 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(servnoteid || ':' || servparentfid || ':' || belocalupdated) "
                                    "FROM %1 WHERE useridx=1").arg(noteTable(site))), "::1,::1");
    for (int untouched : {6, 0}) {
        // 10 is Changed (2) plus CompareFolder (8), as inserted, and the NULL id is still NULL.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(IFNULL(servfolderid,'<null>') || ':' || belocalupdated) "
                                        "FROM %1 WHERE useridx=%2").arg(folderTable(site)).arg(untouched)),
                  "f3:10,<null>:0");
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(servnoteid || ':' || belocalupdated) FROM %1 "
                                        "WHERE useridx=%2").arg(noteTable(site)).arg(untouched)),
                  "n30:4,n31:0");
    }
    // One tag row for each of the three accounts; account 1's is not reset either.
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever WHERE servtagid='t1' AND belocalupdated=2"), 3);
}

// Every account has note 30 in folder 3 and note 31 in folder 4. Only note 30 of account 6 may get
// the id, which shows that both the folder and the account limit the update. The id contains
// quotes, doubled in the SQL text below.
TEST_P(SyncRowWrites, ServerFolderIdOfLocalFolderKeepsToTheAccount)
{
    for (int u : {1, 6, 0}) {
        addNoteRow(site, u, 30, 3, "n30", "");
        addNoteRow(site, u, 31, 4, "n31", "");
    }
    ASSERT_TRUE(gDBAccess->updateAllSyncNoteWithLocalFolderId(3, "folder 'three'", a6));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(useridx || ':' || localnoteid) FROM %1 "
                                    "WHERE servparentfid = 'folder ''three'''").arg(noteTable(site))), "6:30");
}
