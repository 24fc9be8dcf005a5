// The month calendar of the Today folder, in both orientations: its header
// (title, close button) and its first week are in front, not under the
// Today tabs.

#include "AppFixture.h"
#include "Eventually.h"

#include "calendar/month/CalendarHeaderView.h"
#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/month/MonthDatePicker.h"
#include "calendar/monthlayout/MonthPageMetrics.h"
#include "list/view/ListView.h"
#include "list/view/TodoMenuView.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>

namespace {

class TodayCalendar : public InBothOrientations<AppFixture> {
protected:
    // True when a click at the widget's point would reach it (or a child).
    bool inFront(QWidget* w, const QPoint& at) const
    {
        const QPoint p = w->mapTo(window(), at);
        QWidget* hit = window()->childAt(p);
        const bool front = hit && (hit == w || w->isAncestorOf(hit));
        if (!front)
            ADD_FAILURE() << "under " << (hit ? hit->metaObject()->className() : "nothing") << " "
                          << (hit ? hit->objectName().toStdString() : std::string()) << " at " << p.x() << "," << p.y();
        return front;
    }
};

} // namespace

TEST_P(TodayCalendar, TheHeaderAndTheFirstWeekAreNotUnderTheTabs)
{
    auto* panel = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_TRUE(panel);
    MonthDatePicker* small = panel->smallCalendar();
    clickAt(small, small->rect().center());
    ListView* list = static_cast<ListPanelAdapter*>(main()->listPanel())->list();
    ASSERT_EVENTUALLY(list->folderIdx() == -2 && list->isCalendarOpen() && !list->isLoading());
    auto* calendar = list->findChild<CalendarView*>();
    ASSERT_TRUE(calendar);
    shot(QStringLiteral("today-month-calendar"));

    CalendarHeaderView* header = calendar->headerView();
    for (DrawnButton* b : {header->btnTitle(), header->btnCancel(), header->btnToday()}) {
        ASSERT_TRUE(b->isVisible());
        EXPECT_TRUE(inFront(b, b->rect().center())) << b->text().toStdString();
    }
    // Every day of the first week can be picked.
    MonthCalendarSubView* page = calendar->monthView()->currentPageView();
    ASSERT_TRUE(page);
    for (int cell = 0; cell < 7; ++cell) {
        const QRect r = page->metrics().cellRect(cell).toRect();
        EXPECT_TRUE(inFront(page, r.center())) << "cell " << cell;
        EXPECT_TRUE(inFront(page, QPoint(r.center().x(), r.top() + 2))) << "top of cell " << cell;
    }

    // The close button closes it, and the tabs come back.
    clickAt(header->btnCancel(), header->btnCancel()->rect().center());
    ASSERT_EVENTUALLY(!list->isCalendarOpen());
    ASSERT_TRUE(list->todoMenu());
    EXPECT_TRUE(list->todoMenu()->isVisible());
}

VQ_IN_BOTH_ORIENTATIONS(TodayCalendar);
