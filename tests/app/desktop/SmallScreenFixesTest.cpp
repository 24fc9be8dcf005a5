// Small things of the running app's screens: an alarm of one hour or one
// day reads in the singular on the alarm wheels; Escape closes the quick memo;
// the folder panel's settings, sync and edit buttons stand out from the desktop.

#include "AppFixture.h"
#include "Eventually.h"

#include "calendar/options/AlarmSetting.h"
#include "calendar/options/TodoSetting.h"
#include "editor/info/TodoInfo.h"
#include "editor/screen/TextEditor.h"
#include "platform/core/Clock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/WheelPicker.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QTextEdit>
#include <QTest>

namespace {

// Clicks as the mouse does on the widget's own window (a popover lies on
// the top-level window, over the interface): at the widget under the point.
void clickOnWindow(QWidget* w, const QPoint& at)
{
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, at);
    QWidget* target = top->childAt(p);
    if (!target)
        target = w;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(top, p));
    QCoreApplication::processEvents();
}

class SmallScreenFixes : public AppFixture {
protected:
    NavController* openOptions()
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        TodoInfo* panel = e && e->editor() ? dynamic_cast<TodoInfo*>(e->editor()->infoPanel()) : nullptr;
        if (!panel)
            return nullptr;
        clickAt(panel, panel->rect().center());
        (void)QTest::qWaitFor([panel] { return panel->popoverController() && panel->popoverController()->isVisible(); },
                              kEventuallyMs);
        Popover* pop = panel->popoverController();
        return pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
    }
};

} // namespace

TEST_F(SmallScreenFixes, OneHourAndOneDayBeforeReadInTheSingular)
{
    struct Case {
        int unit;    // 3 hours, 4 days
        int count;   // the amount less one
        const char* shown;
    };
    const Case cases[] = {{3, 0, " hour before "}, {4, 0, " day before "}, {3, 1, " hours before "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Data_Note item = typedItem(1, QStringLiteral("call the bank %1").arg(&c - cases));
        item.setNodate(0);
        item.setDuedate(Clock::now() + 3 * 86400);
        item.setAlarm(true);
        item.setAlarmvalunit(c.unit);
        item.setAlarmvalcount(c.count);
        ASSERT_TRUE(openStored(item));
        NavController* nav = openOptions();
        ASSERT_TRUE(nav);
        auto* options = qobject_cast<TodoSetting*>(nav->root());
        ASSERT_TRUE(options);
        // The alarm row, clicked.
        GroupedTable* rows = options->table();
        clickOnWindow(rows->viewport(), rows->rowRect({0, 2}).center());
        ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
        auto* alarm = qobject_cast<AlarmSetting*>(nav->top());
        ASSERT_TRUE(alarm);
        WheelPicker* wheels = alarm->amountWheel();
        EXPECT_EQ(wheels->rows(1).value(wheels->selectedRow(1)), QString::fromUtf8(c.shown));
        EXPECT_EQ(wheels->rows(0).value(wheels->selectedRow(0)), QString::number(c.count + 1));
        shot(QStringLiteral("alarm-wheels"));
        pressEscape();
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(main()->editor() == nullptr);
    }
}

// The quick memo opened by its button closes on Escape, typed in its text pad
// or with nothing focused in it.
TEST_F(SmallScreenFixes, EscapeClosesTheQuickMemo)
{
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing);
        DrawnButton* button = folders()->quickMemoButton();
        ASSERT_TRUE(button && button->isVisible());
        QWidget* top = window()->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
        ASSERT_EVENTUALLY(main()->dashboardPanel() != nullptr && main()->dashboardPanel()->view()->isVisible());
        QWidget* overlay = main()->dashboardPanel()->view();
        if (typing) {
            auto* pad = overlay->findChild<QTextEdit*>();
            ASSERT_TRUE(pad);
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, pad->mapTo(top, pad->rect().center()));
            ASSERT_EVENTUALLY(pad->hasFocus());
        }
        shot(QStringLiteral("quick-memo-open"));
        pressEscape();
        ASSERT_EVENTUALLY(main()->dashboardPanel() == nullptr);
    }
}

namespace {

double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

} // namespace

// The gear, sync and pencil under the folder tiles read against the blue
// desktop in both orientations: their strokes stand three times off it.
TEST_F(SmallScreenFixes, TheFolderPanelsBottomButtonsStandOutFromTheDesktop)
{
    QWidget* top = window()->window();
    // The strongest contrast between the button's strokes and the ground
    // just outside it, on the window as shown.
    auto contrast = [top](QWidget* b) {
        const QImage shown = top->grab().toImage();
        const QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
        QList<double> ground;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y : {r.top() - 2, r.bottom() + 2})
                if (shown.rect().contains(x, y))
                    ground << luminance(shown.pixel(x, y));
        if (ground.isEmpty())
            return 0.0;
        std::sort(ground.begin(), ground.end());
        const double g = ground[ground.size() / 2];
        double best = 1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const double l = luminance(shown.pixel(x, y));
                best = std::max(best, (std::max(l, g) + 0.05) / (std::min(l, g) + 0.05));
            }
        return best;
    };
    for (const InterfaceOrientation o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight}) {
        ASSERT_TRUE(turnTo(o));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        const FolderView* panel = folders();
        ASSERT_TRUE(panel);
        for (DrawnButton* b : {panel->setupButton(), panel->syncButton(), panel->editFoldersButton()}) {
            SCOPED_TRACE(b->accessibleDescription().toStdString());
            ASSERT_TRUE(b->isVisible());
            // Polled: the panel may still be fading in after the turn.
            EXPECT_TRUE(QTest::qWaitFor([&] { return contrast(b) >= 3.0; }, kEventuallyMs)) << contrast(b);
        }
        shot(o == InterfaceOrientation::Portrait ? QStringLiteral("folder-panel-buttons-portrait")
                                                 : QStringLiteral("folder-panel-buttons-landscape"));
    }
}
