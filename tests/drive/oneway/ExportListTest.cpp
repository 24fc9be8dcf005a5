// The Drive export's list: sync-off folders not offered, locked folders
// offered, the store's orders, ticks cleared by a reload.

#include "OneWayFixture.h"

#include "drive/oneway/DriveExportList.h"
#include "store/DBAccess.h"

namespace {

// Each test fills the store, loads a DriveExportList from it and compares the titles in row order.
// The list loads in the background, so its rows are read only after load() has waited for it.
class ExportListTest : public OneWayFixture {
protected:
    int folder(const QString& title, bool lock, bool sync)
    {
        return gDBAccess->insertFolderWithTitle(title, {}, {}, 0, 0, lock, 0, 16, 0, 0, 0, 0, sync, 0, 0, 0x1111);
    }
    QStringList titles(const DriveExportList& list)
    {
        QStringList out;
        for (const Data_Note& n : list.notes())
            out << n.title();
        return out;
    }
    void load(DriveExportList& list)
    {
        list.reload();
        // An ASSERT leaves only the function it stands in, which must return void; that is why the
        // list is passed in and not returned.
        ASSERT_EVENTUALLY(!list.isLoading());
    }
};

} // namespace

TEST_F(ExportListTest, SyncOffFoldersAreNotOfferedLockedOnesAre)
{
    const int off = folder("Private", false, false);
    const int locked = folder("Locked", true, true);
    addNote(off, "Hidden", "x");
    addNote(locked, "Behind lock", "y");
    addNote(0, "Loose", "z");
    DriveExportList list{DriveStore(*gDBAccess)};
    load(list);
    QStringList got = titles(list);
    // Sorted here because this test is about which notes are offered, not their order.
    got.sort();
    EXPECT_EQ(got, (QStringList{"Behind lock", "Loose"}));
}

TEST_F(ExportListTest, OrdersAndTicks)
{
    addNote(0, "Banana", "1");
    addNote(0, "apple", "2");
    addNote(0, "Cherry", "3");
    DriveExportList list{DriveStore(*gDBAccess)};
    list.setOrder(1, 0);   // title
    load(list);
    // Case is ignored: by character codes "apple" would come after both capitalised titles.
    EXPECT_EQ(titles(list), (QStringList{"apple", "Banana", "Cherry"}));
    list.flipTick(0);
    list.flipTick(2);
    list.flipTick(7);   // no such row: nothing
    EXPECT_EQ(list.tickedCount(), 2);
    ASSERT_EQ(list.tickedNotes().size(), 2);
    // The ticked notes come in row order, so the second is row 2.
    EXPECT_EQ(list.tickedNotes()[1].title(), "Cherry");
    list.setOrder(1, 1);   // descending
    load(list);
    EXPECT_EQ(titles(list), (QStringList{"Cherry", "Banana", "apple"}));
    // Ticks belong to rows, and row 0 is now another note, so the reload drops them.
    EXPECT_EQ(list.tickedCount(), 0);
}
