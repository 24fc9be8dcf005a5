// The change bits as rows move through their life, the lists that select by
// bits, and the pending-change counts, on both services.

#include "SyncRowsFixture.h"

#include "store/SyncBits.h"

#include <functional>
#include <vector>

class SyncBitsCounts : public SyncRowsFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        makeStore(GetParam());
    }
    void addLocalFolder(int idx, int type)
    {
        sql(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, sync, type) VALUES (%1, 'F%1', %1, 1, %2)")
                .arg(idx)
                .arg(type));
    }
};

INSTANTIATE_TEST_SUITE_P(BothServices, SyncBitsCounts, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Drive" : "NoteService"; });

TEST_P(SyncBitsCounts, ANoteRowThroughItsLife)
{
    struct Step {
        const char* what;
        std::function<void(Data_SyncNote&)> change;
        int bits;
        bool willSync, live, rollCopy;
    };
    const std::vector<Step> steps = {
        {"created", [](Data_SyncNote& n) { n.setBeLUpdated(SyncBits::Created); }, 0x01, true, true, false},
        {"uploaded", [](Data_SyncNote& n) { n.setServnoteid("srv"); n.setBeLUpdated(0); }, 0x00, false, true, false},
        {"changed", [](Data_SyncNote& n) { n.addBeLUpdated(SyncBits::Changed); }, 0x02, true, true, false},
        {"moved", [](Data_SyncNote& n) { n.addBeLUpdated(SyncBits::Moved | SyncBits::Changed); }, 0x12, true, true, false},
        {"roll copy", [](Data_SyncNote& n) { n.addBeLUpdated(SyncBits::RollCopy); }, 0x52, true, true, true},
        {"deleted", [](Data_SyncNote& n) { n.setBeLUpdated(SyncBits::Deleted); }, 0x04, true, false, false},
    };
    Data_SyncNote note;
    note.setUseridx(6);
    note.setLocalnoteid(77);
    ASSERT_TRUE(note.insertToDB(site));
    addNoteRow(site, 1, 77, 0, "", "", SyncBits::Created);   // the other account's twin
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(note);
        ASSERT_TRUE(note.updateToDB(site));
        const auto stored = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(77, a6);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->beLUpdated(), s.bits);
        EXPECT_EQ(gDBAccess->getNoteListWillSyncDB(a6).size(), s.willSync ? 1 : 0);
        EXPECT_EQ(gDBAccess->getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(77, a6).has_value(), s.live);
        EXPECT_EQ(gDBAccess->getNoteListDivideCreatedSyncDB(a6).size(), s.rollCopy ? 1 : 0);
        // The other account's row is never touched.
        EXPECT_EQ(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(77, a1)->beLUpdated(), SyncBits::Created);
    }
}

TEST_P(SyncBitsCounts, AFolderRowThroughItsLife)
{
    Data_SyncFolder folder;
    folder.setUseridx(1);
    folder.setLocalfolderid(5);
    folder.setBeLUpdated(SyncBits::Created);
    ASSERT_TRUE(folder.insertToDB(site));
    EXPECT_EQ(gDBAccess->getFolderListWillSyncDB(a1).size(), 1);
    folder.setServfolderid("srv");
    folder.setBeLUpdated(0);
    ASSERT_TRUE(folder.updateToDB(site));
    EXPECT_TRUE(gDBAccess->getFolderListWillSyncDB(a1).isEmpty());
    folder.addBeLUpdated(SyncBits::CompareFolder);
    folder.addBeLUpdated(SyncBits::Changed);
    ASSERT_TRUE(folder.updateToDB(site));
    EXPECT_EQ(gDBAccess->getFolderListWillSyncDB(a1).value(0).beLUpdated(), 0x0A);
    folder.setBeLUpdated(SyncBits::Deleted);
    ASSERT_TRUE(folder.updateToDB(site));
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(5, a1).has_value());
    EXPECT_TRUE(gDBAccess->getFolderListWillSyncDB(a6).isEmpty());
    EXPECT_TRUE(gDBAccess->getFolderListWillSyncDB(a0).isEmpty());
}

TEST_P(SyncBitsCounts, FolderCountCases)
{
    addLocalFolder(1, 0);
    addLocalFolder(2, 3);
    addLocalFolder(3, -3);   // a calendar mirror
    addLocalFolder(4, 0);
    addLocalFolder(5, 0);
    struct Row {
        int local;
        QString servid;
        int bits, dosync;
        bool counted;
    };
    const std::vector<Row> rows = {
        {1, "s1", SyncBits::Changed, 1, true},        // a change
        {2, "s2", SyncBits::CompareFolder, 0, true},  // any bit, sync off or on
        {3, "", SyncBits::Created, 1, false},         // mirror folders never count
        {4, "", 0, 1, true},                          // never uploaded (empty id)
        {5, QString(), 0, 1, true},                   // never uploaded (NULL id)
        {5, QString(), 0, 0, false},                  // ... but not syncing
        {1, "s1", 0, 1, false},                       // in step
        {0, "", SyncBits::Created, 1, false},         // no notefolder row for 0
        {9, "", SyncBits::Created, 1, false},         // local folder gone
        {8, "s8", SyncBits::Deleted, 0, true},        // deleted here: its deletion waits
    };
    int expected = 0;
    for (const Row& r : rows) {
        addFolderRow(site, 1, r.local, r.servid, r.bits, r.dosync);
        addFolderRow(site, 6, r.local, "x", 0, 1);   // in step: never counted
        expected += r.counted ? 1 : 0;
    }
    EXPECT_EQ(gDBAccess->getFolderSyncCount(a1), expected);
    EXPECT_EQ(gDBAccess->getFolderSyncCount(a6), 0);
}

TEST_P(SyncBitsCounts, NoteCountCases)
{
    addFolderRow(site, 1, 1, "s1", 0, 1);   // syncing folder
    addFolderRow(site, 1, 2, "s2", 0, 0);   // folder with sync off
    // The second account has rows for the same local folders; they must not
    // pair with the first account's notes.
    addFolderRow(site, 6, 1, "t1", 0, 1);
    addFolderRow(site, 6, 2, "t2", 0, 1);
    struct Row {
        int parent;
        QString servid, servparent;
        int bits;
        bool counted;
    };
    const std::vector<Row> rows = {
        {1, "n", "s1", SyncBits::Changed, true},
        {1, "n", "s1", 0, false},
        {1, "", "s1", 0, true},           // never uploaded
        {1, QString(), "s1", 0, true},    // never uploaded, NULL id
        {1, "n", QString(), 0, true},     // no server folder yet
        {2, "n", "s2", SyncBits::Changed, false},
        {2, "n", "s2", SyncBits::Moved | SyncBits::Changed, true},   // moves count even there
        {7, "n", "", SyncBits::Moved | SyncBits::Changed, false},    // no folder row at all
        {-1, "", "", SyncBits::Created, false},
        {1, "n", "s1", SyncBits::Deleted, true},      // deleted here, its copy still to delete
        {1, "", "s1", SyncBits::Deleted, false},      // deleted before its first upload: nothing to send
        {1, QString(), "", SyncBits::Deleted, false},
    };
    int expected = 0;
    for (const Row& r : rows) {
        addNoteRow(site, 1, 100, r.parent, r.servid, r.servparent, r.bits);
        expected += r.counted ? 1 : 0;
    }
    EXPECT_EQ(gDBAccess->getNoteSyncCount(a1), expected);
    EXPECT_EQ(gDBAccess->getNoteSyncCount(a6), 0);
}

TEST_P(SyncBitsCounts, TagCountIsForTheNoteServiceOnly)
{
    addTagRow(1, 1, "a", "t1", SyncBits::Created);
    addTagRow(1, 2, "b", "t2", SyncBits::Changed);
    addTagRow(1, 3, "c", "t3", SyncBits::Deleted);
    addTagRow(1, 4, "d", "t4", 0);
    addTagRow(1, 5, "e", "", 0);
    addTagRow(6, 1, "a", "u1", SyncBits::Changed);
    EXPECT_EQ(gDBAccess->getTagSyncCount(a1), site == 2 ? 3 : 0);
    EXPECT_EQ(gDBAccess->getTagSyncCount(a6), site == 2 ? 1 : 0);
}
