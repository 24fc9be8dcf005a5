// Popovers that point at a place, when the window turns (Ctrl+R on the
// window) from either orientation: the list's folder settings (with and
// without the lock's keypad up) keep pointing at the settings button, the
// month calendar's menu of a day pressed long at that day, and the map
// dialog at the attach button, each at its place after the turn.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "editor/map/MapDlg.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/InterfaceWindow.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight or a month's end still shows the month of the day it presses.
const QDate kToday(2031, 3, 12);

class AnchoredPopoverTurn : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    void TearDown() override
    {
        gSettings.OPT_PASSCODELOCK.clear();
        AppFixture::TearDown();
    }
    // A press of the mouse on the window where a point of the widget is.
    void press(QWidget* w, const QPoint& at)
    {
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, w->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    QRect inWindow(QWidget* w, const QRect& r) const { return QRect(w->mapTo(top(), r.topLeft()), r.size()); }
    QRect inWindow(QWidget* w) const { return inWindow(w, w->rect()); }
    static const char* name(InterfaceOrientation o)
    {
        return o == InterfaceOrientation::Portrait ? "portrait" : "landscape";
    }
    InterfaceOrientation orientation() const { return app->mainWindow()->orientation(); }
};

using AnchoredPopoverTurned = InBothOrientations<AnchoredPopoverTurn>;

} // namespace

// A stored folder's title in the list's header opens its settings, which
// point at the settings button of the bottom bar; after a turn they point at
// the button's new place, and so they do with the lock's keypad up in them.
TEST_P(AnchoredPopoverTurned, FolderSettingsFollowTheSettingsButton)
{
    main()->showFolder(1);
    ASSERT_EVENTUALLY(list()->folderIdx() == 1 && !list()->isLoading());
    ASSERT_NE(list()->titleButton(), nullptr);
    tap(list()->titleButton());
    Popover* pop = nullptr;
    ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
    auto* nav = qobject_cast<NavController*>(pop->content());
    ASSERT_NE(nav, nullptr);
    auto* dlg = qobject_cast<FolderSettingDlg*>(nav->root());
    ASSERT_NE(dlg, nullptr);
    QWidget* button = list()->settingButton();
    EXPECT_EQ(pop->anchorRect(), inWindow(button));

    // Turned, and turned back.
    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(pressRotate());
        SCOPED_TRACE(std::string("turned to ") + name(orientation()));
        ASSERT_EQ(shownPopover(), pop);
        EXPECT_EQ(pop->anchorRect(), inWindow(button));
        expectPointsAt(pop, inWindow(button));
        shot(QStringLiteral("folder-settings-turned-%1").arg(QLatin1String(name(orientation()))));
    }

    // The lock switched on with no passcode set: the keypad comes up in the settings.
    FolderSettingsView_Basic* basic = dlg->viewBasic();
    DecoratedTable* table = basic->table();
    const TableIndex lock = basic->indexOf(FolderSettings::BasicRow::Lock);
    ASSERT_TRUE(lock.isValid());
    for (int i = 0; i < 8 && table->switchRect(lock).bottom() > table->viewport()->height(); ++i)
        wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
    press(table->viewport(), table->switchRect(lock).center());
    PasscodeView* pad = nullptr;
    ASSERT_EVENTUALLY((pad = basic->findChild<PasscodeView*>()) != nullptr && pad->isVisible());
    ASSERT_TRUE(pressRotate());
    SCOPED_TRACE(std::string("keypad up, turned to ") + name(orientation()));
    ASSERT_EQ(shownPopover(), pop);
    EXPECT_EQ(pop->anchorRect(), inWindow(button));
    expectPointsAt(pop, inWindow(button));
    // The keypad's last row is not cut at the popover's foot (its keys' art
    // runs a few points past the sides by design).
    const QRect panel = pop->panelRect();
    for (int key : {10, 11}) {
        const QRect k = inWindow(pad->key(key));
        EXPECT_TRUE(panel.top() <= k.top() && k.bottom() <= panel.bottom() && panel.contains(k.center()))
            << "key " << key << " at " << k.y() << ".." << k.bottom() << ", panel " << panel.y() << ".."
            << panel.bottom();
    }
    shot(QStringLiteral("folder-settings-keypad-turned-%1").arg(QLatin1String(name(orientation()))));
}

// The 15th of the month pressed long on the month calendar: its menu of
// kinds points at the 15th, and still does after a turn lays the calendar
// out again.
TEST_P(AnchoredPopoverTurned, TheMenuOfADayPressedLongPointsAtThatDay)
{
    main()->showFolder(0);
    ASSERT_EVENTUALLY(list()->folderIdx() == 0 && !list()->isLoading());
    tap(list()->calendarButton());
    CalendarView* calendar = nullptr;
    ASSERT_EVENTUALLY((calendar = list()->findChild<CalendarView*>()) != nullptr && calendar->isVisible());
    const QDate day(kToday.year(), kToday.month(), 15);
    // The day's cell on the shown month page, in the window.
    auto cellOfDay = [&]() -> QRect {
        MonthCalendarSubView* page = calendar->monthView()->currentPageView();
        if (!page)
            return {};
        const int cell = page->grid().cellOfDate(day);
        return cell < 0 ? QRect() : inWindow(page, page->metrics().cellRect(cell).toAlignedRect());
    };
    QRect cell = cellOfDay();
    ASSERT_FALSE(cell.isEmpty());
    QTest::mousePress(top()->windowHandle(), Qt::LeftButton, {}, cell.center());
    Popover* pop = nullptr;
    ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);   // held past the long press
    QTest::mouseRelease(top()->windowHandle(), Qt::LeftButton, {}, cell.center());
    auto* menu = qobject_cast<PopupMenuCtrl*>(pop->content());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuType(), 16);
    EXPECT_TRUE(cell.contains(pop->anchorRect().center()));

    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(pressRotate());
        SCOPED_TRACE(std::string("turned to ") + name(orientation()));
        ASSERT_EQ(shownPopover(), pop);
        cell = cellOfDay();
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_TRUE(cell.contains(pop->anchorRect().center()))
            << "points at " << pop->anchorRect().center().x() << "," << pop->anchorRect().center().y()
            << ", the 15th at " << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height();
        expectPointsAt(pop, pop->anchorRect());
        shot(QStringLiteral("day-menu-turned-%1").arg(QLatin1String(name(orientation()))));
    }
}

// The map dialog, opened from the attach button's menu, points at the
// attach button after a turn too.
TEST_P(AnchoredPopoverTurned, TheMapDialogFollowsTheAttachButton)
{
    Data_Note note = typedItem(0, QStringLiteral("Where we met"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Where we met\nby the lake")));
    QWidget* attach = editor()->button(QStringLiteral("attach"));
    ASSERT_NE(attach, nullptr);
    tap(attach);
    Popover* menuPop = nullptr;
    ASSERT_EVENTUALLY((menuPop = shownPopover()) != nullptr);
    auto* rows = qobject_cast<PopupMenuCtrl*>(menuPop->content());
    ASSERT_NE(rows, nullptr);
    // The map's row: the third with a camera row, else the second.
    tap(rows->button(rows->menuType() == 7 ? 2 : 1));
    Popover* pop = nullptr;
    ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr && qobject_cast<MapDlg*>(pop->content()) != nullptr);
    expectPointsAt(pop, inWindow(attach));

    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(pressRotate());
        SCOPED_TRACE(std::string("turned to ") + name(orientation()));
        ASSERT_EQ(shownPopover(), pop);
        ASSERT_TRUE(attach->isVisible());
        EXPECT_EQ(pop->anchorRect(), inWindow(attach));
        expectPointsAt(pop, inWindow(attach));
        shot(QStringLiteral("map-dialog-turned-%1").arg(QLatin1String(name(orientation()))));
    }
    pressEscape();
    ASSERT_EVENTUALLY(shownPopover() == nullptr);
}

VQ_IN_BOTH_ORIENTATIONS(AnchoredPopoverTurned);
