#pragma once
// An all-day event's days as dates, the one rule for moving them: the editor's
// start field and a drop on another day both keep the event's number of days.
// Dates, not seconds: a day may be 23 or 25 hours long, and on some days of
// some zones midnight never comes.

#include <QDate>

namespace EventEdit {

struct EventDays {
    QDate first;
    QDate last;   // inclusive; never before first
    bool operator==(const EventDays&) const = default;
};

// The days of an all-day event whose first day goes to `first`: as many days
// as before, whatever daylight-saving change lies between. `days` unchanged
// when `first` is invalid.
[[nodiscard]] EventDays movedToFirstDay(const EventDays& days, const QDate& first);

// The first second of a local day as the calendar store counts an all-day
// date: its midnight, or the first moment of the day when the clocks skip
// midnight. NaN for an invalid date.
[[nodiscard]] double dayStartSeconds(const QDate& day);
// The local day of a moment; invalid for NaN.
[[nodiscard]] QDate localDay(double seconds);

} // namespace EventEdit
