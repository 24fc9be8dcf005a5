// The month page's rules without widgets: page numbers, the grid, the layout
// of items into bar pieces, red days, geometry of taps and drops.

#include "calendar/monthlayout/MonthGrid.h"
#include "calendar/monthlayout/MonthLayout.h"
#include "calendar/monthlayout/MonthPageMetrics.h"
#include "calendar/monthlayout/MonthPages.h"
#include "calendar/monthlayout/MonthPickerLayout.h"
#include "calendar/monthlayout/MonthSelection.h"
#include "calendar/monthlayout/MonthTexts.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

namespace {

// Built on the first call and kept for the whole run. Zone and locale are fixed here, so the
// results do not hang on the machine's settings, and October 2021 has its clock change.
const FunctionDates& berlin()
{
    static const FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    return dates;
}

// A date that cannot be made comes out as 0.0 and does not stop the test, so a mistyped day shows
// up only as a wrong position.
double at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return berlin().getDateFromDay(y, mo, d, h, mi).value_or(0.0);
}

// Carries no due date: the layout places it by createdate.
MonthItem note(double created, const QString& title = QStringLiteral("note"))
{
    MonthItem m;
    m.notetype = 0;
    m.createdate = created;
    m.title = title;
    return m;
}

// An event has its start in duedate and its end in createdate, the field that holds the creation
// time of a note.
MonthItem event(double start, double end, const QString& title = QStringLiteral("event"))
{
    MonthItem m;
    m.notetype = 2;
    m.nodate = 0;
    m.duedate = start;
    m.createdate = end;
    m.title = title;
    return m;
}

// lastDayEnd is the last moment of the last day, as getDateEnd() gives it, not the next midnight.
// Of the two flags only extraint2 changes with dayOff, and it decides whether the days turn red.
MonthItem holiday(double firstDay, double lastDayEnd, bool dayOff = true)
{
    MonthItem m;
    m.notetype = 8;
    m.nodate = 0;
    m.duedate = firstDay;
    m.createdate = lastDayEnd;
    m.extraint1 = 1;
    m.extraint2 = dayOff ? 1 : 0;
    m.title = QStringLiteral("holiday");
    return m;
}

// November 2021 with a Sunday start: the 1st is a Monday, the first cell 31 October.
MonthGrid november() { return MonthGrid::make(2021, 11, 1); }

} // namespace

// ---- Page numbers ----------------------------------------------------------

TEST(MonthPages, NumbersBothWays)
{
    struct Case { int page; int year; int month; };
    // The page is year * 12 + month - 22800: for December 2024, 24288 + 12 - 22800 = 1500. The
    // December pages are multiples of 12, where a plain remainder would give month 0.
    const Case cases[] = {{0, 1899, 12}, {1, 1900, 1}, {1499, 2024, 11}, {1500, 2024, 12}, {1728, 2043, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(MonthPages::pageOf(c.year, c.month), c.page);
        EXPECT_EQ(MonthPages::yearMonthOf(c.page), (MonthPages::YearMonth{c.year, c.month}));
        EXPECT_TRUE(MonthPages::isValid(c.page));
    }
    EXPECT_FALSE(MonthPages::isValid(-1));
    EXPECT_FALSE(MonthPages::isValid(1729));
    // pageOf() itself does not limit its result: March 1850 is page -597 and March 2050 is page
    // 1803; clamp() brings them to the ends.
    EXPECT_EQ(MonthPages::clamp(MonthPages::pageOf(1850, 3)), 0);
    EXPECT_EQ(MonthPages::clamp(MonthPages::pageOf(2050, 3)), 1728);
    EXPECT_EQ(MonthPages::yearMonthOf(-1), (MonthPages::YearMonth{1899, 11}));
}

TEST(MonthPages, PageAtOffsetRoundsAtHalfAPage)
{
    EXPECT_EQ(MonthPages::pageAtOffset(0, 700), 0);
    EXPECT_EQ(MonthPages::pageAtOffset(349, 700), 0);
    EXPECT_EQ(MonthPages::pageAtOffset(350, 700), 1);
    EXPECT_EQ(MonthPages::pageAtOffset(1400, 700), 2);
}

TEST(MonthPages, PickerYears)
{
    EXPECT_EQ(MonthPages::yearPageOf(1900), 0);
    EXPECT_EQ(MonthPages::yearPageOf(2043), MonthPages::kYearPageCount - 1);
    EXPECT_EQ(MonthPickerLayout::arrowTarget(0, -1), 0);        // left on 1900: nothing
    EXPECT_EQ(MonthPickerLayout::arrowTarget(0, +1), 1);
    EXPECT_EQ(MonthPickerLayout::arrowTarget(143, +1), 143);    // right on 2043: nothing
    EXPECT_EQ(MonthPickerLayout::arrowTarget(143, -1), 142);
}

// ---- Grid --------------------------------------------------------------------

TEST(MonthGrid, LeadingCellsAndRows)
{
    struct Case { int year, month, firstWeekday, leading, rows; QDate firstCell; };
    // firstWeekday counts from 1 for Sunday to 7 for Saturday. The rows are the leading cells plus
    // the days, rounded up to whole weeks but not below five: March 2020 from Monday has 6 + 31 =
    // 37 cells and six rows, February 2015 has 28 cells and still five.
    const Case cases[] = {
        {2015, 2, 1, 0, 5, QDate(2015, 2, 1)},     // 28-day February from the first weekday: 5 rows
        {2016, 1, 1, 5, 6, QDate(2015, 12, 27)},   // 5 leading + 31 days = 36 cells: 6 rows
        {2020, 3, 2, 6, 6, QDate(2020, 2, 24)},    // Monday start, Sunday 1st: 6 leading
        {2020, 2, 7, 0, 5, QDate(2020, 2, 1)},     // Saturday start, Saturday 1st: none
        {1899, 12, 1, 5, 6, QDate(1899, 11, 26)},  // the first page
        {2043, 12, 1, 2, 5, QDate(2043, 11, 29)},  // the last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        const MonthGrid g = MonthGrid::make(c.year, c.month, c.firstWeekday);
        EXPECT_EQ(g.firstStartPos, c.leading);
        EXPECT_EQ(g.rows(), c.rows);
        EXPECT_EQ(g.firstCellDate(), c.firstCell);
    }
    const MonthGrid feb = MonthGrid::make(2015, 2, 1);
    EXPECT_EQ(feb.dateOfCell(27), QDate(2015, 2, 28));
    EXPECT_EQ(feb.dateOfCell(28), QDate(2015, 3, 1));   // the last row is March
    EXPECT_FALSE(feb.isInMonth(28));
    EXPECT_EQ(MonthGrid::make(2020, 3, 2).sundayPosOfCal, 6);
    EXPECT_EQ(MonthGrid::make(2020, 3, 1).sundayPosOfCal, 0);
}

// ---- Layout ------------------------------------------------------------------

TEST(MonthLayout, TwentyLinesPerDayThenHidden)
{
    MonthLayout layout(november(), berlin());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(layout.addCalendarItem(note(at(2021, 11, 10, 9)), i));
    EXPECT_FALSE(layout.addCalendarItem(note(at(2021, 11, 10, 9), QStringLiteral("21st")), 20));
    EXPECT_TRUE(layout.addCalendarItem(note(at(2021, 11, 11, 9), QStringLiteral("other day")), 21));
    // Cell of 10 November: 10 (the grid starts on 31 October): row 1, column 3.
    QList<int> lines;
    for (const CalItem& p : layout.weekArray(1)) {
        if (p.drawBeginBlockX == 3)
            lines << p.drawLineInBlock;
        EXPECT_NE(p.itemTitle, QStringLiteral("21st"));
    }
    EXPECT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.front(), 0);
    EXPECT_EQ(lines.back(), 19);
    EXPECT_EQ(layout.weekArray(1).last().itemTitle, QStringLiteral("other day"));
    EXPECT_EQ(layout.weekArray(1).last().drawLineInBlock, 0);
}

TEST(MonthLayout, ThreeDayItemWrapsAcrossRowsOnOneLine)
{
    MonthLayout layout(november(), berlin());
    layout.addCalendarItem(note(at(2021, 11, 6, 9)), 0);   // takes line 0 on Saturday 6th
    // The bar covers cells 6, 7 and 8. Row 0 ends with cell 6, so it is split into column 6 of row
    // 0 and columns 0 to 1 of row 1.
    ASSERT_TRUE(layout.addCalendarItem(event(at(2021, 11, 6), at(2021, 11, 8, 23, 59)), 1));
    ASSERT_EQ(layout.weekArray(0).size(), 2);
    const CalItem first = layout.weekArray(0).at(1);
    EXPECT_EQ(first.drawBeginBlockX, 6);
    EXPECT_EQ(first.drawEndBlockX, 6);
    EXPECT_TRUE(first.isFirstItem);
    EXPECT_FALSE(first.isLastItem);
    EXPECT_EQ(first.drawLineInBlock, 1);
    ASSERT_EQ(layout.weekArray(1).size(), 1);
    const CalItem last = layout.weekArray(1).at(0);
    EXPECT_EQ(last.drawBeginBlockX, 0);
    EXPECT_EQ(last.drawEndBlockX, 1);
    EXPECT_FALSE(last.isFirstItem);
    EXPECT_TRUE(last.isLastItem);
    EXPECT_EQ(last.drawLineInBlock, 1);
    EXPECT_TRUE(last.allDay);
}

TEST(MonthLayout, ItemsStartingBeforeThePage)
{
    struct Case { double start; bool isFirst; };
    // Two days before the first cell (31 October): no start inset; the day before counts as cell 0.
    const Case cases[] = {{at(2021, 10, 29), false}, {at(2021, 10, 30), true}};
    for (const Case& c : cases) {
        MonthLayout layout(november(), berlin());
        ASSERT_TRUE(layout.addCalendarItem(event(c.start, at(2021, 11, 2, 23, 59)), 0));
        ASSERT_EQ(layout.weekArray(0).size(), 1);
        const CalItem p = layout.weekArray(0).at(0);
        EXPECT_EQ(p.drawBeginBlockX, 0);
        EXPECT_EQ(p.drawEndBlockX, 2);
        EXPECT_EQ(p.isFirstItem, c.isFirst);
        EXPECT_TRUE(p.isLastItem);
    }
}

TEST(MonthLayout, TimedEventOverMidnightDrawsOnItsStartDayAndHoldsTheNext)
{
    MonthLayout layout(november(), berlin());
    ASSERT_TRUE(layout.addCalendarItem(event(at(2021, 11, 10, 23), at(2021, 11, 11, 1)), 0));
    ASSERT_EQ(layout.weekArray(1).size(), 1);
    const CalItem p = layout.weekArray(1).at(0);
    EXPECT_FALSE(p.allDay);
    EXPECT_EQ(p.drawBeginBlockX, 3);
    EXPECT_EQ(p.drawEndBlockX, 3);
    EXPECT_TRUE(layout.isLineTaken(4, 1, 0));   // 11 November
    layout.addCalendarItem(note(at(2021, 11, 11, 8)), 1);
    EXPECT_EQ(layout.weekArray(1).at(1).drawLineInBlock, 1);
}

TEST(MonthLayout, CheckedReminderIsMarkedChecked)
{
    MonthLayout layout(november(), berlin());
    MonthItem r;
    r.notetype = 7;
    r.nodate = 0;
    r.duedate = at(2021, 11, 3, 9);
    r.checked = 1;
    r.title = QStringLiteral("done");
    ASSERT_TRUE(layout.addCalendarItem(r, 0));
    EXPECT_TRUE(layout.weekArray(0).at(0).checked);
    EXPECT_EQ(layout.weekArray(0).at(0).itemType, 7);
}

TEST(MonthLayout, UndatedToDoSitsOnItsCreationDay)
{
    MonthItem t;
    t.notetype = 1;
    t.nodate = 1;
    t.createdate = at(2021, 11, 4, 9);
    // nodate chooses the field: 1 takes createdate, 0 takes duedate, even though a creation date
    // is still there.
    EXPECT_EQ(MonthLayout::startOf(t), t.createdate);
    t.nodate = 0;
    t.duedate = at(2021, 11, 20);
    EXPECT_EQ(MonthLayout::startOf(t), t.duedate);
}

TEST(MonthLayout, DayOffHolidaysMarkEveryCalendarDayRed)
{
    struct Case { const char* name; QDate first; QDate last; };
    const Case cases[] = {
        {"across months", QDate(2021, 11, 29), QDate(2021, 12, 1)},
        // 31 October 2021 has 25 hours in Berlin: fixed 24-hour steps would skip 1 November.
        {"across a clock change", QDate(2021, 10, 30), QDate(2021, 11, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonthLayout layout(november(), berlin());
        layout.addCalendarItem(holiday(at(c.first.year(), c.first.month(), c.first.day()),
                                       berlin().getDateEnd(at(c.last.year(), c.last.month(), c.last.day()))),
                               0);
        for (QDate d = c.first; d <= c.last; d = d.addDays(1))
            EXPECT_TRUE(layout.isRedDay(d)) << d.toString().toStdString();
        // The days on either side stay plain, which catches a range one day too long. Red days are
        // kept by date, not by cell: 30 October lies before the grid's first cell and still
        // counts.
        EXPECT_FALSE(layout.isRedDay(c.last.addDays(1)));
        EXPECT_FALSE(layout.isRedDay(c.first.addDays(-1)));
    }
    MonthLayout other(november(), berlin());
    other.addCalendarItem(holiday(at(2021, 11, 11), berlin().getDateEnd(at(2021, 11, 11)), false), 0);
    EXPECT_TRUE(other.redDays().isEmpty());
}

// ---- Geometry, taps and drops -------------------------------------------------

TEST(MonthPageMetrics, CellsAndBars)
{
    const MonthPageMetrics m = MonthPageMetrics::make(QSizeF(700, 503), 5, true);
    EXPECT_DOUBLE_EQ(m.dayWidth, 100);
    EXPECT_DOUBLE_EQ(m.dayHeight, 100);   // cut to whole points
    EXPECT_DOUBLE_EQ(m.barOffset(), 22);
    // The last argument moves the bars: they start 22 points below the cell's top with true, 17
    // with false.
    EXPECT_DOUBLE_EQ(MonthPageMetrics::make(QSizeF(700, 500), 5, false).barOffset(), 17);
    EXPECT_TRUE(m.isLineDrawn(5));
    EXPECT_FALSE(m.isLineDrawn(6));       // 22 + 84 + 1 > 106

    CalItem p;
    p.drawBeginBlockX = 2;
    p.drawEndBlockX = 2;
    p.drawBeginBlockY = p.drawEndBlockY = 1;
    struct Case { bool first, last; QRectF bar; };
    // The top is row 1 plus the bar offset and one point: 100 + 22 + 1 = 123. A real start or end
    // is set in by one point, while an open right end runs past the cell's edge at 300, to 301 or
    // 302.
    const Case cases[] = {
        {true, true, QRectF(201, 123, 98, 13)},
        {true, false, QRectF(201, 123, 100, 13)},
        {false, false, QRectF(200, 123, 102, 13)},
        {false, true, QRectF(200, 123, 99, 13)},
    };
    for (const Case& c : cases) {
        p.isFirstItem = c.first;
        p.isLastItem = c.last;
        EXPECT_EQ(m.barRect(p), c.bar) << c.first << c.last;
    }
    EXPECT_EQ(m.selectedRect(9), QRectF(200, 100, 100, 100));
    EXPECT_EQ(m.selectedRect(-1), QRectF());
}

TEST(MonthPageMetrics, TapAndDropCells)
{
    const MonthPageMetrics m = MonthPageMetrics::make(QSizeF(700, 500), 5, true);
    // A tap takes the cell under the point; a drop first moves x 8 points to the left, so 705
    // becomes 697 and falls in column 6, and 3 becomes -5 and is still taken as column 0. The two
    // therefore need separate expected values.
    struct Case { QPointF point; int tap; int drop; };
    const Case cases[] = {
        {{50, 150}, 7, 7},
        {{3, 50}, 0, 0},          // a drag left of x 8 still targets column 0
        {{-100, 50}, -1, -1},
        {{699, 499}, 34, 34},
        {{50, 510}, -1, -1},      // below the last row: nothing
        {{705, 50}, -1, 6},       // just right of the page: the drop's 8-point shift still hits column 6
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.tapCell(c.point), c.tap) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(m.dropCell(c.point), c.drop) << c.point.x() << "," << c.point.y();
    }
}

TEST(MonthSelection, TapTapAgainLongPress)
{
    MonthSelection s;
    const QDate d(2021, 11, 10);
    MonthSelectionReport r = s.tap(d);
    EXPECT_EQ(r.date, d);
    EXPECT_FALSE(r.longTap);
    r = s.tap(d);   // the selected day again: cleared
    EXPECT_FALSE(r.date.has_value());
    EXPECT_FALSE(s.selected().has_value());
    // The day was cleared above, so this tap picks it again and the long press meets a selected
    // day, which it keeps where a tap would clear it.
    s.tap(d);
    r = s.longPress(d);   // a long press on the selected day reports it again
    EXPECT_EQ(r.date, d);
    EXPECT_TRUE(r.longTap);
    r = s.tap(QDate(2021, 11, 11));
    EXPECT_EQ(r.date, QDate(2021, 11, 11));
}

TEST(MonthTexts, LunarLabels)
{
    EXPECT_EQ(MonthTexts::lunarLabel(QDate(2021, 2, 12)), QStringLiteral("1.1"));   // lunar new year
    // The prefix marks a leap month: 23 May 2020 opened the second fourth month of that lunar
    // year.
    EXPECT_EQ(MonthTexts::lunarLabel(QDate(2020, 5, 23)), QStringLiteral("(윤)4.1"));
    EXPECT_TRUE(MonthTexts::lunarLabel(QDate(2044, 3, 1)).isEmpty());
}

TEST(MonthPickerLayout, TilesAndSmallCalendar)
{
    EXPECT_EQ(MonthPickerLayout::tileRect(1, 456), QRectF(12, 8, 121.333, 103));
    // Three tiles to a row: June is index 5, so column 2 of row 1. A step is the tile plus a
    // 6-point gap, 121.333 + 6 across and 103 + 6 down.
    const QRectF june = MonthPickerLayout::tileRect(6, 456);
    EXPECT_NEAR(june.x(), 12 + 2 * 127.333, 1e-9);
    EXPECT_DOUBLE_EQ(june.y(), 8 + 109);
    const MiniMonthMetrics five = MiniMonthMetrics::make(2, QSizeF(121.333, 103), 5);
    const MiniMonthMetrics six = MiniMonthMetrics::make(2, QSizeF(121.333, 103), 6);
    // The head takes 16 percent of the height, 16.48 of 103; the rest is shared by the week rows
    // and one row more, so five weeks give 86.52 / 6 = 14.42.
    EXPECT_NEAR(five.dayHeight, (103 - 0.16 * 103) / 6, 1e-9);
    EXPECT_NEAR(six.dayHeight, (103 - 0.16 * 103) / 7, 1e-9);
    EXPECT_NEAR(five.dayFontSize, (121.333 - 4) / 7 * 0.57, 1e-9);
    // The first day row starts one row height below the head: 32 + 28 = 60.
    EXPECT_NEAR(MiniMonthMetrics::make(0, QSizeF(200, 200), 5).dayRect(0).y(), 32 + (200 - 32) / 6.0, 1e-9);
}
