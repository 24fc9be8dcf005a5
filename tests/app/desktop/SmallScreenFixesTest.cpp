// Small things of the running app's screens: an alarm of one hour or one
// day reads in the singular on the alarm wheels.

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
