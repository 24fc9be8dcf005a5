// The month calendar as the note list meets it: a fake list as delegate, the
// pager's lazily built pages, the header, Today, the picker's answer, folder
// changes and the drop-target calls.

#include "MonthTestSupport.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/PagingScroller.h"
#include "calendar/monthlayout/MonthPages.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/Function.h"

#include <QTest>

using namespace MonthTest;

namespace {

// Stands in for the note list.
class FakeList : public CalendarViewDelegate {
public:
    QList<int> closes;
    QList<double> pickerDates;
    struct Select { std::optional<double> date; bool longTap; };
    QList<Select> selections;
    void Response_CalendarView(int code) override { closes << code; }
    void Response_CalendarView_ShowDatePicker(int, double date) override { pickerDates << date; }
    // An empty date means that no day is picked any more, so the optional is stored as it came and
    // a test can tell a cleared day from a picked one.
    void Response_CalendarView_SelectDate(std::optional<double> date, bool isLongTab) override
    {
        selections.append({date, isLongTab});
    }
};

class Calendar : public MonthEnvTest {
protected:
    // The size leaves 700 by 500 points for the month under the 44-point header, so a cell of a
    // five-row month is 100 by 100. The delegate is the fixture's own list, which outlives the
    // view each test holds.
    std::unique_ptr<CalendarView> open(int folder = 0)
    {
        auto view = std::make_unique<CalendarView>(folder, QRect(0, 0, 700, 544));
        view->setDelegate(&list);
        return view;
    }
    // Ends the scroll at once instead of waiting for it, then runs the event loop so that queued
    // calls, such as notices of loaded items, arrive before the next check.
    static void settle(CalendarView& v)
    {
        v.monthView()->scroller()->finishAnimation();
        QCoreApplication::processEvents();
    }
    FakeList list;
};

int page(int y, int m) { return MonthPages::pageOf(y, m); }

} // namespace

TEST_F(Calendar, OpensOnTodaysMonthWithItsNeighbours)
{
    auto view = open();
    MonthCalendarScrollView* pager = view->monthView();
    EXPECT_EQ(pager->currentPage(), page(2021, 11));
    EXPECT_EQ(pager->builtPages(), (QList<int>{page(2021, 10), page(2021, 11), page(2021, 12)}));
    EXPECT_EQ(view->headerView()->title(), gFunction->getYearMonthStrFromDate(at(2021, 11, 1, 10)));
    // Cell 0 is Sunday 31 October, so the position equals the day of the month: 17 is 17 November.
    EXPECT_EQ(pager->currentPageView()->todayPos(), 17);
    EXPECT_EQ(pager->currentPageView()->selectedDayPos(), -1);
    EXPECT_FALSE(pager->pageControlUsed());
    EXPECT_EQ(view->monthView()->geometry(), QRect(0, 44, 700, 500));
    EXPECT_EQ(view->headerView()->geometry(), QRect(0, 0, 700, 44));
    EXPECT_EQ(view->headerView()->btnToday()->geometry(), QRect(20, 0, 80, 44));
    EXPECT_EQ(view->headerView()->btnTitle()->geometry(), QRect(280, 0, 140, 44));
    EXPECT_EQ(view->headerView()->btnCancel()->geometry(), QRect(646, 0, 54, 44));
    // Every built page asked for its items.
    EXPECT_EQ(fake.requests().size(), 3);
}

TEST_F(Calendar, DatesOutsideTheRangeOpenTheNearestEndPage)
{
    struct Case { double now; int page; };
    // June 2051 would be page 1818, past the last page 1728, and June 1890 would be page -114, so
    // both have to be brought back to an end.
    const Case cases[] = {{at(2051, 6, 1, 12), MonthPages::kLastPage}, {at(1890, 6, 1, 12), 0}};
    for (const Case& c : cases) {
        // The clock moves before the view is built, since the view picks its first page from the
        // current date.
        setNow(c.now);
        auto view = open();
        EXPECT_EQ(view->monthView()->currentPage(), c.page);
        EXPECT_FALSE(view->headerView()->title().isEmpty());
        ASSERT_NE(view->monthView()->currentPageView(), nullptr);
        EXPECT_EQ(view->monthView()->builtPages().size(), 2);   // an end page has one neighbour
    }
}

TEST_F(Calendar, SwipeKeepsOnlyTheNeighboursAndRebuildsOnTheWayBack)
{
    auto view = open();
    MonthCalendarScrollView* pager = view->monthView();
    PagingScroller* s = pager->scroller();
    const int start = pager->currentPage();
    for (int i = 0; i < 3; ++i) {   // three swipes to the left: later months
        // Each swipe runs 450 of the 700 points, from 600 to 150, more than half a page, and is
        // settled before the next one starts, so each counts from a page at rest.
        s->beginDrag(600);
        s->dragTo(400);
        s->dragTo(200);
        s->endDrag(150);
        settle(*view);
    }
    EXPECT_EQ(pager->currentPage(), start + 3);
    EXPECT_EQ(pager->builtPages(), (QList<int>{start + 2, start + 3, start + 4}));
    EXPECT_EQ(view->headerView()->title(), gFunction->getYearMonthStrFromDate(at(2022, 2, 1, 10)));
    const int requestsBefore = int(fake.requests().size());
    // A swipe of 400 points to the right goes one month back. Page start + 1 had been dropped,
    // while start + 2 and start + 3 are still built, so only one load is due.
    s->beginDrag(100);
    s->dragTo(400);
    s->endDrag(500);
    settle(*view);
    EXPECT_EQ(pager->currentPage(), start + 2);
    EXPECT_EQ(pager->builtPages(), (QList<int>{start + 1, start + 2, start + 3}));
    EXPECT_EQ(fake.requests().size(), requestsBefore + 1);   // the discarded page reloads
    EXPECT_EQ(fake.requests().back().page, start + 1);
}

TEST_F(Calendar, HeaderButtonsReachTheList)
{
    auto view = open();
    view->headerView()->btnCancel()->click();
    EXPECT_EQ(list.closes, QList<int>{0});
    // The point is in column 3 of row 1: cell 10, which is 10 November.
    view->monthView()->currentPageView()->tapAt(QPointF(350, 150));
    ASSERT_EQ(list.selections.size(), 1);
    EXPECT_EQ(list.selections[0].date, at(2021, 11, 10));
    view->headerView()->btnTitle()->click();
    ASSERT_EQ(list.pickerDates.size(), 1);
    EXPECT_DOUBLE_EQ(list.pickerDates[0], at(2021, 11, 10));   // the selected day
    view->monthView()->currentPageView()->tapAt(QPointF(350, 150));
    view->headerView()->btnTitle()->click();
    EXPECT_DOUBLE_EQ(list.pickerDates[1], at(2021, 11, 1));    // else the 1st of the month
}

TEST_F(Calendar, TodayScrollsBackAndReportsNoDate)
{
    auto view = open();
    view->selectDayPicker(at(2013, 3, 1));
    // Checked before settle(): March 2013 lies 104 pages back, the scroll is still under way, and
    // the flag stays up until it ends.
    EXPECT_TRUE(view->monthView()->pageControlUsed());
    settle(*view);
    EXPECT_FALSE(view->monthView()->pageControlUsed());
    EXPECT_EQ(view->monthView()->currentPage(), page(2013, 3));
    EXPECT_EQ(view->monthView()->builtPages(), (QList<int>{page(2013, 2), page(2013, 3), page(2013, 4)}));
    view->headerView()->btnToday()->click();
    settle(*view);
    EXPECT_EQ(view->monthView()->currentPage(), page(2021, 11));
    ASSERT_FALSE(list.selections.isEmpty());
    EXPECT_FALSE(list.selections.back().date.has_value());
    EXPECT_EQ(view->headerView()->title(), gFunction->getYearMonthStrFromDate(at(2021, 11, 1, 10)));
}

TEST_F(Calendar, MoveToThePageShownClearsTheFlagAtOnce)
{
    auto view = open();
    view->selectDayPicker(at(2021, 11, 20));
    // The page does not move, so no scroll will end and lower the flag; it has to be down as soon
    // as the call returns.
    EXPECT_FALSE(view->monthView()->pageControlUsed());
    EXPECT_FALSE(view->monthView()->scroller()->isAnimating());
    view->OnToday();
    EXPECT_FALSE(view->monthView()->pageControlUsed());
}

TEST_F(Calendar, FolderChangeReloadsEveryBuiltPage)
{
    auto view = open(3);
    view->monthView()->currentPageView()->tapAt(QPointF(350, 150));
    const int before = int(fake.requests().size());
    view->changeFolderIdx(9);
    EXPECT_EQ(fake.requests().size(), before + 3);
    for (int i = before; i < before + 3; ++i)
        EXPECT_EQ(fake.requests().at(i).folderIdx, 9);
    EXPECT_EQ(view->monthView()->currentPageView()->selectedDayPos(), -1);
    EXPECT_EQ(view->monthView()->folderIdx(), 9);
}

// The list changed its folder's items (a drop, a quick entry, an edit) and
// reloads the calendar for the folder it still shows, still filtered to the
// picked day: the day stays picked, silently, and still goes when its month
// is paged away from.
TEST_F(Calendar, AReloadOfTheFolderShownKeepsThePickedDay)
{
    auto view = open(3);
    settle(*view);
    // The checks after the reload read through this same pointer, so they also rely on the reload
    // refilling the page widget and not replacing it.
    MonthCalendarSubView* shown = view->monthView()->currentPageView();
    shown->tapAt(QPointF(350, 150));
    const std::optional<QDate> picked = shown->selectedDay();
    const int pickedPos = shown->selectedDayPos();
    ASSERT_TRUE(picked.has_value());
    ASSERT_GE(pickedPos, 0);
    const qsizetype reports = list.selections.size();
    const int before = int(fake.requests().size());

    view->changeFolderIdx(3);
    EXPECT_EQ(fake.requests().size(), before + 3);
    for (int i = before; i < before + 3; ++i)
        EXPECT_EQ(fake.requests().at(i).folderIdx, 3);
    EXPECT_EQ(shown->selectedDay(), picked);
    EXPECT_EQ(shown->selectedDayPos(), pickedPos);
    EXPECT_EQ(view->getSelectedRect(), shown->metrics().selectedRect(pickedPos));
    EXPECT_EQ(list.selections.size(), reports);

    // Paging to December drops the picked day with one report that has an empty date. The picker's
    // 5 December only chooses the month, else a second report would follow.
    view->selectDayPicker(at(2021, 12, 5));
    settle(*view);
    ASSERT_EQ(list.selections.size(), reports + 1);
    EXPECT_FALSE(list.selections.back().date.has_value());
}

TEST_F(Calendar, DropTargetTakesPointsBelowTheHeader)
{
    auto view = open();
    EXPECT_TRUE(view->checkOveredTile(150, 44 + 50));   // 1 November
    EXPECT_EQ(view->dropOffTile(), at(2021, 11, 1));
    // 520 points under the header is past the five rows of 100 points, so no cell is hit.
    EXPECT_FALSE(view->checkOveredTile(150, 44 + 520));
    EXPECT_FALSE(view->checkOveredTile(150, 20));   // on the header
    // A cell is targeted again first, so that the cancel has something to forget; dropOffTile()
    // had already used up the earlier one.
    EXPECT_TRUE(view->checkOveredTile(150, 100));
    view->dropCancel();
    EXPECT_FALSE(view->dropOffTile().has_value());
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(Calendar, DISABLED_PNG_CalendarPng)
{
    gFunction->isKorea = true;
    // Set before open(), because building the pages already asks for items. In the November page
    // the window begins on 31 October, a 25-hour day, so nine times 86400 seconds reach 8 November
    // 23:00 and the event runs from 09:00 to 10:00 on 9 November.
    fake.items = [](int, double begin, double) {
        QList<Data_Note> items;
        Data_Note e = item(2, begin + 9 * 86400 + 36000, begin + 9 * 86400 + 39600, QStringLiteral("Dentist"));
        e.setCalColor(QColor(220, 80, 80));
        items << e;
        items << item(1, begin + 20 * 86400 + 3600, std::nullopt, QStringLiteral("Report due"));
        return items;
    };
    auto view = open();
    // Delivers the notices of the loads, so that the items are in the page before it is drawn.
    QCoreApplication::processEvents();
    view->monthView()->currentPageView()->selectDate(QDate(2021, 11, 9), false);
    writePng(view.get(), QStringLiteral("calendar_view"));
    gFunction->isKorea = false;
}
