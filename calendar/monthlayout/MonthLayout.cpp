/*
 * Turns items into bar pieces for the week rows of one month grid. addCalendarItem converts an
 * item's start and end to cells, reserves the first line free on all of them in checkFilledEvent_,
 * and appends one piece per row to weeks_. Because lines are handed out first come, first served,
 * the order in which items are added decides who gets the upper lines. clear must run before the
 * same layout is filled again.
 */
#include "calendar/monthlayout/MonthLayout.h"

#include "toolkit/dates/FunctionDates.h"

#include <algorithm>
#include <cstring>

namespace {

// Used only as the length from which an item counts as all-day; days themselves are counted by
// calendar date.
constexpr double kDay = 86400.0;
constexpr int kMaxCell = 41;

QDate localDay(const FunctionDates& dates, double seconds)
{
    const DateParts p = dates.getDateComponents(seconds);
    return QDate(p.year, p.month, p.day);
}

} // namespace

MonthLayout::MonthLayout(const MonthGrid& grid, const FunctionDates& dates) : grid_(grid), dates_(dates) {}

void MonthLayout::clear()
{
    for (auto& w : weeks_)
        w.clear();
    std::memset(checkFilledEvent_, 0, sizeof(checkFilledEvent_));
    redDays_.clear();
}

// Positions outside the table count as not taken instead of being read.
bool MonthLayout::isLineTaken(int column, int row, int line) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows || line < 0 || line >= kLines)
        return false;
    return checkFilledEvent_[column][row][line] != 0;
}

// A dated item takes the due date even when it is empty, with no fallback to the creation date;
// addCalendarItem then rejects the item.
std::optional<double> MonthLayout::startOf(const MonthItem& item)
{
    switch (item.notetype) {
    case 2:
    case 8:
        return item.duedate;
    case 1:
    case 3:
    case 7:
        return item.nodate != 1 ? item.duedate : item.createdate;
    default:
        return item.createdate;
    }
}

std::optional<double> MonthLayout::endOf(const MonthItem& item)
{
    if (item.notetype == 2 || item.notetype == 8)
        return item.createdate ? item.createdate : item.duedate;
    return startOf(item);
}

int MonthLayout::rawCellOf(double seconds) const
{
    const qint64 days = grid_.daysFromFirstCell(localDay(dates_, seconds));
    // The day before the page rounds toward zero into cell 0, as a time of day
    // on it would; two days before is cell -1.
    return int(days >= 0 ? days : days + 1);
}

// The start day is always red, and the end is exclusive: from 1 May 00:00 to 3 May 00:00, only 1
// and 2 May are marked. The loop bound stops a holiday with a very distant end from running on.
void MonthLayout::markRedDays(double start, double end)
{
    const DateParts first = dates_.getDateComponents(start);
    const QDate firstDay(first.year, first.month, first.day);
    redDays_.insert(firstDay);
    // Every further calendar day whose same wall time still lies before the end.
    for (int n = 1; n < 3660; ++n) {
        const QDate day = firstDay.addDays(n);
        const std::optional<double> at = dates_.getDateFromDay(day.year(), day.month(), day.day(), first.hour,
                                                               first.minute);
        if (!at || *at >= end)
            break;
        redDays_.insert(day);
    }
}

bool MonthLayout::addCalendarItem(const MonthItem& item, int source)
{
    const std::optional<double> start = startOf(item);
    if (!start)
        return false;
    // An end that is missing or earlier than the start becomes the start.
    const double end = std::max(*start, endOf(item).value_or(*start));

    // Done before the line search, so a day off still colours its days when no line is free for
    // its bar.
    if (item.notetype == 8 && item.extraint2)
        markRedDays(*start, end);

    // The unclamped cell tells an item that began before the page from one that starts in cell 0:
    // three days before the page gives -2 here and 0 after clamping.
    const int rawStart = rawCellOf(*start);
    const int startCell = std::max(0, rawStart);
    const int endCell = std::max(startCell, rawCellOf(end));

    // First fit over the cells the item touches (cells past the grid's 42 are not tested).
    int line = -1;
    const int lastTested = std::min(endCell, kMaxCell);
    for (int l = 0; l < kLines && line < 0; ++l) {
        bool free = true;
        for (int c = startCell; c <= lastTested && free; ++c)
            free = checkFilledEvent_[c % 7][c / 7][l] == 0;
        if (free)
            line = l;
    }
    if (line < 0)
        return false;
    // Every touched day is reserved, even for a timed item drawn only on its start day, so the
    // next item cannot take that line on the following day.
    for (int c = startCell; c <= lastTested; ++c)
        checkFilledEvent_[c % 7][c / 7][line] = 1;

    const bool allDay = (end - *start) >= kDay || item.extraint1 != 0;
    const int startRow = startCell / 7;
    const int startCol = startCell % 7;
    int lastRow = endCell / 7;
    int lastCol = endCell % 7;
    // Cuts an item that runs past the page at its last cell. On a five-row page, cells 33 to 36
    // become row 4, columns 5 to 6.
    if (endCell >= grid_.cellCount()) {
        lastRow = grid_.rows() - 1;
        lastCol = 6;
    }

    CalItem base;
    base.source = source;
    base.itemType = item.notetype;
    base.allDay = allDay;
    base.itemTitle = item.title;
    base.drawLineInBlock = line;
    base.checked = item.checked != 0;
    base.dayOff = item.notetype == 8 && item.extraint2 != 0;

    // Takes the piece by value, so base stays unchanged and can be reused for each row.
    auto put = [this](CalItem piece, int row, int from, int to, bool first, bool last) {
        if (row < 0 || row >= kRows)
            return;
        piece.drawBeginBlockY = piece.drawEndBlockY = row;
        piece.drawBeginBlockX = from;
        piece.drawEndBlockX = to;
        piece.isFirstItem = first;
        piece.isLastItem = last;
        weeks_[std::size_t(row)].append(piece);
    };

    if (startRow >= lastRow) {
        // One row; a timed item is drawn on its start day only.
        if (startCell <= kMaxCell)
            put(base, startRow, startCol, allDay ? std::max(startCol, lastCol) : startCol, rawStart >= 0, true);
        return true;
    }
    // An item from cell 5 to cell 15 gives three pieces: row 0 columns 5 to 6, row 1 columns 0 to
    // 6, and row 2 columns 0 to 1. All share one line, so the bar continues at the same height.
    if (startCell <= kMaxCell)
        put(base, startRow, startCol, 6, true, false);
    for (int row = startRow + 1; row < lastRow; ++row)
        put(base, row, 0, 6, false, false);
    put(base, lastRow, 0, lastCol, false, true);
    return true;
}
