// The order numbers a move in the folder list editor writes: only the rows
// the user moved change, hidden calendar and reminder-list folders keep their
// numbers, and no number is given twice. Then the same move on the store.

#include "FolderFixture.h"

#include "store/FolderListOrder.h"

#include <QSet>

namespace {

using Folder = FolderListOrder::Folder;
using Change = FolderListOrder::Change;

// Every folder's number after the changes, by idx.
QMap<int, int> applied(const QList<Folder>& folders, const QList<Change>& changes)
{
    QMap<int, int> numbers;
    for (const Folder& f : folders)
        numbers[f.idx] = f.orderidx;
    for (const Change& c : changes)
        numbers[c.idx] = c.orderidx;
    return numbers;
}

} // namespace

TEST(FolderListOrder, AMoveRenumbersOnlyTheRowsItMoves)
{
    // idx 1..5 listed, 20 and 21 hidden mirror folders between them.
    const QList<Folder> interleaved = {{1, 0}, {20, 1, true}, {2, 2}, {3, 3}, {21, 4, true}, {4, 5}, {5, 6}};
    struct Case {
        const char* what;
        QList<Folder> folders;
        int moved, target;
        QList<int> listedAfter;
        QList<Change> changes;
    };
    const QList<Case> cases = {
        {"down past a hidden folder", interleaved, 2, 4, {1, 3, 4, 2, 5}, {{3, 2}, {4, 3}, {2, 5}}},
        {"up to the top", interleaved, 5, 1, {5, 1, 2, 3, 4}, {{5, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 6}}},
        {"last two swapped", interleaved, 4, 5, {1, 2, 3, 5, 4}, {{5, 5}, {4, 6}}},
        {"first two swapped, hidden between", interleaved, 2, 1, {2, 1, 3, 4, 5}, {{2, 0}, {1, 2}}},
        {"onto itself: nothing", interleaved, 3, 3, {1, 2, 3, 4, 5}, {}},
        {"a hidden folder is no row", interleaved, 20, 1, {1, 2, 3, 4, 5}, {}},
        {"a folder gone", interleaved, 9, 1, {1, 2, 3, 4, 5}, {}},
        {"gaps kept", {{1, 3}, {2, 7}, {3, 9}}, 3, 1, {3, 1, 2}, {{3, 3}, {1, 7}, {2, 9}}},
        // Numbers shared with a hidden folder, or by two rows, are passed
        // over: the rows come out distinct.
        {"a row sharing a hidden folder's number", {{1, 0}, {2, 1}, {20, 1, true}, {3, 2}}, 3, 1, {3, 1, 2},
         {{3, 0}, {1, 2}, {2, 3}}},
        {"two rows sharing a number", {{1, 0}, {2, 0}, {3, 1}}, 1, 3, {2, 3, 1}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderListOrder order(c.folders);
        const QList<Change> changes = order.move(c.moved, c.target);
        EXPECT_EQ(changes, c.changes);
        QList<Folder> after;
        const QMap<int, int> numbers = applied(c.folders, changes);
        QSet<int> seen;
        for (const Folder& f : c.folders) {
            after << Folder{f.idx, numbers[f.idx], f.hidden};
            if (f.hidden) {
                EXPECT_EQ(numbers[f.idx], f.orderidx) << "hidden folder " << f.idx;
                EXPECT_FALSE(seen.contains(numbers[f.idx]));
                seen.insert(numbers[f.idx]);
            }
        }
        EXPECT_EQ(FolderListOrder(after).listed(), c.listedAfter);
        for (const Folder& f : c.folders) {
            if (f.hidden)
                continue;
            EXPECT_FALSE(seen.contains(numbers[f.idx])) << "folder " << f.idx << " shares " << numbers[f.idx];
            seen.insert(numbers[f.idx]);
        }
    }
}

TEST_F(FolderTest, AListMoveWritesOnlyTheMovedRowsAndKeepsHiddenFoldersNumbers)
{
    const int a = addRow("A", 1);
    const int calendar = addRow("Calendar", 2, -3, 0);
    const int b = addRow("B", 3);
    const int reminders = addRow("Reminders", 4, -4, 0);
    const int c = addRow("C", 5);
    const int d = addRow("D", 6);
    ASSERT_TRUE(gDBAccess->moveFolderInList(d, a));
    EXPECT_EQ(orders(), QStringList({QStringLiteral("%1:3").arg(a), QStringLiteral("%1:2").arg(calendar),
                                     QStringLiteral("%1:5").arg(b), QStringLiteral("%1:4").arg(reminders),
                                     QStringLiteral("%1:6").arg(c), QStringLiteral("%1:1").arg(d)}));
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    // The same folder twice writes nothing; a hidden folder is no row to move.
    EXPECT_TRUE(gDBAccess->moveFolderInList(b, b));
    EXPECT_FALSE(gDBAccess->moveFolderInList(reminders, a));
    EXPECT_EQ(orderOf(reminders), 4);
    EXPECT_EQ(orderOf(b), 5);

    // A refused write leaves every number as it was.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.notefolder "
                                               "WHEN NEW.idx = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                    .arg(c)));
    const QStringList before = orders();
    EXPECT_FALSE(gDBAccess->moveFolderInList(a, c));
    EXPECT_EQ(orders(), before);
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER temp.refuse"));
}

TEST_F(FolderTest, ASettingsSaveFromACopyReadBeforeAMoveKeepsTheMove)
{
    // A list, the editor or the default calendar saves its folder from a copy
    // read when it opened; the user moved folders meanwhile.
    struct Case {
        const char* what;
        int copied;   // position of the folder saved (0 A, 2 B, 4 C, 5 D)
        int moved, target;
    };
    const QList<Case> cases = {
        {"the folder moved to the top", 5, 5, 0},
        {"a folder the move pushed down", 0, 5, 0},
        {"a folder the move pushed past a hidden folder", 2, 5, 0},
        {"the folder moved down past a hidden folder", 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")));
        const QList<int> rows = {addRow("A", 1),        addRow("Calendar", 2, -3, 0), addRow("B", 3),
                                 addRow("Reminders", 4, -4, 0), addRow("C", 5),   addRow("D", 6)};
        Data_Folder copy = *gDBAccess->getFolderWithIdx(rows[c.copied]);
        ASSERT_TRUE(gDBAccess->moveFolderInList(rows[c.moved], rows[c.target]));
        const QStringList moved = orders();

        copy.setListviewmode(3);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(copy));
        EXPECT_EQ(orders(), moved);
        EXPECT_EQ(gDBAccess->getFolderWithIdx(rows[c.copied])->listviewmode(), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT orderidx) FROM notefolder")), rows.size());
    }
}
