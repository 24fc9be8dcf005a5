// Folders reordered in Edit Folders of the running app by dragging a row's
// grip on the window, quickly (pressed, moved and let go at once) and slowly:
// the rows show the new order, the store holds it, only the folders of the
// rows the drag passed take new order numbers, the hidden calendar and
// reminder-list folders keep theirs, and no two folders share one.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/GroupedTable.h"

#include <QMap>
#include <QSet>
#include <QTest>

namespace {

struct Stored {
    int orderidx = 0;
    bool hidden = false;
};

class EditFoldersOrder : public InBothOrientations<AppFixture> {
protected:
    // Every folder of the store by title, read afresh: its order number,
    // hidden or not.
    static QMap<QString, Stored> storedFolders()
    {
        QMap<QString, Stored> out;
        for (int idx = 1; idx <= 64; ++idx) {
            const DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(idx);
            if (f && f->idx() == idx)
                out[f->title()] = {f->orderidx(), (f->type() == -3 || f->type() == -4) && f->filter() == 0};
        }
        return out;
    }
    // The listed folders' titles by their stored order numbers.
    static QStringList storedOrder(const QMap<QString, Stored>& folders)
    {
        QList<std::pair<int, QString>> listed;
        for (auto it = folders.cbegin(); it != folders.cend(); ++it)
            if (!it->hidden)
                listed.append({it->orderidx, it.key()});
        std::sort(listed.begin(), listed.end());
        QStringList out;
        for (const auto& [n, title] : listed)
            out << title;
        return out;
    }
    static QStringList shownRows(EditFolderListDlg& dlg)
    {
        QStringList out;
        for (int r = 0; r < dlg.logic().rowCount(); ++r)
            out << dlg.logic().folderAtRow(r)->title();
        return out;
    }
    // The grip of a row, or a point level with a row's middle, on the window.
    QPoint gripInWindow(EditFolderListDlg& dlg, int row) const
    {
        GroupedTable* t = dlg.table();
        return t->viewport()->mapTo(top(), t->moveGripRect({0, row}).center());
    }
    QPoint levelWithRow(EditFolderListDlg& dlg, int gripRow, int row) const
    {
        GroupedTable* t = dlg.table();
        return t->viewport()->mapTo(top(), QPoint(t->moveGripRect({0, gripRow}).center().x(),
                                                  t->rowRect({0, row}).center().y()));
    }
    // Pressed on the grip, moved in steps, let go over the target row: at
    // once, or a tenth of a second between the steps (most of a second).
    void dragRow(EditFolderListDlg& dlg, int from, int to, bool slow)
    {
        const QPoint a = gripInWindow(dlg, from);
        const QPoint b = levelWithRow(dlg, from, to);
        QWindow* w = top()->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, a);
        for (int i = 1; i <= (slow ? 6 : 2); ++i) {
            if (slow)
                QTest::qWait(100);
            QTest::mouseMove(w, a + (b - a) * i / (slow ? 6 : 2));
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, b);
        QCoreApplication::processEvents();
    }
    // Edit Folders opened from the folder panel, its rows laid out and its
    // opening repair answered.
    EditFolderListDlg* openEditFolders()
    {
        tap(folders()->editFoldersButton());
        Popover* pop = folders()->popover();
        if (!pop)
            return nullptr;
        auto nav = [pop] { return qobject_cast<NavController*>(pop->content()); };
        if (!QTest::qWaitFor([&] { return nav() && !nav()->isAnimating(); }, kEventuallyMs))
            return nullptr;
        auto* dlg = qobject_cast<EditFolderListDlg*>(nav()->root());
        if (!dlg)
            return nullptr;
        (void)dlg->table()->viewport()->grab();
        return QTest::qWaitFor([dlg] { return dlg->logic().writesPending() == 0; }, kEventuallyMs) ? dlg : nullptr;
    }
};

} // namespace

TEST_P(EditFoldersOrder, ADragQuickOrSlowRenumbersOnlyTheRowsItPassed)
{
    for (const QString& title : {QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Garden")})
        ASSERT_GE(gDBAccess->insertFolderWithTitle(title, {}, {}, 1, 2, false, 0, 16, 0, 0, 0, 0, true, 0, 0, 0x1111),
                  1);
    // Two hidden mirror folders between the listed ones.
    ASSERT_GE(gDBAccess->insertFolderWithTitle(QStringLiteral("Holidays"), QStringLiteral("cal-hidden"), {}, 1, 2,
                                               false, 0, 14, 0, 2, 0, 0, false, -3, 0, 0),
              1);
    ASSERT_GE(gDBAccess->insertFolderWithTitle(QStringLiteral("Errands"), {}, QStringLiteral("list-hidden"), 1, 2,
                                               false, 0, 14, 0, 2, 0, 0, false, -4, 0, 0),
              1);
    const QList<std::pair<const char*, int>> start = {{"My Notes", 0}, {"Holidays", 1}, {"Work", 2},
                                                      {"Errands", 3},  {"Home", 4},     {"Garden", 5}};
    // The home's own mirror folders after them.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE notefolder SET orderidx=100+idx")));
    for (const auto& [title, n] : start)
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE notefolder SET orderidx=%1 WHERE title='%2'")
                                        .arg(n)
                                        .arg(QLatin1String(title))));
    const QMap<QString, Stored> atStart = storedFolders();
    ASSERT_TRUE(atStart.value(QStringLiteral("Holidays")).hidden);
    ASSERT_TRUE(atStart.value(QStringLiteral("Errands")).hidden);

    tap(folders()->editFoldersButton());
    Popover* pop = folders()->popover();
    ASSERT_TRUE(pop);
    ASSERT_EVENTUALLY(qobject_cast<NavController*>(pop->content()) &&
                      !qobject_cast<NavController*>(pop->content())->isAnimating());
    auto* dlg = qobject_cast<EditFolderListDlg*>(qobject_cast<NavController*>(pop->content())->root());
    ASSERT_TRUE(dlg);
    (void)dlg->table()->viewport()->grab();   // laid out, as once drawn
    ASSERT_EVENTUALLY(dlg->logic().writesPending() == 0);
    ASSERT_EQ(shownRows(*dlg), QStringList({"My Notes", "Work", "Home", "Garden"}));

    struct Case {
        const char* name;
        int from, to;   // rows
        bool slow;
        QStringList after;
    };
    const Case cases[] = {
        {"quick, up to the top", 3, 0, false, {"Garden", "My Notes", "Work", "Home"}},
        {"slow, down to the end", 1, 3, true, {"Garden", "Work", "Home", "My Notes"}},
        {"quick, let go on its own row", 1, 1, false, {"Garden", "Work", "Home", "My Notes"}},
        {"slow, one up", 1, 0, true, {"Work", "Garden", "Home", "My Notes"}},
        {"quick, one down", 2, 3, false, {"Work", "Garden", "My Notes", "Home"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, Stored> before = storedFolders();
        const QStringList rowsBefore = shownRows(*dlg);
        dragRow(*dlg, c.from, c.to, c.slow);
        EXPECT_EQ(shownRows(*dlg), c.after);
        ASSERT_EVENTUALLY(dlg->logic().writesPending() == 0);
        EXPECT_EQ(shownRows(*dlg), c.after);

        const QMap<QString, Stored> after = storedFolders();
        EXPECT_EQ(storedOrder(after), c.after);
        // Only the folders of the rows the drag passed change their numbers.
        const QStringList passed = rowsBefore.mid(std::min(c.from, c.to), std::abs(c.to - c.from) + 1);
        QSet<int> numbers;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!passed.contains(it.key()) || c.from == c.to) {
                EXPECT_EQ(it->orderidx, before.value(it.key()).orderidx) << it.key().toStdString();
            }
            if (it->hidden) {
                EXPECT_EQ(it->orderidx, atStart.value(it.key()).orderidx) << it.key().toStdString();
            }
            EXPECT_FALSE(numbers.contains(it->orderidx)) << it.key().toStdString() << " shares " << it->orderidx;
            numbers.insert(it->orderidx);
        }
    }
    shot(QStringLiteral("edit-folders-reordered"));
}

// A listed folder that holds the same order number as a hidden calendar or
// reminder-list folder (as a settings note from another device or an older
// version can leave it; the opening repair mends only listed pairs) moves as
// the user dragged it: the hidden folder keeps its number and place, and the
// rows come out with distinct numbers.
TEST_P(EditFoldersOrder, ARowSharingAHiddenFoldersNumberMovesItselfNotTheHiddenFolder)
{
    // The hidden folders first, so that a look-up by number meets them first.
    ASSERT_GE(gDBAccess->insertFolderWithTitle(QStringLiteral("Holidays"), QStringLiteral("cal-hidden"), {}, 1, 2,
                                               false, 0, 14, 0, 2, 0, 0, false, -3, 0, 0),
              1);
    ASSERT_GE(gDBAccess->insertFolderWithTitle(QStringLiteral("Errands"), {}, QStringLiteral("list-hidden"), 1, 2,
                                               false, 0, 14, 0, 2, 0, 0, false, -4, 0, 0),
              1);
    for (const QString& title : {QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Garden")})
        ASSERT_GE(gDBAccess->insertFolderWithTitle(title, {}, {}, 1, 2, false, 0, 16, 0, 0, 0, 0, true, 0, 0, 0x1111),
                  1);

    struct Case {
        const char* name;
        QList<std::pair<const char*, int>> numbers;
        int from, to;   // rows
        QStringList after;
    };
    const Case cases[] = {
        {"dragged down to the end, sharing with a hidden calendar folder",
         {{"My Notes", 0}, {"Holidays", 1}, {"Work", 1}, {"Errands", 2}, {"Home", 3}, {"Garden", 4}},
         1, 3, {"My Notes", "Home", "Garden", "Work"}},
        {"dragged up to the top, sharing with a hidden reminder-list folder",
         {{"My Notes", 0}, {"Holidays", 1}, {"Work", 2}, {"Home", 3}, {"Errands", 4}, {"Garden", 4}},
         3, 0, {"Garden", "My Notes", "Work", "Home"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE notefolder SET orderidx=100+idx")));
        for (const auto& [title, n] : c.numbers)
            ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE notefolder SET orderidx=%1 WHERE title='%2'")
                                            .arg(n)
                                            .arg(QLatin1String(title))));
        const QMap<QString, Stored> before = storedFolders();
        EditFolderListDlg* dlg = openEditFolders();
        ASSERT_TRUE(dlg);
        dragRow(*dlg, c.from, c.to, false);
        EXPECT_EQ(shownRows(*dlg), c.after);
        ASSERT_EVENTUALLY(dlg->logic().writesPending() == 0);
        EXPECT_EQ(shownRows(*dlg), c.after);

        const QMap<QString, Stored> after = storedFolders();
        EXPECT_EQ(storedOrder(after), c.after);
        QSet<int> numbers;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (it->hidden) {
                EXPECT_EQ(it->orderidx, before.value(it.key()).orderidx) << it.key().toStdString();
            }
            EXPECT_FALSE(numbers.contains(it->orderidx)) << it.key().toStdString() << " shares " << it->orderidx;
            numbers.insert(it->orderidx);
        }
        shot(QStringLiteral("edit-folders-shared-number"));
        folders()->popover()->dismiss();
        ASSERT_EVENTUALLY(!folders()->popover() || !folders()->popover()->isVisible());
    }
}

VQ_IN_BOTH_ORIENTATIONS(EditFoldersOrder);
