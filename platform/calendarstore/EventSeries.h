#pragma once
// One event as the files hold it: its master component with the recurrence
// rules, and the occurrences changed on their own (components with the same
// UID and a RECURRENCE-ID). expand() turns it into the occurrences that
// overlap a window.

#include "platform/calendarstore/CalendarTypes.h"

#include <libical/ical.h>

namespace CalendarStore {

struct EventSeries {
    EventItem base;                    // the master's fields; start/end of its first occurrence
    icalcomponent* master = nullptr;   // owned by the file's tree; null when only exceptions exist
    bool recurring = false;            // RRULE or RDATE present
    QList<EventItem> exceptions;       // occurrenceDate = their RECURRENCE-ID

    // Builds the series of uid from every VEVENT of the tree with that UID.
    static EventSeries fromTree(icalcomponent* root, const QString& uid, const QString& calendarId);

    // Appends the occurrences overlapping [windowStart, windowEnd) to out,
    // sorted by nothing in particular. Each keeps the event's identifier.
    void expand(double windowStart, double windowEnd, QList<EventItem>& out) const;

    // The occurrence starting (by the rule) at occurrenceDate, if the series has one.
    std::optional<EventItem> occurrenceAt(double occurrenceDate) const;
};

// Whether [start, end] overlaps [windowStart, windowEnd); a zero-length item
// overlaps when its start lies in the window.
bool overlapsWindow(double start, double end, double windowStart, double windowEnd);

} // namespace CalendarStore
