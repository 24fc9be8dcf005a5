#pragma once
// Mapping between iCalendar components and the store's items: VEVENT to
// EventItem, VTODO to ReminderItem, RRULE to RecurrenceRule, VALARM to Alarm.
//
// Writing changes only the properties the items model; everything else in the
// component (attendees, X- properties, categories ...) stays as it was. Rules
// and alarms that equal those of `previous` are left untouched, so a rule with
// parts the items do not model (BYDAY, ...) survives an edit of the title.
//
// Location alarms are kept as LOCATION and X-PROXIMITY (ARRIVE or DEPART)
// inside the VALARM.

#include "platform/calendarstore/CalendarTypes.h"

#include <libical/ical.h>

namespace CalendarStore::Ical {

RecurrenceRule ruleFromIcal(const icalrecurrencetype& r, bool allDay);
icalrecurrencetype ruleToIcal(const RecurrenceRule& rule, bool allDay);
QList<RecurrenceRule> readRules(icalcomponent* comp);

// The event's own fields as stored: start and end of its first occurrence
// (or of this detached occurrence), all-day end as the last second.
EventItem readEvent(icalcomponent* vevent, const QString& calendarId);
ReminderItem readReminder(icalcomponent* vtodo, const QString& calendarId);

// Puts item into comp. writeRules: also the RRULE properties (masters only).
// now stamps LAST-MODIFIED and DTSTAMP, and CREATED when missing.
void writeEvent(icalcomponent* vevent, const EventItem& item, const EventItem* previous,
                bool writeRules, double now);
void writeReminder(icalcomponent* vtodo, const ReminderItem& item, const ReminderItem* previous,
                   double now);

// Whether two items say the same in every field a save writes (dates compared
// to the second; stamps ignored).
bool sameEventContent(const EventItem& a, const EventItem& b);
bool sameReminderContent(const ReminderItem& a, const ReminderItem& b);

// What a save writes when another program changed the file after `read` was
// read from it: the item as the file now says it (`current`), with every field
// the user changed from `read` to `mine` taken from `mine`. Start, end and
// all-day go together, as do done and its date.
EventItem mergedEvent(const EventItem& read, const EventItem& mine, const EventItem& current);
ReminderItem mergedReminder(const ReminderItem& read, const ReminderItem& mine, const ReminderItem& current);

} // namespace CalendarStore::Ical
