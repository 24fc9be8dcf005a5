// The local records a server change writes, on a store with one account of
// each service: this account (note service, useridx 1) and a Drive account
// (useridx 6). Every operation leaves this account's row in step and marks
// the Drive account's row; a store failure inside one leaves nothing behind.
#include "SyncRowsFixture.h"

#include "evernote/engine/LocalRecords.h"
#include "evernote/engine/NotebookNames.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

namespace {

// Calls LocalRecords on a real store and reads the rows back with SQL. Server objects come from
// small builders whose times are in milliseconds, while the rows keep seconds. A change from the
// service goes into this account's row in the _ever table and is marked on the other account's
// row, in the _google table for Drive, so the tests compare the two rows after each operation.
// Bits 0 mean in step; 1, 2 and 4 are the marks left by a creation, an update and a deletion. SQL
// triggers make a chosen write fail, to show that the writes before it are undone.
edam::Notebook notebook(const std::string& guid, const QString& name, int64_t updatedMs)
{
    edam::Notebook b;
    b.__set_guid(guid);
    b.__set_name(name.toStdString());
    b.__set_serviceUpdated(updatedMs);
    return b;
}

class LocalRecordsTest : public SyncRowsFixture {
protected:
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        makeStore(2);
        // Runs after makeStore because it updates an existing account row: site 1 puts useridx 6
        // on the Drive tables, while useridx 1 is on site 2.
        sql("UPDATE syncuserinfo SET syncsite = 1 WHERE useridx = 6");
        drive = account(6, 1);
        Clock::setFixed(1700000000);
    }
    void TearDown() override
    {
        Clock::reset();
        SyncRowsFixture::TearDown();
    }

    // "bits|servfolderid" of the account's folder row of a local folder; "" for none.
    QString folderRow(const QString& table, int useridx, int localfolderid)
    {
        // IFNULL is needed because joining text with NULL gives NULL in SQL: a row without a
        // server id would read like a missing row, where it should read "1|".
        return scalar(QStringLiteral("SELECT belocalupdated || '|' || IFNULL(servfolderid, '') FROM %1 "
                                     "WHERE useridx = %2 AND localfolderid = %3")
                          .arg(table)
                          .arg(useridx)
                          .arg(localfolderid));
    }
    QString everFolder(int localfolderid) { return folderRow("syncfolder_ever", 1, localfolderid); }
    QString driveFolder(int localfolderid) { return folderRow("syncfolder_google", 6, localfolderid); }
    int folderIdx(const QString& title)
    {
        auto f = gDBAccess->getFolderWithTitle(title);
        // -1 for a missing folder, since 0 is a valid index: the one that stands for no folder.
        return f ? f->idx() : -1;
    }

    Data_SyncUser drive;
    // Built with the fixture, before SetUp makes the store, so it is given an account value and
    // not one read from the store.
    LocalRecords records{account(1, 2)};
};

TEST_F(LocalRecordsTest, NewNotebookCreatesFolderAndRowsOfBothServices)
{
    ASSERT_TRUE(records.createLocalFolder(notebook("nb-1", "[Quilo] Work", 1699999999999)));
    const int idx = folderIdx("Work");
    ASSERT_GT(idx, 0);
    // This account's row already has its server id and is in step; the Drive row has no id yet and
    // carries the mark of a creation.
    EXPECT_EQ(everFolder(idx), "0|nb-1");
    EXPECT_EQ(driveFolder(idx), "1|");
    // 1699999999999 ms is cut down to 1699999999 s. Rounding would give 1700000000, which is also
    // the pinned clock's time, so taking the current time instead would fail here too.
    EXPECT_EQ(scalar(QString("SELECT servupdate FROM syncfolder_ever WHERE localfolderid = %1").arg(idx)).toDouble(),
              1699999999.0);
}

TEST_F(LocalRecordsTest, NoFolderNotebookLinksFolderZero)
{
    ASSERT_TRUE(records.createLocalFolder(notebook("nf", "[Quilo] .No Folder", 5000)));
    EXPECT_EQ(everFolder(0), "0|nf");
    EXPECT_EQ(driveFolder(0), "1|");
    // Folder 0 has sync rows but no row of its own in notefolder.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder"), 0);
    // A second arrival only refreshes this account's row.
    ASSERT_TRUE(records.createLocalFolder(notebook("nf2", "[Quilo] .No Folder", 9000)));
    // The row is found by local folder and takes the new guid, so a notebook made anew on the
    // service does not leave a second link.
    EXPECT_EQ(everFolder(0), "0|nf2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncfolder_ever"), 1);
}

TEST_F(LocalRecordsTest, SameTitledFolderCreatedLocallyIsLinkedNotDoubled)
{
    auto f = gDBAccess->insertFolderForSync("Work");
    ASSERT_TRUE(f);
    // The folder waits to be created on the service, with no server id. Linking it by title gives
    // it the notebook's id and turns Created into 2, so it is no longer sent as new but still
    // counts as changed.
    addFolderRow(2, 1, f->idx(), QString(), SyncBits::Created);
    ASSERT_TRUE(records.createLocalFolder(notebook("nb-1", "[quilo] Work", 1000)));
    EXPECT_EQ(everFolder(f->idx()), "2|nb-1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder"), 1);
}

TEST_F(LocalRecordsTest, SameTitledFolderWithoutLiveRowGetsOne)
{
    auto f = gDBAccess->insertFolderForSync("Work");
    ASSERT_TRUE(f);
    ASSERT_TRUE(records.createLocalFolder(notebook("nb-1", "[Quilo] Work", 1000)));
    EXPECT_EQ(everFolder(f->idx()), "0|nb-1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder"), 1);
    // Looks the row up by server id, where the check above went by local folder, so the link holds
    // from both ends.
    auto row = gDBAccess->getFolderFromSyncDBByServerFolderIdx("nb-1", account(1, 2));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->localfolderid(), f->idx());
}

TEST_F(LocalRecordsTest, UpdateRewritesFolderAndMarksOtherAccount)
{
    auto f = gDBAccess->insertFolderForSync("Work");
    ASSERT_TRUE(f);
    addFolderRow(2, 1, f->idx(), "nb-1", 0);
    addFolderRow(1, 6, f->idx(), "drive-1", 0);
    auto row = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(f->idx(), account(1, 2));
    ASSERT_TRUE(row);
    ASSERT_TRUE(records.updateLocalFolder(*row, notebook("nb-1", "[Quilo] Projects", 8000)));
    EXPECT_EQ(gDBAccess->getFolderWithIdx(f->idx())->title(), "Projects");
    // The new title came from this service, so its own row stays at 0; the Drive row gets 2
    // because that side does not have the title yet.
    EXPECT_EQ(everFolder(f->idx()), "0|nb-1");
    EXPECT_EQ(driveFolder(f->idx()), "2|drive-1");
}

TEST_F(LocalRecordsTest, SyncOffNameSwitchesFolderSyncOff)
{
    auto f = gDBAccess->insertFolderForSync("Work");
    ASSERT_TRUE(f);
    addFolderRow(2, 1, f->idx(), "nb-1", 0, 1);
    addFolderRow(1, 6, f->idx(), "drive-1", 0, 1);
    auto row = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(f->idx(), account(1, 2));
    ASSERT_TRUE(row);
    ASSERT_TRUE(records.clientFolderProcess(*row, notebook("nb-1", "[Quilo Sync Off] Work", 8000), false));
    // The mark in the notebook's name switches syncing off for the folder in both accounts, not
    // just the one it came from. The mark is stripped from the title, so the folder is still
    // "Work".
    EXPECT_EQ(scalar(QString("SELECT dosync FROM syncfolder_ever WHERE localfolderid = %1").arg(f->idx())), "0");
    EXPECT_EQ(scalar(QString("SELECT dosync FROM syncfolder_google WHERE localfolderid = %1").arg(f->idx())), "0");
    EXPECT_EQ(driveFolder(f->idx()), "2|drive-1");
    EXPECT_EQ(gDBAccess->getFolderWithIdx(f->idx())->title(), "Work");

    // Back on: the whole-folder merge runs first.
    int merges = 0;
    // A counter stands in for the merge, which LocalRecords reaches through this callback; exactly
    // one call is expected when syncing comes back on.
    records.mergeWholeFolder = [&](const edam::Notebook&) { ++merges; };
    ASSERT_TRUE(records.clientFolderProcess(*row, notebook("nb-1", "[Quilo] Work", 9000), true));
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(scalar(QString("SELECT dosync FROM syncfolder_ever WHERE localfolderid = %1").arg(f->idx())), "1");
}

TEST_F(LocalRecordsTest, DeletingRowsMarksTheOtherAccount)
{
    addNoteRow(2, 1, 40, 0, "n-40", "nf", 0);
    // This row starts as Changed, so the 4 expected below shows that a deletion replaces the
    // earlier mark instead of being added to it.
    addNoteRow(1, 6, 40, 0, "d-40", "drive-nf", SyncBits::Changed);
    addFolderRow(2, 1, 7, "nb-7", 0);
    addFolderRow(1, 6, 7, "drive-7", 0);
    auto note = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(40, account(1, 2));
    auto folder = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(7, account(1, 2));
    ASSERT_TRUE(note && folder);
    ASSERT_TRUE(records.deleteSyncNoteDB(*note));
    ASSERT_TRUE(records.deleteSyncFolderDB(*folder));
    // This account's rows go at once, as the service has already dropped the items. The Drive rows
    // must stay, since their server ids are needed to delete the items there.
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_ever"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncfolder_ever"), 0);
    EXPECT_EQ(scalar("SELECT belocalupdated FROM syncnote_google WHERE localnoteid = 40"), "4");
    EXPECT_EQ(driveFolder(7), "4|drive-7");
}

TEST_F(LocalRecordsTest, StoreFailureLeavesNothingHalfWritten)
{
    // The Drive account's row is written after this account's: refusing it
    // must take back the folder and the first row too.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON syncfolder_google BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(records.createLocalFolder(notebook("nb-1", "[Quilo] Work", 1000)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncfolder_ever"), 0);

    addNoteRow(2, 1, 40, 0, "n-40", "nf", 0);
    addNoteRow(1, 6, 40, 0, "d-40", "drive-nf", 0);
    // The same for an update: this account's note row is deleted first and must be back once
    // marking the Drive row is refused.
    sql("CREATE TRIGGER refuse2 BEFORE UPDATE ON syncnote_google BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto note = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(40, account(1, 2));
    ASSERT_TRUE(note);
    EXPECT_FALSE(records.deleteSyncNoteDB(*note));
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_ever"), 1);
    EXPECT_EQ(scalar("SELECT belocalupdated FROM syncnote_google"), "0");
}

edam::Note serviceNote(const std::string& guid, const std::string& notebookGuid, int64_t updatedMs)
{
    edam::Note n;
    n.__set_guid(guid);
    n.__set_title("Trip");
    n.__set_notebookGuid(notebookGuid);
    n.__set_updated(updatedMs);
    return n;
}

// The note download's part: the local note row in a store change of its own
// with the caller's writes inside, as the note-body code makes it.
std::optional<Data_Note> insertLocal(const edam::Note& n, int folderIdx, const LocalRecords::InsideDownload& inside)
{
    Data_Note note;
    note.setTitle(QString::fromStdString(n.title));
    note.setFolderidx(folderIdx);
    StoreChange change(*gDBAccess, "test_download");
    if (!change.started())
        return std::nullopt;
    auto stored = gDBAccess->insertNoteWithNoteDataForSync(note, QStringLiteral("body"), QStringLiteral("body"));
    // The order matters: the caller's rows need the stored note's index, and they must be written
    // before the commit to share its fate. Leaving without a commit drops the note along with
    // them.
    if (!stored || (inside && !inside(*stored)) || !change.commit())
        return std::nullopt;
    return stored;
}

TEST_F(LocalRecordsTest, NoteFromTheServiceGetsRowsForEveryAccount)
{
    addFolderRow(2, 1, 0, "nf", 0);
    records.downloadNote = insertLocal;
    auto folderRow = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(0, account(1, 2));
    ASSERT_TRUE(folderRow);
    ASSERT_TRUE(records.createLocalNote(*folderRow, serviceNote("n-1", "nf", 1700000123456)));
    const int idx = count("SELECT MAX(idx) FROM note");
    ASSERT_GT(idx, 0);
    // 1700000123456 ms becomes 1700000123 s; the ".0" appears because SQLite turns a real number
    // into text that way.
    EXPECT_EQ(scalar(QString("SELECT belocalupdated || '|' || servnoteid || '|' || servparentfid || '|' || servupdate "
                             "FROM syncnote_ever WHERE localnoteid = %1").arg(idx)),
              "0|n-1|nf|1700000123.0");
    EXPECT_EQ(scalar(QString("SELECT belocalupdated || '|' || IFNULL(servnoteid, '') FROM syncnote_google "
                             "WHERE localnoteid = %1 AND useridx = 6").arg(idx)),
              "1|");

    // A download that makes nothing writes no rows.
    records.downloadNote = [](const edam::Note&, int, const LocalRecords::InsideDownload&) {
        return std::optional<Data_Note>();
    };
    // Making nothing is not a failure: the call still answers true, and the count stays at the one
    // row from the first note.
    ASSERT_TRUE(records.createLocalNote(*folderRow, serviceNote("n-2", "nf", 1000)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_ever"), 1);
}

TEST_F(LocalRecordsTest, NoteFailingHalfwayLeavesNoNoteAndNoRows)
{
    addFolderRow(2, 1, 0, "nf", 0);
    records.downloadNote = insertLocal;
    sql("CREATE TRIGGER refuse BEFORE INSERT ON syncnote_google BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto folderRow = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(0, account(1, 2));
    ASSERT_TRUE(folderRow);
    // insertLocal returns nothing here too, as the empty download in the test above does, yet the
    // answer must be false: the caller's own writes failed inside the change.
    EXPECT_FALSE(records.createLocalNote(*folderRow, serviceNote("n-1", "nf", 1000)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_ever"), 0);
}

TEST_F(LocalRecordsTest, DeletedTagRowsAreMarkedOrRemoved)
{
    const int tag = gDBAccess->addTagByServer(QStringLiteral("travel"));
    ASSERT_GT(tag, 0);
    // Both accounts now keep their tag rows in synctag_ever, told apart by useridx.
    sql("UPDATE syncuserinfo SET syncsite = 2 WHERE useridx = 6");   // two note-service accounts
    addTagRow(1, tag, "travel", "t-1", 0);
    addTagRow(6, tag, "travel", "", SyncBits::Created);
    auto row = gDBAccess->getTagFromSyncDB(tag, 1);
    ASSERT_TRUE(row);
    ASSERT_TRUE(records.deleteLocalTag(*row));
    // A row with a server id is kept and marked 4, so the deletion can still be sent. The other
    // account's row was only Created, with nothing on the service to delete, so it is removed
    // outright.
    EXPECT_EQ(scalar(QString("SELECT belocalupdated FROM synctag_ever WHERE useridx = 1")), "4");
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM synctag_ever WHERE useridx = 6")), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taglist WHERE tag = 'travel'"), 0);
}

} // namespace
