// The month calendar above the list in the running app: a day picked filters
// the list only while it can be seen, and the wheel and a mouse drag page
// the months without moving the main screen.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "calendar/month/CalendarHeaderView.h"
#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/month/MonthDatePicker.h"
#include "calendar/month/PagingScroller.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QDateTime>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <QWheelEvent>

namespace {

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight or a month's end still shows the month of the note.
const QDate kToday(2031, 3, 12);

class MonthCalendar : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    void SetUp() override
    {
        AppFixture::SetUp();
        // One note on a day of this month other than today.
        day = QDate(kToday.year(), kToday.month(), 15);
        Data_Note note;
        note.setTitle(QStringLiteral("dentist"));
        note.setFolderidx(0);
        note.setCreatedate(double(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch()));
        note.setRegdate(note.createdate());
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("dentist"), QStringLiteral("dentist")));
        main()->showFolder(-1);
        main()->showFolder(0);
        ASSERT_EVENTUALLY(list()->folderIdx() == 0 && !list()->isLoading() && hasDentist());
        all = int(list()->noteArray().size());
        ASSERT_GT(all, 1);
        list()->topBar()->OnCalendar();
        ASSERT_TRUE(calendar());
        pickDay();
    }
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    CalendarView* calendar() const { return list()->findChild<CalendarView*>(); }
    MonthCalendarScrollView* pager() const { return calendar()->monthView(); }
    bool hasDentist() const
    {
        for (const Data_Note& n : list()->noteArray())
            if (n.title() == QLatin1String("dentist"))
                return true;
        return false;
    }
    bool showsOnlyTheDay() const { return list()->noteArray().size() == 1 && hasDentist(); }
    bool showsAll() const { return !list()->isLoading() && int(list()->noteArray().size()) == all; }
    // Clicks the day's cell, as a user picks it.
    void pickDay()
    {
        MonthCalendarSubView* page = pager()->currentPageView();
        ASSERT_TRUE(page);
        const int cell = page->grid().cellOfDate(day);
        ASSERT_GE(cell, 0);
        QTest::mouseClick(page, Qt::LeftButton, {}, page->metrics().cellRect(cell).center().toPoint());
        ASSERT_EVENTUALLY(showsOnlyTheDay());
    }

    QDate day;
    int all = 0;
};

} // namespace

TEST_F(MonthCalendar, TheCloseButtonForgetsTheDayAndTheListShowsTheFolderAgain)
{
    calendar()->headerView()->btnCancel()->click();
    ASSERT_EVENTUALLY(!list()->isCalendarOpen() && showsAll());
    // Opening it again starts without a day.
    list()->topBar()->OnCalendar();
    ASSERT_TRUE(list()->isCalendarOpen());
    EXPECT_FALSE(list()->selectedCalendarDate().has_value());
}

TEST_F(MonthCalendar, AVerticalWheelPagesAndTheDayNoLongerFilters)
{
    const int start = pager()->currentPage();
    const QPoint at = pager()->currentPageView()->rect().center();
    wheel(pager()->currentPageView(), at, QPoint(0, -120));
    ASSERT_EVENTUALLY(pager()->currentPage() == start + 1 && !pager()->scroller()->isAnimating());
    ASSERT_EVENTUALLY(showsAll());
    EXPECT_FALSE(list()->selectedCalendarDate().has_value());
    // Back on the month, nothing is picked any more.
    wheel(pager()->currentPageView(), at, QPoint(0, 120));
    ASSERT_EVENTUALLY(pager()->currentPage() == start && !pager()->scroller()->isAnimating());
    EXPECT_FALSE(pager()->currentPageView()->selectedDay().has_value());
    EXPECT_TRUE(showsAll());
}

TEST_F(MonthCalendar, AMouseDragPagesTheMonthsAndLeavesTheMainScreenWhereItIs)
{
    const int start = pager()->currentPage();
    const QPointF mainOffset = main()->scrollView()->contentOffset();
    MonthCalendarSubView* page = pager()->currentPageView();
    const QPoint from = page->rect().center();
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    for (int dx = 20; dx <= 240; dx += 20)
        QTest::mouseMove(page, from - QPoint(dx, 0));
    QTest::mouseRelease(page, Qt::LeftButton, {}, from - QPoint(240, 0));
    ASSERT_EVENTUALLY(pager()->currentPage() == start + 1 && !pager()->scroller()->isAnimating());
    EXPECT_EQ(main()->scrollView()->contentOffset(), mainOffset);
    EXPECT_FALSE(main()->scrollView()->isDragging());
    ASSERT_EVENTUALLY(showsAll());
}

// The folder panel's small calendar opens Today with its month calendar.
class FolderPanelCalendar : public AppFixture {};

TEST_F(FolderPanelCalendar, AClickOnTheSmallCalendarOpensTodayAsTheCalendar)
{
    auto* panel = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_TRUE(panel);
    MonthDatePicker* small = panel->smallCalendar();
    QTest::mouseClick(small, Qt::LeftButton, {}, small->rect().center());
    ListView* list = static_cast<ListPanelAdapter*>(main()->listPanel())->list();
    ASSERT_EVENTUALLY(list->folderIdx() == -2 && list->isCalendarOpen());
}

namespace {

double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

} // namespace

// The small calendar's digits read against the desktop behind them: the
// darkest ink of a day of the month stands 4.5 times off its cell's ground.
TEST_F(FolderPanelCalendar, TheSmallCalendarsDigitsStandOutFromTheDesktop)
{
    auto* panel = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_TRUE(panel);
    MonthDatePicker* small = panel->smallCalendar();
    ASSERT_TRUE(small->isVisible());
    QWidget* top = window()->window();
    const QImage shown = top->grab(QRect(small->mapTo(top, QPoint(0, 0)), small->size())).toImage();
    const MiniMonthMetrics m = small->metrics();
    QList<double> ratios;
    for (int cell = 0; cell < small->grid().cellCount(); ++cell) {
        if (!small->grid().isInMonth(cell) || cell % 7 == small->grid().sundayPosOfCal)
            continue;
        const QRect r = m.dayRect(cell).toAlignedRect().intersected(shown.rect());
        double darkest = 1, lightest = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const double l = luminance(shown.pixel(x, y));
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        ratios << (lightest + 0.05) / (darkest + 0.05);
    }
    ASSERT_GE(ratios.size(), 20);
    std::sort(ratios.begin(), ratios.end());
    EXPECT_GE(ratios[ratios.size() / 2], 4.5);
    shot(QStringLiteral("small-calendar"));
}
