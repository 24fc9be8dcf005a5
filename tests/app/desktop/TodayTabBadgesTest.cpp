// The badges follow what the user does on the Today tabs of the running app,
// in both orientations: a to-do dragged from the Today tab onto the Tomorrow
// tab, to-dos ticked done on the Tomorrow tab, its only to-do dragged into
// the trash, a to-do dragged onto a locked folder's tile (whose notes the
// tabs leave out behind a passcode), and edit mode's Delete and Move each
// leave the folder tiles and the tabs counting what is stored.

#include "AppFixture.h"
#include "ChooserRows.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "list/drag/ListDrag.h"
#include "list/model/TodoTabs.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/TodoMenuView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/TodayButton.h"
#include "store/DBAccess.h"
#include "toolkit/controls/SegmentControl.h"

#include <QDateTime>
#include <QLabel>
#include <QTest>

namespace {

constexpr int kTodayTab = 1;
constexpr int kTomorrowTab = 2;

double at(const QDate& day, int hour, int minute)
{
    return double(QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch());
}

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight still finds its to-dos on the tabs they were made for.
const QDate kToday(2031, 3, 12);

class TodayTabBadges : public InBothOrientations<AppFixture> {
protected:
    PinnedClock pinned{kToday};
    NoteTable* table() const { return list()->table(); }
    QWidget* viewport() const { return table()->viewport(); }

    void TearDown() override
    {
        gSettings.OPT_PASSCODELOCK.clear();
        InBothOrientations<AppFixture>::TearDown();
    }
    static int addFolder(const QString& title, bool locked = false)
    {
        const int folder =
            gDBAccess->insertFolderWithTitle(title, {}, {}, 1, 1, locked, 0, 16, 0, 0, 0, 0, true, 0, 0, 0x1111);
        EXPECT_GE(folder, 1);
        return folder;
    }
    static int addTodo(const QString& title, int folder, double due)
    {
        Data_Note todo = typedItem(1, title, folder);
        todo.setNodate(0);
        todo.setDuedate(due);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(todo, title, title);
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->idx() : -1;
    }
    // The Today folder with `tab` chosen by a click on the tab, its list shown.
    void showTodayTab(int tab)
    {
        folders()->refreshAllFoldeInfo();
        main()->showFolder(-2);
        ASSERT_EVENTUALLY(list()->folderIdx() == -2 && !list()->isLoading() && list()->todoMenu());
        clickTodayTab(tab);
    }
    QString tileBadge(int folder) const
    {
        FolderItem* tile = folders()->itemForFolder(folder);
        if (!tile)
            return QStringLiteral("no tile");
        return tile->badgeVisible() ? tile->overdueText() : QStringLiteral("none");
    }
    QString tileCount(int folder) const
    {
        FolderItem* tile = folders()->itemForFolder(folder);
        return tile ? tile->countText() : QStringLiteral("no tile");
    }
    int tomorrowBadge() const { return list()->todoMenu() ? list()->todoMenu()->countTomorrow() : -1; }
    int todayBadge() const { return list()->todoMenu() ? list()->todoMenu()->countToday() : -1; }
    int tabBadge(int tab) const { return tab == kTodayTab ? todayBadge() : tomorrowBadge(); }
    // Whether the list shows a row of the title.
    bool listed(const QString& title) const
    {
        for (int s = 0; s < table()->sectionCount(); ++s)
            for (int r = 0; r < table()->rowCount(s); ++r)
                for (const Data_Note* item : table()->rowItems({s, r}))
                    if (item->title() == title)
                        return true;
        return false;
    }

    // The viewport point of the row showing the title, scrolled into view.
    std::optional<QRect> rowOf(const QString& title)
    {
        for (int s = 0; s < table()->sectionCount(); ++s)
            for (int r = 0; r < table()->rowCount(s); ++r) {
                const QList<const Data_Note*> items = table()->rowItems({s, r});
                if (items.isEmpty() || items.first()->title() != title)
                    continue;
                table()->scrollToRow({s, r}, true);
                QCoreApplication::processEvents();
                return table()->rectForRow({s, r}).translated(0, -table()->contentOffset());
            }
        return std::nullopt;
    }
    QPoint inViewport(QWidget* w, const QPoint& p) const
    {
        return viewport()->mapFrom(window(), w->mapTo(window(), p));
    }
    // Held until the drag starts, moved in steps, released: as a mouse drags.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        ASSERT_EVENTUALLY(table()->holdsRow());
        QTest::mouseMove(viewport(), from + QPoint(6, 0));
        ASSERT_EVENTUALLY(list()->drag()->isDragging());
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(viewport(), from + QPoint(6, 0) + (to - from - QPoint(6, 0)) * i / 8);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    }
};

} // namespace

TEST_P(TodayTabBadges, ADropOnTheTomorrowTabRecountsTheFolderTileAndTheTabs)
{
    const QDate today = kToday;
    const int invoices = addFolder(QStringLiteral("Invoices"));
    const int moved = addTodo(QStringLiteral("pay the printer"), invoices, at(today, 23, 59));
    addTodo(QStringLiteral("send the quote"), invoices, at(today, 23, 59));
    showTodayTab(kTodayTab);
    ASSERT_EVENTUALLY_EQ(tileBadge(invoices), QStringLiteral("2"));
    ASSERT_EVENTUALLY_EQ(todayBadge(), 2);
    ASSERT_EVENTUALLY_EQ(tomorrowBadge(), 0);

    const std::optional<QRect> row = rowOf(QStringLiteral("pay the printer"));
    ASSERT_TRUE(row);
    SegmentControl* tabs = list()->todoMenu()->segment();
    const QPoint onTomorrow =
        inViewport(tabs, QPoint(int(tabs->width() * (kTomorrowTab + 0.5) / 5), tabs->height() / 2));
    drag(row->center(), onTomorrow);
    ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(moved)->duedate() == at(today.addDays(1), 23, 59));

    ASSERT_EVENTUALLY_EQ(tileBadge(invoices), QStringLiteral("1"));
    ASSERT_EVENTUALLY_EQ(tomorrowBadge(), 1);
    ASSERT_EVENTUALLY_EQ(todayBadge(), 1);
    ASSERT_EVENTUALLY_EQ(folders()->todayButton()->todayCount(), 1);
    shot(QStringLiteral("today-tab-drop-badges"));
}

TEST_P(TodayTabBadges, TickingToDosOnTheTomorrowTabRecountsItsBadge)
{
    const QDate tomorrow = kToday.addDays(1);
    const int travel = addFolder(QStringLiteral("Travel Diary"));
    const QStringList titles = {QStringLiteral("book the ferry"), QStringLiteral("pack the tent"),
                                QStringLiteral("charge the lamp")};
    for (const QString& title : titles)
        addTodo(title, travel, at(tomorrow, 10, 0));
    showTodayTab(kTomorrowTab);
    ASSERT_EVENTUALLY_EQ(tomorrowBadge(), 3);

    // The check buttons of two rows, clicked as the mouse clicks them.
    for (const QString& title : titles.mid(0, 2)) {
        const std::optional<QRect> row = rowOf(title);
        ASSERT_TRUE(row) << title.toStdString();
        clickAt(viewport(), QPoint(25, row->top() + 27));
    }
    ASSERT_EVENTUALLY(gDBAccess->getNoteCountWithStatus(kTomorrowTab) == 1);
    ASSERT_EVENTUALLY_WITHIN(tomorrowBadge() == 1, 8000);
    EXPECT_EQ(tileBadge(travel), QStringLiteral("none"));
    shot(QStringLiteral("tomorrow-tab-ticked-badges"));
}

TEST_P(TodayTabBadges, TheTomorrowTabsOnlyToDoDeletedLeavesNoBadge)
{
    const QDate tomorrow = kToday.addDays(1);
    const int travel = addFolder(QStringLiteral("Travel Diary"));
    const int only = addTodo(QStringLiteral("renew the passport"), travel, at(tomorrow, 10, 0));
    showTodayTab(kTomorrowTab);
    ASSERT_EVENTUALLY_EQ(tomorrowBadge(), 1);
    ASSERT_EVENTUALLY_EQ(tileCount(travel), QStringLiteral("1"));

    // Dragged onto the trash at the foot of the list; the sheet's Delete.
    const std::optional<QRect> row = rowOf(QStringLiteral("renew the passport"));
    ASSERT_TRUE(row);
    QLabel* trash = list()->trashImage();
    drag(row->center(), inViewport(list(), trash->geometry().center()));
    ASSERT_EVENTUALLY(alerts.count() == 1);
    alerts.answer(0);
    ASSERT_EVENTUALLY(!gDBAccess->getNoteWithIdx(only));

    ASSERT_EVENTUALLY_EQ(tomorrowBadge(), 0);
    ASSERT_EVENTUALLY_EQ(tileCount(travel), QStringLiteral("0"));
    EXPECT_EQ(tileBadge(travel), QStringLiteral("none"));
    shot(QStringLiteral("tomorrow-tab-deleted-badges"));
}

// Behind a passcode the tabs leave out the notes of locked folders: a to-do
// dropped on a locked folder's tile leaves the tab it was listed on.
TEST_P(TodayTabBadges, ADropOnALockedFoldersTileRecountsTheTabItLeft)
{
    struct Case {
        const char* name;
        int tab;
        int dayFromToday;
    };
    const Case cases[] = {
        {"from the Tomorrow tab", kTomorrowTab, 1},
        {"from the Today tab", kTodayTab, 0},
    };
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    const QDate today = kToday;
    const int invoices = addFolder(QStringLiteral("Invoices"));
    const int vault = addFolder(QStringLiteral("Vault"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("file the receipts %1").arg(c.tab);
        const int moved = addTodo(title, invoices, at(today.addDays(c.dayFromToday), 23, 59));
        showTodayTab(c.tab);
        ASSERT_EVENTUALLY_EQ(tabBadge(c.tab), 1);
        ASSERT_EVENTUALLY(listed(title));

        const std::optional<QRect> row = rowOf(title);
        ASSERT_TRUE(row);
        FolderItem* tile = folders()->itemForFolder(vault);
        ASSERT_TRUE(tile);
        drag(row->center(), inViewport(tile, tile->rect().center()));
        ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(moved)->folderidx() == vault);

        ASSERT_EVENTUALLY(!listed(title));
        ASSERT_EVENTUALLY_EQ(tabBadge(c.tab), 0);
        EXPECT_EQ(folders()->todayButton()->todayCount(), 0);
        EXPECT_EQ(tileCount(invoices), QStringLiteral("0"));
        shot(QStringLiteral("locked-tile-drop-badges-%1").arg(c.tab));
    }
}

// Edit mode's Delete and Move, pressed on the window on a Today tab, recount
// the tiles of the folders the note left and joined and the tabs.
TEST_P(TodayTabBadges, EditModesDeleteAndMoveRecountTheTilesAndTheTabs)
{
    struct Case {
        const char* name;
        int tab;
        int dayFromToday;
        bool move;   // else deleted
        struct Counts {
            const char* invoicesBadge;
            const char* invoicesCount;
            const char* travelBadge;
            const char* travelCount;
            int tabBadge;
            int todayButton;
        } after;
    };
    const Case cases[] = {
        {"Delete on the Tomorrow tab", kTomorrowTab, 1, false, {"none", "0", "none", "0", 0, 0}},
        {"Move on the Today tab", kTodayTab, 0, true, {"none", "0", "1", "1", 1, 1}},
    };
    const QDate today = kToday;
    const int invoices = addFolder(QStringLiteral("Invoices"));
    const int travel = addFolder(QStringLiteral("Travel Diary"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("settle the bill %1").arg(c.tab);
        const int idx = addTodo(title, invoices, at(today.addDays(c.dayFromToday), 23, 59));
        showTodayTab(c.tab);
        ASSERT_EVENTUALLY_EQ(tabBadge(c.tab), 1);
        ASSERT_EVENTUALLY_EQ(tileCount(invoices), QStringLiteral("1"));
        ASSERT_EVENTUALLY(listed(title));

        tap(list()->editButton());
        ASSERT_EVENTUALLY(list()->isEdit());
        const std::optional<QRect> row = rowOf(title);
        ASSERT_TRUE(row);
        clickAt(viewport(), row->center());
        ASSERT_EQ(list()->selectNoteCount(), 1);
        if (c.move) {
            tap(list()->selectMoveButton());
            ASSERT_NO_FATAL_FAILURE(chooseInFolderChooser(shownFolderChooser(*list()->topBar()), travel));
            ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(idx)->folderidx() == travel);
        } else {
            tap(list()->selectDeleteButton());
            ASSERT_EVENTUALLY(alerts.count() == 1);
            alerts.answer(0);
            ASSERT_EVENTUALLY(!gDBAccess->getNoteWithIdx(idx));
        }

        ASSERT_EVENTUALLY(!list()->isEdit());
        ASSERT_EVENTUALLY_EQ(tileBadge(invoices), QString::fromLatin1(c.after.invoicesBadge));
        ASSERT_EVENTUALLY_EQ(tileCount(invoices), QString::fromLatin1(c.after.invoicesCount));
        ASSERT_EVENTUALLY_EQ(tileBadge(travel), QString::fromLatin1(c.after.travelBadge));
        ASSERT_EVENTUALLY_EQ(tileCount(travel), QString::fromLatin1(c.after.travelCount));
        ASSERT_EVENTUALLY_EQ(tabBadge(c.tab), c.after.tabBadge);
        ASSERT_EVENTUALLY_EQ(folders()->todayButton()->todayCount(), c.after.todayButton);
        shot(QStringLiteral("edit-mode-badges-%1").arg(c.move ? "move" : "delete"));
    }
}

VQ_IN_BOTH_ORIENTATIONS(TodayTabBadges);
