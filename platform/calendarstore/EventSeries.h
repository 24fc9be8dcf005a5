#pragma once
// One event as the files hold it: its master component with the recurrence
// rules, and the occurrences changed on their own (components with the same
// UID and a RECURRENCE-ID). expand() turns it into the occurrences that
// overlap a window.

#include "platform/calendarstore/CalendarTypes.h"

#include <libical/ical.h>

namespace CalendarStore {

// The work one query may spend expanding rules, in iterator steps. A series
// gets kSeriesSteps, all series of one file together kFileSteps; a series
// that runs out is cut off (see EventSeries::cutOff).
struct ExpansionBudget {
    static constexpr int kSeriesSteps = 20000;   // an hourly event over two years
    static constexpr int kFileSteps = 100000;    // a file normally holds one series
    int fileSteps = kFileSteps;
};

struct EventSeries {
    EventItem base;                    // the master's fields; start/end of its first occurrence
    icalcomponent* master = nullptr;   // owned by the file's tree; null when only exceptions exist
    bool recurring = false;            // RRULE or RDATE present
    QList<EventItem> exceptions;       // occurrenceDate = their RECURRENCE-ID
    // Set when the rules cannot be expanded in bounded work: a rule that can
    // never match (the 30th of February), one that would step second by second
    // through years to find a match, or a series that ran out of its budget in
    // a query. A cut-off series shows its first occurrence (and its changed
    // occurrences) only, until its file changes. The store sets it under its
    // lock, hence mutable; cutReason says why, for the one warning.
    mutable bool cutOff = false;
    mutable QString cutReason;

    // Builds the series of uid from every VEVENT of the tree with that UID.
    static EventSeries fromTree(icalcomponent* root, const QString& uid, const QString& calendarId);

    // Appends the occurrences overlapping [windowStart, windowEnd) to out,
    // sorted by nothing in particular. Each keeps the event's identifier.
    // Spends at most ExpansionBudget::kSeriesSteps, and takes what it spends
    // from budget when given. Answers true when this call cut the series off.
    bool expand(double windowStart, double windowEnd, QList<EventItem>& out,
                ExpansionBudget* budget = nullptr) const;

    // The occurrence starting (by the rule) at occurrenceDate, if the series has one.
    std::optional<EventItem> occurrenceAt(double occurrenceDate) const;
};

// Whether [start, end] overlaps [windowStart, windowEnd); a zero-length item
// overlaps when its start lies in the window.
bool overlapsWindow(double start, double end, double windowStart, double windowEnd);

} // namespace CalendarStore
