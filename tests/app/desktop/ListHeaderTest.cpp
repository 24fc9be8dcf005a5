// The list's header in the running app: a click on the folder title opens the
// folder's settings, as the settings button does; a click on the status bar
// above it scrolls the list to its top, or to today's row in a diary; a scroll
// made while a folder's first rows are shown stays when the rest arrives; the
// first press of + on a window not yet in front opens the new note.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "../../store/list/HeldListRead.h"
#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/model/NoteListLoader.h"
#include "list/view/TodoMenuView.h"
#include "toolkit/controls/SegmentControl.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "platform/core/Clock.h"
#include "platform/ui/StatusBarStandIn.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "platform/popover/Popover.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"

#include <QLabel>
#include <QTest>

#include <optional>

namespace {

constexpr int kMyNotes = 1;   // the first folder of a new store (tile view)

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight still finds today's entry where it was put.
const QDate kToday(2031, 3, 12);

class ListHeader : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    ListPanelAdapter* adapter() const { return static_cast<ListPanelAdapter*>(main()->listPanel()); }
    void show(int folder)
    {
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    }
    static int addFolder(const QString& title, int view, int order)
    {
        return gDBAccess->insertFolderWithTitle(title, {}, {}, 1, 1, false, 0, 16, 0, view, order, 0, true, 0, 1,
                                                0x1111);
    }
    // count items of the kind in the folder, the n-th dated n days after the first day.
    static bool addItems(int folder, int kind, int count, double firstDay)
    {
        for (int n = 0; n < count; ++n) {
            Data_Note item = typedItem(kind, QStringLiteral("item %1").arg(n, 3, 10, QLatin1Char('0')), folder);
            item.setCreatedate(firstDay + n * 86400.0);
            item.setRegdate(firstDay + n * 86400.0);
            if (!gDBAccess->insertNoteWithNoteData(item, QStringLiteral("words"), QString()))
                return false;
        }
        return true;
    }
    // Turns the mouse wheel over the list, a notch at a time, down.
    void scrollDown(int notches)
    {
        NoteTable* table = list()->table();
        for (int i = 0; i < notches; ++i)
            wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
    }
    // A left click on the status bar's strip, on the window.
    void tapStatusBar()
    {
        auto* bar = window()->findChild<StatusBarStandIn*>();
        ASSERT_TRUE(bar && bar->isVisible());
        QWidget* top = window()->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, bar->mapTo(top, QPoint(bar->width() / 3, 10)));
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(ListHeader, TheFolderTitleOpensTheFolderSettingsAsTheSettingsButtonDoes)
{
    show(kMyNotes);
    QLabel* title = list()->titleLabel();
    ASSERT_TRUE(title && title->isVisible());
    clickAt(title, title->rect().center());
    Popover* pop = adapter()->settingsPopover();
    ASSERT_TRUE(pop);
    ASSERT_EVENTUALLY(pop->isVisible());
    auto* dlg = pop->findChild<FolderSettingDlg*>();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->model().folder().idx(), kMyNotes);
    shot(QStringLiteral("folder-title-opens-settings"));
}

// The status bar's tap: a list goes to its top, a diary (newest first) to the
// entry of today, below the ones dated later.
TEST_F(ListHeader, AClickOnTheStatusBarScrollsToTheTopOrToToday)
{
    const double today = gFunction->getDayBegin(Clock::now()) + 12 * 3600;
    struct Case {
        const char* title;
        int view;    // the folder's view: 0 tiles, 3 diary
        int order;
        int kind;
        double firstDay;
        bool toToday;
    };
    const Case cases[] = {
        {"Many tiles", 0, 1, 0, today - 150 * 86400.0, false},
        {"Long diary", 3, 2, 4, today - 60 * 86400.0, true},   // 60 days back, today, 59 days on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int folder = addFolder(QString::fromLatin1(c.title), c.view, c.order);
        ASSERT_GT(folder, 0);
        ASSERT_TRUE(addItems(folder, c.kind, 120, c.firstDay));
        show(folder);
        NoteTable* table = list()->table();
        scrollDown(60);
        const int scrolled = table->contentOffset();
        ASSERT_GT(scrolled, 0);
        tapStatusBar();
        if (!c.toToday) {
            EXPECT_EQ(table->contentOffset(), 0);
            continue;
        }
        const auto todayRow = list()->sections().todayIndexPath;
        ASSERT_TRUE(todayRow.has_value());
        ASSERT_EQ(list()->table()->rowItems(*todayRow).value(0)->title(), QStringLiteral("item 060"));
        EXPECT_GT(table->contentOffset(), 0);
        EXPECT_NE(table->contentOffset(), scrolled);
        // Today's entry at the top, under its section's header when it starts the section.
        const int top = table->rectForRow({todayRow->section, todayRow->row}).top() - table->contentOffset();
        EXPECT_GE(top, 0);
        EXPECT_LE(top, todayRow->row == 0 ? table->rectForHeader(todayRow->section).height() : 0);
        shot(QStringLiteral("status-bar-diary-today"));
    }
}

// A folder of tiles paints its first rows before the rest: a scroll made on
// them is where the whole list stays.
TEST_F(ListHeader, AScrollOnTheFirstTilesStaysWhenTheWholeListArrives)
{
    const int folder = addFolder(QStringLiteral("Many tiles"), 0, 1);
    ASSERT_GT(folder, 0);
    ASSERT_TRUE(addItems(folder, 0, 300, Clock::now() - 400 * 86400.0));
    ASSERT_EVENTUALLY(!list()->isLoading());
    std::optional<HeldListRead> hold(std::in_place);
    main()->showFolder(folder);
    ASSERT_TRUE(hold->waitHeld());
    ASSERT_EVENTUALLY(list()->folderIdx() == folder && list()->noteArray().size() == NoteListLoader::kFirstScreenRows);
    ASSERT_EQ(list()->currentFolder()->listviewmode(), 0);
    scrollDown(8);
    NoteTable* table = list()->table();
    const int scrolled = table->contentOffset();
    ASSERT_GT(scrolled, 0);
    hold->release();
    ASSERT_EVENTUALLY(list()->noteArray().size() == 300 && !list()->isLoading());
    EXPECT_EQ(table->contentOffset(), scrolled);
    hold.reset();
}

// Today's All tab opens with the list's first section header in sight under
// the quick entry, not scrolled away above it.
TEST_F(ListHeader, TodaysAllTabOpensWithItsFirstHeaderInSight)
{
    const double now = Clock::now();
    for (int n = 0; n < 3; ++n) {
        Data_Note overdue = typedItem(1, QStringLiteral("overdue %1").arg(n), 0);
        overdue.setNodate(0);
        overdue.setDuedate(now - (n + 2) * 86400.0);
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(overdue, QString(), QString()));
        Data_Note due = typedItem(1, QStringLiteral("due today %1").arg(n), 0);
        due.setNodate(0);
        due.setDuedate(gFunction->getDayBegin(now) + 23 * 3600.0);
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(due, QString(), QString()));
    }
    show(-2);
    ASSERT_TRUE(list()->todoMenu());
    QWidget* all = list()->todoMenu()->segment()->segmentButton(0);
    ASSERT_TRUE(all && all->isVisible());
    QWidget* top = window()->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, all->mapTo(top, all->rect().center()));
    ASSERT_EVENTUALLY(list()->todoMenu()->currentTabIdx() == 0 && !list()->isLoading());
    ASSERT_GE(list()->sections().sectionCount(), 1);
    NoteTable* table = list()->table();
    const QRect header = table->rectForHeader(0);
    ASSERT_GT(header.height(), 0);
    EXPECT_LE(table->contentOffset(), header.top()) << "the first header is scrolled away";
    shot(QStringLiteral("today-all-first-header"));
}

// Started, the window is not in front until it is first clicked: when that
// click is on +, the new note opens all the same, its body taking the keys
// typed next (it comes into editing with the window, not closing at once).
TEST_F(ListHeader, TheFirstPressOfPlusOnAWindowNotYetInFrontOpensTheNewNote)
{
    show(kMyNotes);
    QWidget inFront;
    inFront.resize(200, 100);
    inFront.show();
    inFront.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&inFront));
    ASSERT_FALSE(window()->isActiveWindow());
    QWidget* top = window()->window();
    QWidget* plus = list()->addButton();
    ASSERT_TRUE(plus && plus->isVisible());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, plus->mapTo(top, plus->rect().center()));
    // The window system brings the clicked window to the front.
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    QCoreApplication::processEvents();
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && !editor()->session().isEditMode);
    for (char c : QByteArray("milk"))
        QTest::keyClick(top->windowHandle(), c);
    QCoreApplication::processEvents();
    shot(QStringLiteral("first-plus-new-note"));
    ASSERT_TRUE(editor() && editor()->isShowedEditor());
    EXPECT_TRUE(main()->isShowTextView() && !main()->isEditorHidden());
    EXPECT_TRUE(editor()->body()->hasFocus());
    EXPECT_TRUE(editor()->body()->hasText()) << "the keys typed went nowhere";
}
