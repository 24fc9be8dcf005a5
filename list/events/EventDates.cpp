/*
 * Computes the start and end times of new, quick and dropped items, and the small menu and tab
 * lookups that go with them. The functions keep no state: the current time comes in as an argument
 * and all calendar arithmetic goes through the FunctionDates passed in.
 */
#include "list/events/EventDates.h"
#include "calendar/eventedit/EventDays.h"
#include "model/ModelConstants.h"

#include <cmath>

namespace EventDates {

Span newEventSpan(std::optional<double> date, double now, const FunctionDates& dates)
{
    const double start = dates.getNextHourDateOfDate(date.value_or(now));
    return {start, start + kEventLength};
}

// With 10:20 given, the span is 10:20 to 11:20, where newEventSpan gives 11:00 to 12:00; here only
// a missing date is rounded up, from now.
Span quickEventSpan(std::optional<double> date, double now, const FunctionDates& dates)
{
    const double start = date ? *date : dates.getNextHourDateOfDate(now);
    return {start, start + kEventLength};
}

Span movedToDay(double start, double end, bool allDay, double day, const FunctionDates& dates)
{
    if (!allDay) {
        const double newStart = dates.getHourDateOfDate(day, start);
        return {newStart, end + (newStart - start)};
    }
    // An all-day event is dates: it keeps its number of days (the editor's
    // rule) and its end's wall time, whatever daylight-saving change lies
    // between (seconds would gain or lose an hour there, and so a day at the end).
    const auto dateOf = [&](double t) {
        const DateParts p = dates.getDateComponents(t);
        return QDate(p.year, p.month, p.day);
    };
    const double newStart = dates.getDayBegin(day);
    const DateParts wall = dates.getDateComponents(end);
    const EventEdit::EventDays moved = EventEdit::movedToFirstDay({dateOf(start), dateOf(end)}, dateOf(day));
    // The old end rebuilt from its hour and minute alone. What the real end has beyond it, such as
    // the 59 seconds of 23:59:59, is added to the new end below.
    const std::optional<double> wallEnd = dates.getDateFromDay(wall.year, wall.month, wall.day, wall.hour, wall.minute);
    const std::optional<double> newEnd =
        dates.getDateFromDay(moved.last.year(), moved.last.month(), moved.last.day(), wall.hour, wall.minute);
    // When either end cannot be built, the end is shifted by as many seconds as the start.
    if (!wallEnd || !newEnd || !moved.last.isValid())
        return {newStart, end + (newStart - start)};
    return {newStart, *newEnd + (end - *wallEnd)};
}

double reminderOnDay(const CalendarStore::DateComponents& due, double day, const FunctionDates& dates)
{
    const DateParts p = dates.getDateComponents(day);
    const int hour = due.hasTime() ? due.hour : 0;
    const int minute = due.hasTime() ? due.minute : 0;
    return dates.getDateFromDay(p.year, p.month, p.day, hour, minute).value_or(dates.getDayBegin(day));
}

int addOnDayRowMask(qint64 filter, double platformVersion, bool reminderAccess, bool calendarAccess)
{
    return kindMenuMask(filter, platformVersion, reminderAccess, calendarAccess);
}

int addOnDayKind(int row)
{
    // Indexed by row: row 4 gives 7. Rows below 0 or above 5 give 0, the same value as row 0.
    static const int kinds[] = {0, 4, 3, 1, 7, 2};
    return row >= 0 && row < 6 ? kinds[row] : 0;
}

std::optional<double> todayTabDate(int folderIdx, int tab, int folderType, const FunctionDates& dates)
{
    if (folderIdx != -2 || tab < 1 || tab > 3)
        return std::nullopt;
    return dates.getDuedateForTodayMode(tab, folderType);
}

} // namespace EventDates
