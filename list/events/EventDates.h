#pragma once
// Dates of the device's events and reminders as the list makes and moves
// them. Plain functions over the toolkit's calendar (its time zone), so that
// tests run them in a fixed zone on a fixed clock.

#include "platform/calendarstore/CalendarTypes.h"
#include "toolkit/dates/FunctionDates.h"

#include <optional>

namespace EventDates {

struct Span {
    double start = 0;
    double end = 0;
    bool operator==(const Span&) const = default;
};

inline constexpr double kEventLength = 3600.0;

// A new event from the add button: from the next whole hour after `date`
// (after now without one), one hour long.
Span newEventSpan(std::optional<double> date, double now, const FunctionDates& dates);
// A quick event: without a date the next whole hour after now; a given date
// unchanged; one hour long.
Span quickEventSpan(std::optional<double> date, double now, const FunctionDates& dates);

// An event dropped on `day`: the new start is that day at the old start's
// hour and minute, and the end moves by the same number of seconds, so the
// event keeps its length even when a change of daylight-saving time lies
// between. An all-day event starts on the day itself and keeps its number of
// days (EventEdit::movedToFirstDay, as in the editor), its end at the same
// wall time.
Span movedToDay(double start, double end, bool allDay, double day, const FunctionDates& dates);

// A reminder dropped on `day`: that day at the hour and minute of its due
// time (00:00 when it has none).
double reminderOnDay(const CalendarStore::DateComponents& due, double day, const FunctionDates& dates);

// The row mask of the add-on-a-day menu: one hexadecimal digit per row,
// set when the folder's filter allows that kind (reminders and events also
// need the platform and the access).
int addOnDayRowMask(qint64 filter, double platformVersion, bool reminderAccess, bool calendarAccess);

// The kinds of the add-on-a-day menu's rows (menu 16): 0 note, 4 diary,
// 3 anniversary, 1 to-do, 7 reminder, 2 event; other rows 0.
int addOnDayKind(int row);

// The due date a new item of the quick-entry bar takes from the Today tabs:
// in the Today folder (-2) with tab 1, 2 or 3 the toolkit's default for that
// tab and the folder's type; otherwise none.
std::optional<double> todayTabDate(int folderIdx, int tab, int folderType, const FunctionDates& dates);

} // namespace EventDates
