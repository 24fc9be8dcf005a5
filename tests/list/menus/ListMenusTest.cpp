// The top bar's menu answers as tables, and the edit mode's store work on a
// fixture store: delete selected (a device event among them), delete
// completed (repeating to-dos kept), all-or-nothing on a failure, and moving
// notes of which one was deleted meanwhile.

#include "ListFixture.h"

#include "list/menus/EditOps.h"
#include "list/menus/ListMenuRules.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"

using namespace ListTest;

// Each row is applied to a folder that starts at order 4, direction 1, except that row 6 starts
// from what row 5 left. Row 1, for example, turns order 4 into 2 and keeps direction 1.
TEST(ListMenuRulesTest, SortRowsSetStoredOrders)
{
    struct Case {
        int row, order, order2;
    };
    // Rows 0..4 give orders 0, 2, 1, 3, 4; rows 5 and 6 change only the direction.
    const Case cases[] = {{0, 0, 1}, {1, 2, 1}, {2, 1, 1}, {3, 3, 1}, {4, 4, 1}, {5, 4, 0}, {6, 4, 1}};
    for (int type : {0, 1, 2, 3}) {   // the folder's kind does not change the rows
        Data_Folder f;
        f.setType(type);
        f.setListorder(4);
        f.setListorder2(1);
        for (const Case& c : cases) {
            // Not reset for rows 5 and 6: row 5 turns the direction from 1 to 0, and row 6 must
            // find that 0 to prove that it sets 1 again.
            if (c.row < 5)
                f.setListorder2(1);
            ASSERT_TRUE(ListMenuRules::applySortRow(f, c.row));
            EXPECT_EQ(f.listorder(), c.order) << "row " << c.row;
            EXPECT_EQ(f.listorder2(), c.order2) << "row " << c.row;
            if (c.row < 5)
                f.setListorder(4);
        }
        // Rows outside 0..6 are refused, and the order stays as it was.
        Data_Folder untouched = f;
        EXPECT_FALSE(ListMenuRules::applySortRow(f, 7));
        EXPECT_FALSE(ListMenuRules::applySortRow(f, -1));
        EXPECT_EQ(f.listorder(), untouched.listorder());
    }
}

TEST(ListMenuRulesTest, ViewRowsSetModeAndTodoSortsByDueDate)
{
    // A new folder for each row, so the order that row 2 sets cannot leak into the next. Starting
    // from order 1, only row 2 changes it, to 3; the other rows set the mode alone.
    for (int row = 0; row <= 5; ++row) {
        Data_Folder f;
        f.setListorder(1);
        ASSERT_TRUE(ListMenuRules::applyViewRow(f, row));
        EXPECT_EQ(f.listviewmode(), row);
        EXPECT_EQ(f.listorder(), row == 2 ? 3 : 1) << "row " << row;
    }
    Data_Folder f;
    EXPECT_FALSE(ListMenuRules::applyViewRow(f, 6));
}

TEST(ListMenuRulesTest, KindMenusAndDropCodes)
{
    // The index is the menu row and the value is the kind it creates. The quick and day menus
    // share the first six rows of this table and lack the seventh, kind 6.
    const int add[] = {0, 4, 3, 1, 7, 2, 6};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(ListMenuRules::addMenuKind(row), add[row]);
    // Past their last row the add menu and the day menu fall back to kind 0.
    EXPECT_EQ(ListMenuRules::addMenuKind(9), 0);
    const int quick[] = {0, 4, 3, 1, 7, 2};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(ListMenuRules::quickMenuKind(row), quick[row]);
        EXPECT_EQ(ListMenuRules::dayMenuKind(row), quick[row]);
    }
    EXPECT_FALSE(ListMenuRules::quickMenuKind(6));
    EXPECT_EQ(ListMenuRules::dayMenuKind(6), 0);
    // Rows 0..6 give the codes 3..9; row 7 has none.
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(ListMenuRules::laterDropCode(row), row + 3);
    EXPECT_FALSE(ListMenuRules::laterDropCode(7));
}

TEST(ListMenuRulesTest, KindMaskFollowsFilterVersionAndGrants)
{
    struct Case {
        int filter;
        double version;
        int cal, rem, mask;
    };
    // Filter and mask both use hex digits as flags, but in different places: filter 0x10 becomes
    // mask 0x1000. With filter 0x1011111 the full mask is 0x111111; without the calendar grant it
    // loses 0x100000, and without the reminder grant, or at version 5.0, it loses 0x010000.
    const Case cases[] = {
        {0x1111, 7.0, 1, 1, 0x1111},
        {0x1011111, 7.0, 1, 1, 0x111111},
        {0x1011111, 7.0, 0, 1, 0x011111},
        {0x1011111, 7.0, 1, 0, 0x101111},
        {0x1011111, 5.0, 1, 1, 0x101111},   // reminders from 6
        {0x10, 7.0, 1, 1, 0x1000},
        {0x0, 7.0, 1, 1, 0x0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListMenuRules::kindMask(c.filter, c.version, c.cal, c.rem), c.mask) << std::hex << c.filter;
}

TEST(ListMenuRulesTest, ButtonsAndLastFolder)
{
    EXPECT_EQ(ListMenuRules::sortButtonImage(3), QStringLiteral("icon_sort_duedate.png"));
    EXPECT_TRUE(ListMenuRules::sortButtonImage(5).isEmpty());
    EXPECT_EQ(ListMenuRules::viewButtonImage(5), QStringLiteral("icon_view_photo.png"));
    EXPECT_TRUE(ListMenuRules::viewButtonImage(-1).isEmpty());
    // Either argument can disable the button: a first value of -2, or a second of -3 or -4 even
    // when the first is an ordinary 7.
    EXPECT_FALSE(ListMenuRules::viewButtonEnabled(-2, 0));
    EXPECT_FALSE(ListMenuRules::viewButtonEnabled(7, -3));
    EXPECT_FALSE(ListMenuRules::viewButtonEnabled(7, -4));
    EXPECT_TRUE(ListMenuRules::viewButtonEnabled(7, 1));
    // With the flag set, 0 is stored in place of the folder's number.
    EXPECT_EQ(ListMenuRules::latestFolderToStore(7, true), 0);
    EXPECT_EQ(ListMenuRules::latestFolderToStore(7, false), 7);
}

TEST(ListMenuRulesTest, DeletingSeveralSelectedItemsAsksWithThePluralText)
{
    // The switch lies between one and two items; 40 shows that the plural is not tied to exactly
    // two.
    EXPECT_EQ(ListMenuRules::deleteSelectedKey(1), QStringLiteral("23_14"));
    EXPECT_EQ(ListMenuRules::deleteSelectedKey(2), QStringLiteral("list_delete_notes"));
    EXPECT_EQ(ListMenuRules::deleteSelectedKey(40), QStringLiteral("list_delete_notes"));
}

// Runs the edit operations on a fixture store with two folders. The device remover is replaced by
// one that records each item's extratext3 and reports success, so removedDevice tells which device
// items a delete reached.
class EditOpsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        addFolder(1, QStringLiteral("Home"));
        addFolder(2, QStringLiteral("Work"));
        ASSERT_TRUE(grantDeviceAccess());
        db().setDeviceItemRemover([this](const Data_Note& item) {
            removedDevice << item.extratext3();
            return true;
        });
    }
    void TearDown() override
    {
        // The remover captured this fixture, so it is cleared before the fixture goes away.
        db().setDeviceItemRemover(nullptr);
        ListFixture::TearDown();
    }
    // Gives -1 when the query yields no row, so that cannot pass for a count of zero.
    int count(const QString& sql)
    {
        DBStatement st(db().handle(), sql);
        return st.next() ? st.columnInt(0) : -1;
    }
    // Dereferences the result unchecked, so the note must exist; tests for deleted notes call
    // getNoteWithIdx() themselves.
    Data_Note stored(int idx) { return *db().getNoteWithIdx(idx); }
    QStringList removedDevice;
};

TEST_F(EditOpsTest, DeleteSelectedTakesStoredNotesAndDeviceItems)
{
    const int a = addNote(row(QStringLiteral("a"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    const int b = addNote(row(QStringLiteral("b"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 9)));
    const int keep = addNote(row(QStringLiteral("keep"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    // A device event has no row in the note table: its idx is -1 and it is identified by
    // extratext3.
    Data_Note event;
    event.setNoteType(2);
    event.setIdx(-1);
    event.setExtratext3(QStringLiteral("ev-1"));
    QList<Data_Note> shown{stored(a), stored(b), stored(keep), event};
    // The selection is set on the copies in the list, not in the store; "keep" stays unselected.
    shown[0].setIsSelected(true);
    shown[1].setIsSelected(true);
    shown[3].setIsSelected(true);

    const EditResult r = EditOps::deleteItems(EditOps::selectedItems(shown));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Two stored notes and one device event.
    EXPECT_EQ(r.deleted, 3);
    EXPECT_EQ(removedDevice, QStringList{QStringLiteral("ev-1")});
    EXPECT_FALSE(db().getNoteWithIdx(a));
    EXPECT_FALSE(db().getNoteWithIdx(b));
    EXPECT_TRUE(db().getNoteWithIdx(keep));
    // A depth of 0 shows that the delete left no transaction open.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(EditOpsTest, DeleteCompletedKeepsRepeatingAndOpenItems)
{
    // Each of the other three items differs from this one in what should save it: a repeat mode,
    // an open state, or being type 0 instead of a to-do.
    const int done = addNote(row(QStringLiteral("done"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 2), 0, 1));
    const int repeating = addNote(row(QStringLiteral("repeating"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 2), 0, 1));
    const int open = addNote(row(QStringLiteral("open"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 2), 0, 0));
    const int note = addNote(row(QStringLiteral("note"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt, 1, 1));
    // Must run before the stored() calls below, or the copies given to completedItems() would lack
    // the repeat mode.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET repeatmode=1 WHERE idx=%1").arg(repeating)));
    const QList<Data_Note> shown{stored(done), stored(repeating), stored(open), stored(note)};

    const QList<Data_Note> completed = EditOps::completedItems(shown);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].idx(), done);
    const EditResult r = EditOps::deleteItems(completed);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_FALSE(db().getNoteWithIdx(done));
    for (int idx : {repeating, open, note})
        EXPECT_TRUE(db().getNoteWithIdx(idx)) << idx;

    // Nothing completed: nothing deleted, no failure.
    const EditResult none = EditOps::deleteItems(EditOps::completedItems({stored(open)}));
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.deleted, 0);
}

TEST_F(EditOpsTest, AFailurePartWayDeletesNothing)
{
    QList<int> idxs;
    for (int i = 0; i < 4; ++i)
        idxs << addNote(row(QStringLiteral("n%1").arg(i), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    // Ties a sync row to the first note, so the test also covers a second table that a delete
    // could touch before the third note fails.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO syncnote_ever (servnoteid, localnoteid, servupdate, localupdate, "
                                         "servparentfid, localparentfid, belocalupdated, beservupdated, useridx) "
                                         "VALUES ('s1', %1, 1, 1, 'p', 1, 0, 0, 1)").arg(idxs[0])));
    const int syncRows = count(QStringLiteral("SELECT count(*) FROM syncnote_ever"));
    // The third note's row cannot be deleted.
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TRIGGER inject BEFORE DELETE ON note WHEN old.idx=%1 "
                                         "BEGIN SELECT RAISE(ABORT, 'injected'); END").arg(idxs[2])));
    QList<Data_Note> shown;
    for (int idx : idxs)
        shown << stored(idx);
    // A device item in the same list, to show whether the remover is called although the stored
    // notes failed.
    Data_Note event;
    event.setNoteType(7);
    event.setExtratext3(QStringLiteral("rem-1"));
    shown << event;

    const EditResult r = EditOps::deleteItems(shown);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Zero, not the number of notes handled before the refused one.
    EXPECT_EQ(r.deleted, 0);
    for (int idx : idxs)
        EXPECT_TRUE(db().getNoteWithIdx(idx)) << idx;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncnote_ever")), syncRows);
    // The sync row was inserted with belocalupdated 0; a 4 here would be a change that outlived
    // the failed delete.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncnote_ever WHERE belocalupdated=4")), 0);
    EXPECT_TRUE(removedDevice.isEmpty());   // device items wait for the stored notes
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(EditOpsTest, MoveSkipsANoteDeletedMeanwhile)
{
    const int a = addNote(row(QStringLiteral("a"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    const int gone = addNote(row(QStringLiteral("gone"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    const int c = addNote(row(QStringLiteral("c"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    // The copy is taken while the note still exists, since the delete works from its data.
    Data_Note g = stored(gone);
    ASSERT_TRUE(db().deleteNoteByDataForSync(&g));   // a sync removed it after the list was shown

    const double now = seoul(2026, 6, 9, 11);
    // The missing note stands in the middle, so moving c proves that the work goes on after it.
    // Three are asked for: two moved, one skipped, and the result is still ok.
    const EditResult r = EditOps::moveNotes({a, gone, c}, 2, now);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.moved, 2);
    EXPECT_EQ(r.skipped, 1);
    for (int idx : {a, c}) {
        EXPECT_EQ(stored(idx).folderidx(), 2);
        // The notes were created with 1 June dates, so equality with now shows that the move
        // stamped them; an absent date reads as 0 and fails.
        EXPECT_DOUBLE_EQ(stored(idx).regdate().value_or(0), now);
    }
    EXPECT_FALSE(db().getNoteWithIdx(gone));
}
