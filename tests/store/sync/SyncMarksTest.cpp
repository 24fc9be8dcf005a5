// Seeding and resetting one account's bookkeeping rows in bulk.

#include "SyncRowsFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/SyncBits.h"
#include "store/SyncDatabase.h"

#include <sqlite3.h>

#include <QSet>

namespace {

constexpr int kFolders = 50;
constexpr int kNotes = 1000;
constexpr int kTags = 200;
// Folder i is dated kBase + i and note i kBase + 100 + i, so a copied localupdate tells which row
// it came from. The dates are printed with format 'f' because arg() would otherwise write so large
// a double as 1.78e+09 and lose the offset.
constexpr double kBase = 1780000000;

// Folder 3 gives 0 and folder 4 gives 1. Both values occur, so a dosync that ignored the folder's
// sync column would show up.
int folderSync(int idx) { return idx % 3 == 0 ? 0 : 1; }
int noteFolder(int idx) { return idx % (kFolders + 1); }   // 0 (no folder) to 50

// SQLite commit hook; counter is the pointer given as third argument to sqlite3_commit_hook.
// Returning 0 lets the commit proceed, while a nonzero result would turn it into a rollback.
int countCommits(void* counter)
{
    ++*static_cast<int*>(counter);
    return 0;
}

} // namespace

class SyncMarks : public SyncRowsFixture {
protected:
    // Fills the folder, note and tag tables that seeding reads and leaves the bookkeeping tables
    // alone. The transaction is closed again before a test calls the code under test, so the
    // seeding starts at depth 0 unless the test opens one itself.
    void setUpStore(int s)
    {
        makeStore(s);
        EXPECT_TRUE(gDBAccess->beginTransaction());
        for (int i = 1; i <= kFolders; ++i)
            sql(QStringLiteral("INSERT INTO notefolder (idx, title, regdate, orderidx, sync, type) "
                               "VALUES (%1, 'Folder %1', %2, %3, %4, %5)")
                    .arg(i).arg(kBase + i, 0, 'f', 0).arg(kFolders - i).arg(folderSync(i)).arg(i % 4));
        // Mirrors of a device calendar and a reminder list.
        sql("INSERT INTO notefolder (idx, title, regdate, orderidx, sync, type) VALUES (51, 'Cal', 1, 60, 1, -3)");
        // Both mirrors have sync 1, so that column cannot be what keeps them out; folders with
        // sync 0 do get a row.
        sql("INSERT INTO notefolder (idx, title, regdate, orderidx, sync, type) VALUES (52, 'List', 1, 61, 1, -4)");
        // 1000 notes spread over 51 folder values: folders 1 to 31 get 20 notes each, folder 0 and
        // folders 32 to 50 get 19.
        for (int i = 1; i <= kNotes; ++i)
            sql(QStringLiteral("INSERT INTO note (idx, title, folderidx, regdate) VALUES (%1, 'Note %1', %2, %3)")
                    .arg(i).arg(noteFolder(i)).arg(kBase + 100 + i, 0, 'f', 0));
        for (int i = 1; i <= kTags; ++i)
            sql(QStringLiteral("INSERT INTO taglist (idx, tag, notecount) VALUES (%1, 'tag %1', 1)").arg(i));
        EXPECT_TRUE(gDBAccess->endTransaction());
    }

    // The stored columns of one account's rows of a table, in table order.
    static QString rowsOf(const QString& table, const QString& columns, int useridx)
    {
        QString concat;
        // "idx, name" becomes IFNULL(quote(idx),'-') || ':' || IFNULL(quote(name),'-'). quote()
        // puts text in quotes and writes NULL as the word NULL, so an empty server id and a
        // missing one look different in the result.
        for (const QString& c : columns.split(','))
            concat += (concat.isEmpty() ? QString() : QStringLiteral(" || ':' || ")) +
                      QStringLiteral("IFNULL(quote(%1),'-')").arg(c.trimmed());
        return scalar(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT %1 AS r FROM %2 WHERE useridx=%3 "
                                     "ORDER BY idx)").arg(concat, table).arg(useridx));
    }

    // Rows for account 6 before the account 1 pass: they must not change.
    void addSecondAccountRows(int s)
    {
        // The local ids are ones account 1 gets too: folders 0 and 1, notes 1 and 2, tag 1. A
        // statement that matched on the local id without useridx would hit these rows.
        addFolderRow(s, 6, 1, "f-six", SyncBits::Changed);
        addFolderRow(s, 6, 0, "root-six", 0);
        addNoteRow(s, 6, 1, 1, "n-six", "f-six", SyncBits::Moved | SyncBits::Changed);
        addNoteRow(s, 6, 2, 2, "", "", SyncBits::Created);
        // Tag rows exist for service 2 only, and DriveAccountsGetNoTagRows expects synctag_ever to
        // be empty for all accounts.
        if (s == 2)
            addTagRow(6, 1, "tag 1", "t-six", 0);
    }

    // Joins account 6's folder, note and tag rows into one string to compare before and after a
    // call. idx is part of it, so a row that was deleted and stored again under another idx counts
    // as a change.
    QString snapshotOf6(int s)
    {
        return rowsOf(folderTable(s), "idx, servfolderid, localfolderid, servupdate, localupdate, belocalupdated, "
                                      "beservupdated, dosync", 6) + "#" +
               rowsOf(noteTable(s), "idx, servnoteid, localnoteid, servupdate, localupdate, servparentfid, "
                                    "localparentfid, belocalupdated, beservupdated", 6) + "#" +
               rowsOf("synctag_ever", "idx, name, servtagid, localtagid, servupdate, localupdate, belocalupdated, "
                                      "beservupdated", 6);
    }
};

TEST_F(SyncMarks, SeedingANewAccountMarksEveryFolderNoteAndTagInOneCommit)
{
    setUpStore(2);
    addSecondAccountRows(2);
    const QString before6 = snapshotOf6(2);

    int commits = 0;
    // Installed only now, because the inserts and the transaction of the setup would be counted as
    // well.
    sqlite3_commit_hook(gDBAccess->handle(), countCommits, &commits);
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    // The hook holds the address of the local variable commits, so it has to go before the test
    // returns.
    sqlite3_commit_hook(gDBAccess->handle(), nullptr, nullptr);
    // Seeding writes 51 folder, 1000 note and 200 tag rows. Outside a transaction each insert
    // would be a commit of its own.
    EXPECT_EQ(commits, 1);

    // Folders: the all-notes folder and the 50 stored folders, never the mirrors.
    const auto folders = gDBAccess->getFolderListSyncDB(a1);
    ASSERT_EQ(folders.size(), kFolders + 1);
    EXPECT_EQ(folders[0].localfolderid(), 0);
    // Folder 0 has no row in notefolder, so there is no regdate to copy.
    EXPECT_EQ(folders[0].localupdate(), 0.0);
    EXPECT_TRUE(folders[0].dosync());
    QSet<int> seenFolders;
    for (const auto& f : folders) {
        SCOPED_TRACE(f.localfolderid());
        EXPECT_EQ(f.beLUpdated(), SyncBits::Created);
        EXPECT_TRUE(f.servfolderid().isEmpty());
        EXPECT_EQ(f.useridx(), 1);
        if (f.localfolderid() != 0) {
            EXPECT_EQ(f.dosync(), folderSync(f.localfolderid()) == 1);
            EXPECT_EQ(f.localupdate(), kBase + f.localfolderid());
        }
        seenFolders.insert(f.localfolderid());
    }
    // Together with the list size of 51 this proves that no folder has two rows.
    EXPECT_EQ(seenFolders.size(), kFolders + 1);
    EXPECT_FALSE(seenFolders.contains(51));
    EXPECT_FALSE(seenFolders.contains(52));

    // Notes: one row each, marked created, with the note's folder and date.
    const auto notes = gDBAccess->getNoteListSyncDB(a1);
    ASSERT_EQ(notes.size(), kNotes);
    QSet<int> seenNotes;
    for (const auto& n : notes) {
        SCOPED_TRACE(n.localnoteid());
        EXPECT_EQ(n.beLUpdated(), SyncBits::Created);
        // For example note 51 belongs to folder 0 and note 52 to folder 1.
        EXPECT_EQ(n.localparentfid(), noteFolder(n.localnoteid()));
        EXPECT_EQ(n.localupdate(), kBase + 100 + n.localnoteid());
        EXPECT_TRUE(n.servnoteid().isEmpty());
        EXPECT_TRUE(n.servparentfid().isEmpty());
        seenNotes.insert(n.localnoteid());
    }
    EXPECT_EQ(seenNotes.size(), kNotes);

    // Tags: one row each, no bits, no server id (so the engine uploads them).
    const auto tags = gDBAccess->getTagListFromSyncDB(1);
    ASSERT_EQ(tags.size(), kTags);
    for (const auto& t : tags) {
        EXPECT_EQ(t.beLUpdated(), 0);
        EXPECT_TRUE(t.servtagid().isEmpty());
        EXPECT_EQ(t.name(), QStringLiteral("tag %1").arg(t.localtagid()));
    }
    // All 200 tags are listed as waiting although their bits are 0, so for tags without a server
    // id the list does not depend on a bit.
    EXPECT_EQ(gDBAccess->getTagListFromWillSyncDB(1).size(), kTags);

    EXPECT_EQ(snapshotOf6(2), before6);
}

TEST_F(SyncMarks, ASecondRunAddsNoRowsAndMarksFoldersAndKnownTags)
{
    setUpStore(2);
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    // A first sync happened: everything is in step, half the tags are known.
    sql("UPDATE syncfolder_ever SET belocalupdated=0, servfolderid='sf' WHERE useridx=1");
    // Only the 500 even notes are put in step. The odd ones, note 5 among them, keep the Created
    // bit of the first run.
    sql("UPDATE syncnote_ever SET belocalupdated=0, servnoteid='sn' WHERE useridx=1 AND localnoteid % 2 = 0");
    sql("UPDATE synctag_ever SET servtagid='st' || localtagid WHERE useridx=1 AND localtagid % 2 = 0");
    // Meanwhile note 5 moved to folder 7 and was edited; a tag was renamed.
    sql("UPDATE note SET folderidx=7, regdate=1790000000 WHERE idx=5");
    // Tag 3 is odd and so has no server id yet.
    sql("UPDATE taglist SET tag='renamed' WHERE idx=3");

    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_ever WHERE useridx=1"), kFolders + 1);
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever WHERE useridx=1"), kNotes);
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever WHERE useridx=1"), kTags);
    // 8 is SyncBits::CompareFolder. It is added to the bits already there, which were just set to
    // 0; OnlyTheFirstOfTwoRowsOfAFolderIsRefreshed shows the same with a bit present.
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_ever WHERE useridx=1 AND belocalupdated=8"), kFolders + 1);
    // Note bits stay as they were.
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever WHERE useridx=1 AND belocalupdated=0"), kNotes / 2);
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever WHERE useridx=1 AND belocalupdated=1"), kNotes / 2);
    // The second run copies the new folder and date into the row, but adds neither Moved nor
    // Changed to its bits.
    const auto moved = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(5, a1);
    EXPECT_EQ(moved->localparentfid(), 7);
    EXPECT_EQ(moved->localupdate(), 1790000000.0);
    EXPECT_EQ(moved->beLUpdated(), SyncBits::Created);
    // Tags known to the server get Changed; the others stay without bits.
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever WHERE useridx=1 AND belocalupdated=2 AND servtagid != ''"),
              kTags / 2);
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever WHERE useridx=1 AND belocalupdated=0 AND servtagid = ''"),
              kTags / 2);
    // The new name reaches the row even though this tag gets no bit.
    EXPECT_EQ(gDBAccess->getTagFromSyncDB(3, 1)->name(), "renamed");
}

TEST_F(SyncMarks, DriveAccountsGetNoTagRows)
{
    setUpStore(1);
    addSecondAccountRows(1);
    const QString before6 = snapshotOf6(1);
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_google WHERE useridx=1"), kFolders + 1);
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE useridx=1"), kNotes);
    // Counted over all accounts, as addSecondAccountRows(1) adds no tag row either.
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_ever"), 0);
    EXPECT_EQ(snapshotOf6(1), before6);
}

// With type -2 the all-notes folder gets no row, which leaves the 50 stored folders. No note is
// seeded then, not even one that lies in a stored folder, while the tags are seeded as usual.
TEST_F(SyncMarks, AllNotesFolderOfAMirrorTypeSeedsNoNoteRows)
{
    setUpStore(2);
    gSettings.OPT_DEFAULTFOLDERTYPE = -2;
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_ever WHERE useridx=1"), kFolders);
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(0, a1).has_value());
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever WHERE useridx=1"), kTags);
}

TEST_F(SyncMarks, OnlyTheFirstOfTwoRowsOfAFolderIsRefreshed)
{
    setUpStore(2);
    const int first = addFolderRow(2, 1, 4, "a", SyncBits::Changed, 0);
    const int second = addFolderRow(2, 1, 4, "b", 0, 0);
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    // Changed (2) plus CompareFolder (8) gives 10, dosync goes from 0 to folder 4's sync of 1, and
    // the date becomes 1780000004.0. One decimal is printed because SQLite writes a whole REAL
    // that way.
    EXPECT_EQ(scalar(QStringLiteral("SELECT belocalupdated || ':' || dosync || ':' || localupdate FROM syncfolder_ever "
                                    "WHERE idx=%1").arg(first)),
              QStringLiteral("10:%1:%2").arg(folderSync(4)).arg(kBase + 4, 0, 'f', 1));
    // Still the values it was inserted with; 6 is the localupdate that addFolderRow writes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT belocalupdated || ':' || dosync || ':' || localupdate FROM syncfolder_ever "
                                    "WHERE idx=%1").arg(second)),
              "0:0:6.0");
}

TEST_F(SyncMarks, NotesOfOneFolder)
{
    setUpStore(1);
    ASSERT_TRUE(gDBAccess->syncEvernoteNote(7, a6));
    // 1000 / 51 + 1 = 20 notes: 7, 58 and so on up to 976.
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE useridx=6"), kNotes / (kFolders + 1) + 1);
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE useridx=6 AND localparentfid != 7"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE useridx != 6"), 0);
}

TEST_F(SyncMarks, ResetTouchesOnlyTheAccountsFolderAndNoteRows)
{
    setUpStore(2);
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    addSecondAccountRows(2);
    // Makes account 1 look fully synced, so that each column the reset has to clear holds
    // something else first.
    sql("UPDATE syncfolder_ever SET belocalupdated=0, servfolderid='sf' WHERE useridx=1");
    sql("UPDATE syncnote_ever SET belocalupdated=2, servnoteid='sn', servparentfid='sf' WHERE useridx=1");
    sql("UPDATE synctag_ever SET servtagid='st', belocalupdated=2 WHERE useridx=1");
    const QString before6 = snapshotOf6(2);
    ASSERT_TRUE(gDBAccess->syncAllResetData(a1));
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_ever WHERE useridx=1 AND belocalupdated=1 AND servfolderid=''"),
              kFolders + 1);
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever WHERE useridx=1 AND belocalupdated=1 AND servnoteid='' "
                    "AND servparentfid=''"), kNotes);
    // Tags keep their server id and bits through a reset.
    EXPECT_EQ(count("SELECT count(*) FROM synctag_ever WHERE useridx=1 AND belocalupdated=2 AND servtagid='st'"), kTags);
    EXPECT_EQ(snapshotOf6(2), before6);
}

TEST_F(SyncMarks, AccountsThatAreNotStoredAreRefused)
{
    setUpStore(2);
    // An unowned useridx, a negative one, and a stored useridx with a service code other than 1 or
    // 2. Folder 0 holds 19 notes, so syncEvernoteNote would have something to write if it went
    // ahead.
    for (const Data_SyncUser& bad : {account(0, 2), account(-1, 2), account(1, 3)}) {
        EXPECT_FALSE(gDBAccess->syncEvernoteAllData(bad));
        EXPECT_FALSE(gDBAccess->syncEvernoteNote(0, bad));
        EXPECT_FALSE(gDBAccess->syncAllResetData(bad));
    }
    for (const char* table : {"syncfolder_ever", "syncnote_ever", "syncfolder_google", "syncnote_google", "synctag_ever"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table;
}

TEST_F(SyncMarks, RunsInsideTheCallersTransaction)
{
    setUpStore(2);
    ASSERT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(a1));
    // The caller's transaction must still be open here. If seeding had committed it, the rollback
    // below could not take the 1000 note rows away again.
    EXPECT_EQ(gDBAccess->transactionDepth(), 1);
    gDBAccess->rollbackTransaction();
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever"), 0);
}

TEST_F(SyncMarks, ClassOperationsGoThroughTheSharedStore)
{
    setUpStore(1);
    // The static functions take only the account. The rows are read back through gDBAccess, so
    // they must have been written to that same store.
    ASSERT_TRUE(SyncDatabase::syncEvernoteAllData(a6));
    EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE useridx=6"), kNotes);
    ASSERT_TRUE(SyncDatabase::syncAllResetData(a6));
    EXPECT_EQ(count("SELECT count(*) FROM syncfolder_google WHERE useridx=6 AND belocalupdated=1"), kFolders + 1);
}
