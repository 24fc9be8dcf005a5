/*
 * Translates libical VEVENT, VTODO, RRULE and VALARM data into item structs and writes edited
 * items back into the same components. The read functions gather fields through the property
 * helpers and turn times into seconds, with NaN standing for no date. The write functions take the
 * item as last read as `previous`; in an event they touch just the fields that differ from it,
 * then stamp the component. The comparison functions decide what counts as a difference, and the
 * merge functions apply a user's changes on top of a newer state of the file. Nothing is shared
 * between calls; the state lives in the component passed in.
 */
#include "platform/calendarstore/IcalItems.h"

#include "platform/calendarstore/IcalSupport.h"

#include <QDate>
#include <QDateTime>
#include <vector>

namespace CalendarStore::Ical {

namespace {

// Compares to the whole second: 100.2 and 100.9 are the same, 100.9 and 101.0 are not. Two missing
// dates are equal even though NaN never equals itself, which is why the plain == is not enough.
bool sameDate(double a, double b)
{
    if (!finiteSeconds(a) || !finiteSeconds(b))
        return (!hasDate(a) && !hasDate(b)) || a == b;
    return qint64(std::floor(a)) == qint64(std::floor(b));
}

// Longer than any event a calendar keeps; beyond it a duration says nothing.
constexpr double kMaxDurationDays = 3660000.0;

// A duration in seconds, signed, computed without libical's int arithmetic
// (which overflows on a hostile P99999999W).
double durationSeconds(const icaldurationtype& d)
{
    // The fields become double before they are multiplied, so the sum cannot wrap. P1DT2H gives (1
    // * 24 + 2) * 3600 = 93600.
    const double s = ((double(d.weeks) * 7 + double(d.days)) * 24 + double(d.hours)) * 3600
        + double(d.minutes) * 60 + double(d.seconds);
    // The cap works on the magnitude and the sign is applied afterwards, so it holds in both
    // directions.
    const double bounded = std::min(s, kMaxDurationDays * 86400);
    return d.is_neg ? -bounded : bounded;
}

// Local midnight `days` days after the local day of seconds; NaN when seconds is no time.
double localMidnightAfter(double seconds, qint64 days)
{
    // Casting NaN or an infinity to qint64 is undefined behaviour, so such input has to leave
    // here.
    if (!finiteSeconds(seconds))
        return kNoDate;
    // floor keeps times before 1970 on the right side: -0.5 belongs to second -1, whereas a plain
    // cast would give 0.
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), Qt::LocalTime).date();
    // Days are stepped on the calendar and not as multiples of 86400, because a local day with a
    // clock change lasts 23 or 25 hours.
    const QDate last = day.addDays(days);
    if (!last.isValid())
        return kNoDate;
    return double(QDateTime(last, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
}

// The order of the rules matters. The text is compared too, so rules that differ just in a part
// without a field of its own, such as BYDAY, count as different.
bool sameRules(const QList<RecurrenceRule>& a, const QList<RecurrenceRule>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].frequency != b[i].frequency || a[i].interval != b[i].interval
            || !sameDate(a[i].endDate, b[i].endDate) || a[i].occurrenceCount != b[i].occurrenceCount
            || a[i].icalText != b[i].icalText)
            return false;
    }
    return true;
}

// Compares position by position, so the same alarms in another order count as changed and make the
// writers rebuild them. Absolute dates match to the second, offsets must match exactly.
bool sameAlarms(const QList<Alarm>& a, const QList<Alarm>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameDate(a[i].absoluteDate, b[i].absoluteDate) || a[i].relativeOffset != b[i].relativeOffset
            || a[i].locationTitle != b[i].locationTitle || a[i].proximity != b[i].proximity)
            return false;
    }
    return true;
}

double creationOf(icalcomponent* c)
{
    return toSeconds(propertyTime(c, ICAL_CREATED_PROPERTY));
}

// DTSTAMP stands in when LAST-MODIFIED is missing; with neither, the result is no date.
double lastModifiedOf(icalcomponent* c)
{
    double d = toSeconds(propertyTime(c, ICAL_LASTMODIFIED_PROPERTY));
    if (!hasDate(d))
        d = toSeconds(propertyTime(c, ICAL_DTSTAMP_PROPERTY));
    return d;
}

// CREATED is added just when absent, so the first creation time survives later saves, while the
// other two are replaced on each call.
void stamp(icalcomponent* c, double now)
{
    setTime(c, ICAL_LASTMODIFIED_PROPERTY, utcFromSeconds(now), {});
    setTime(c, ICAL_DTSTAMP_PROPERTY, utcFromSeconds(now), {});
    if (!icalcomponent_get_first_property(c, ICAL_CREATED_PROPERTY))
        setTime(c, ICAL_CREATED_PROPERTY, utcFromSeconds(now), {});
}

// Replaces the whole set of RRULE properties; an empty list makes the item non-recurring.
void writeRules(icalcomponent* c, const QList<RecurrenceRule>& rules, bool allDay)
{
    removeAll(c, ICAL_RRULE_PROPERTY);
    for (const RecurrenceRule& rule : rules)
        icalcomponent_add_property(c, icalproperty_new_rrule(ruleToIcal(rule, allDay)));
}

// The local day of seconds as an iCalendar date.
icaltimetype localDate(double seconds)
{
    // With isDate true, fromSeconds does not look at its last argument, so a null time will do.
    return fromSeconds(seconds, true, icaltime_null_time());
}

// Reads one VALARM. A trigger holds either a point in time or a duration, and a null time is what
// tells that it is the duration. Without a trigger both fields keep their defaults.
Alarm readAlarm(icalcomponent* valarm)
{
    Alarm a;
    icalproperty* trigger = icalcomponent_get_first_property(valarm, ICAL_TRIGGER_PROPERTY);
    if (trigger) {
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        if (!icaltime_is_null_time(t.time))
            a.absoluteDate = toSeconds(t.time);
        else
            a.relativeOffset = durationSeconds(t.duration);
    }
    a.locationTitle = text(valarm, ICAL_LOCATION_PROPERTY);
    // Trimming and upper-casing make " arrive " match as well; any other value leaves the
    // proximity at its default.
    const QString proximity = xText(valarm, "X-PROXIMITY").trimmed().toUpper();
    if (proximity == QLatin1String("ARRIVE"))
        a.proximity = Alarm::Enter;
    else if (proximity == QLatin1String("DEPART"))
        a.proximity = Alarm::Leave;
    return a;
}

// Builds a display alarm that has no parent yet. It belongs to the caller until
// icalcomponent_add_component hands it to an event or a reminder.
icalcomponent* makeAlarm(const Alarm& a, const QString& title)
{
    icalcomponent* valarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(valarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype t;
    t.time = icaltime_null_time();
    t.duration = icaldurationtype_null_duration();
    if (a.hasAbsoluteDate())
        t.time = utcFromSeconds(a.absoluteDate);
    else
        t.duration = icaldurationtype_from_int(int(qBound(-2.0e9, a.relativeOffset, 2.0e9)));
    icalproperty* trigger = icalproperty_new_trigger(t);
    // TRIGGER is a duration by default in iCalendar, so a point in time has to declare its value
    // type.
    if (a.hasAbsoluteDate())
        icalproperty_add_parameter(trigger, icalparameter_new_value(ICAL_VALUE_DATETIME));
    icalcomponent_add_property(valarm, trigger);
    // A display alarm must carry a DESCRIPTION, hence the fallback text for an untitled item.
    setText(valarm, ICAL_DESCRIPTION_PROPERTY, title.isEmpty() ? QStringLiteral("Reminder") : title);
    setText(valarm, ICAL_LOCATION_PROPERTY, a.locationTitle);
    if (a.proximity == Alarm::Enter)
        setXText(valarm, "X-PROXIMITY", QStringLiteral("ARRIVE"));
    else if (a.proximity == Alarm::Leave)
        setXText(valarm, "X-PROXIMITY", QStringLiteral("DEPART"));
    return valarm;
}

void removeAlarms(icalcomponent* c)
{
    // Collected first and removed afterwards, because the component keeps one internal iterator
    // that removal would disturb.
    std::vector<icalcomponent*> found;
    for (icalcomponent* a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(c, ICAL_VALARM_COMPONENT))
        found.push_back(a);
    for (icalcomponent* a : found) {
        // Removing only detaches the alarm from its parent; freeing it is a separate step, and has
        // to come second.
        icalcomponent_remove_component(c, a);
        icalcomponent_free(a);
    }
}

} // namespace

// Reduces a libical rule to frequency, interval, count and end date, and keeps the full rule as
// text beside them. ruleToIcal relies on that text to give back the parts that have no field.
// allDay does not affect the result.
RecurrenceRule ruleFromIcal(const icalrecurrencetype& r, bool allDay)
{
    Q_UNUSED(allDay);
    RecurrenceRule rule;
    switch (r.freq) {
    case ICAL_WEEKLY_RECURRENCE: rule.frequency = RecurrenceRule::Weekly; break;
    case ICAL_MONTHLY_RECURRENCE: rule.frequency = RecurrenceRule::Monthly; break;
    case ICAL_YEARLY_RECURRENCE: rule.frequency = RecurrenceRule::Yearly; break;
    // Hourly and finer rules land here and read as Daily. Their real frequency remains in
    // icalText.
    default: rule.frequency = RecurrenceRule::Daily; break;
    }
    // An interval below 1 would describe no step at all, so it reads as 1. A count of 0 means the
    // rule has no COUNT.
    rule.interval = r.interval > 0 ? r.interval : 1;
    rule.occurrenceCount = r.count > 0 ? r.count : 0;
    if (!icaltime_is_null_time(r.until))
        rule.endDate = toSeconds(r.until);
    // The string function takes a non-const pointer, so it gets a copy. The text it returns is
    // allocated for the caller and freed below.
    icalrecurrencetype copy = r;
    char* text = icalrecurrencetype_as_string_r(&copy);
    rule.icalText = QString::fromUtf8(text ? text : "");
    free(text);
    return rule;
}

// Prefers the kept text and builds a new rule from the fields only if they no longer agree with
// it. FREQ=WEEKLY;BYDAY=MO,WE with untouched fields returns with its BYDAY; once the interval is
// set to 2, the result is a plain weekly rule with interval 2.
icalrecurrencetype ruleToIcal(const RecurrenceRule& rule, bool allDay)
{
    // The rule as read, when the modelled fields still say what it says.
    if (!rule.icalText.isEmpty()) {
        const icalrecurrencetype kept = icalrecurrencetype_from_string(rule.icalText.toUtf8().constData());
        if (kept.freq != ICAL_NO_RECURRENCE) {
            // The text goes through the same reduction as on reading, so both sides lose the same
            // detail. An hourly rule gives Daily here and in the item, and so still matches.
            RecurrenceRule check = ruleFromIcal(kept, allDay);
            check.icalText = rule.icalText;
            if (check.frequency == rule.frequency && check.interval == rule.interval
                && sameDate(check.endDate, rule.endDate) && check.occurrenceCount == rule.occurrenceCount)
                return kept;
        }
    }
    icalrecurrencetype r;
    icalrecurrencetype_clear(&r);
    switch (rule.frequency) {
    case RecurrenceRule::Weekly: r.freq = ICAL_WEEKLY_RECURRENCE; break;
    case RecurrenceRule::Monthly: r.freq = ICAL_MONTHLY_RECURRENCE; break;
    case RecurrenceRule::Yearly: r.freq = ICAL_YEARLY_RECURRENCE; break;
    default: r.freq = ICAL_DAILY_RECURRENCE; break;
    }
    // libical's interval is a short, so the value is bounded before the cast: 0 becomes 1 and 5000
    // becomes 1000.
    r.interval = short(qBound(1, rule.interval, 1000));
    // iCalendar does not allow COUNT and UNTIL in one rule. The count wins when both are set.
    if (rule.occurrenceCount > 0)
        r.count = rule.occurrenceCount;
    else if (hasDate(rule.endDate))
        r.until = allDay ? localDate(rule.endDate) : utcFromSeconds(rule.endDate);
    return r;
}

QList<RecurrenceRule> readRules(icalcomponent* comp)
{
    QList<RecurrenceRule> rules;
    const bool allDay = propertyTime(comp, ICAL_DTSTART_PROPERTY).is_date;
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype r = icalproperty_get_rrule(p);
        // A rule libical could not make sense of has no frequency and is left out, as it would
        // otherwise read as Daily.
        if (r.freq != ICAL_NO_RECURRENCE)
            rules.append(ruleFromIcal(r, allDay));
    }
    return rules;
}

// Fills an item from the VEVENT. The end takes the most work: it comes from DTEND, else from
// DURATION, else from a default, then is kept from falling before the start, and for all-day
// events is finally moved from the exclusive midnight to the second before it.
EventItem readEvent(icalcomponent* vevent, const QString& calendarId)
{
    EventItem e;
    e.eventIdentifier = QString::fromUtf8(icalcomponent_get_uid(vevent));
    e.calendarIdentifier = calendarId;
    e.title = text(vevent, ICAL_SUMMARY_PROPERTY);
    e.notes = text(vevent, ICAL_DESCRIPTION_PROPERTY);
    e.location = text(vevent, ICAL_LOCATION_PROPERTY);
    const icaltimetype start = propertyTime(vevent, ICAL_DTSTART_PROPERTY);
    e.isAllDay = start.is_date;
    e.startDate = toSeconds(start);

    double end = kNoDate;
    const icaltimetype dtend = propertyTime(vevent, ICAL_DTEND_PROPERTY);
    if (!icaltime_is_null_time(dtend)) {
        end = toSeconds(dtend);
    } else if (icalproperty* d = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype dur = icalproperty_get_duration(d);
        if (e.isAllDay) {
            // Days counted in double: the fields are unsigned and unbounded.
            const double days = std::min(double(dur.weeks) * 7 + double(dur.days), kMaxDurationDays);
            // At least one day, so an all-day event with a duration of PT12H still covers its day.
            // With P2D from 3 May the end is midnight on 5 May, stored below as 4 May 23:59:59.
            end = localMidnightAfter(e.startDate, qMax(qint64(days), qint64(1)));
        } else {
            end = e.startDate + durationSeconds(dur);
        }
    } else if (e.isAllDay) {
        // iCalendar's default without DTEND or DURATION: one day for a date, no length for a timed
        // start.
        end = localMidnightAfter(e.startDate, 1);
    } else {
        end = e.startDate;
    }
    // An unreadable end, or one before the start, collapses to an event without length.
    if (!hasDate(end) || end < e.startDate)
        end = e.startDate;
    // The test for a positive length keeps the subtraction from putting the end one second before
    // the start.
    if (e.isAllDay && end > e.startDate)
        end -= 1;   // exclusive midnight -> last second of the last day
    e.endDate = end;

    e.creationDate = creationOf(vevent);
    e.lastModifiedDate = lastModifiedOf(vevent);
    e.recurrenceRules = readRules(vevent);
    for (icalcomponent* a = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT))
        e.alarms.append(readAlarm(a));
    // A RECURRENCE-ID marks a component that replaces one occurrence of a series. Its value names
    // the slot it replaces, which may differ from the new start.
    const icaltimetype rid = propertyTime(vevent, ICAL_RECURRENCEID_PROPERTY);
    e.isDetached = !icaltime_is_null_time(rid);
    e.occurrenceDate = e.isDetached ? toSeconds(rid) : e.startDate;
    return e;
}

// Fills an item from the VTODO. Missing dates come out as no date, and a missing DUE leaves the
// due components at their default.
ReminderItem readReminder(icalcomponent* vtodo, const QString& calendarId)
{
    ReminderItem r;
    r.calendarItemIdentifier = QString::fromUtf8(icalcomponent_get_uid(vtodo));
    r.calendarIdentifier = calendarId;
    r.title = text(vtodo, ICAL_SUMMARY_PROPERTY);
    r.notes = text(vtodo, ICAL_DESCRIPTION_PROPERTY);
    r.completionDate = toSeconds(propertyTime(vtodo, ICAL_COMPLETED_PROPERTY));
    icalproperty* status = icalcomponent_get_first_property(vtodo, ICAL_STATUS_PROPERTY);
    // Either sign is enough, a COMPLETED status or a completion date. That is why writeReminder
    // has to clear both when an item is reopened.
    r.completed = (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED)
        || hasDate(r.completionDate);
    if (icalproperty* p = icalcomponent_get_first_property(vtodo, ICAL_PRIORITY_PROPERTY))
        r.priority = qBound(0, icalproperty_get_priority(p), 9);
    const icaltimetype due = propertyTime(vtodo, ICAL_DUE_PROPERTY);
    // The second argument records whether the due date has a time of day, so a date-only DUE stays
    // date-only when written back.
    if (!icaltime_is_null_time(due))
        r.dueDateComponents = DateComponents::fromSeconds(toSeconds(due), !due.is_date);
    r.startDate = toSeconds(propertyTime(vtodo, ICAL_DTSTART_PROPERTY));
    r.recurrenceRules = readRules(vtodo);
    for (icalcomponent* a = icalcomponent_get_first_component(vtodo, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(vtodo, ICAL_VALARM_COMPONENT))
        r.alarms.append(readAlarm(a));
    r.creationDate = creationOf(vtodo);
    r.lastModifiedDate = lastModifiedOf(vtodo);
    return r;
}

// `previous` is the item as read before the edit; null means everything is written. The old start
// and its TZID are taken from the component before the times are replaced, as setTime frees the
// property that holds them.
void writeEvent(icalcomponent* vevent, const EventItem& item, const EventItem* previous,
                bool writeRulesToo, double now)
{
    // Only what changed is written: a field rewritten from what was read can
    // come out different (a start in a skipped hour, a text's parameters).
    if (!previous || previous->title != item.title)
        setText(vevent, ICAL_SUMMARY_PROPERTY, item.title);
    if (!previous || previous->notes != item.notes)
        setText(vevent, ICAL_DESCRIPTION_PROPERTY, item.notes);
    if (!previous || previous->location != item.location)
        setText(vevent, ICAL_LOCATION_PROPERTY, item.location);

    const icaltimetype oldStart = propertyTime(vevent, ICAL_DTSTART_PROPERTY);
    // The times stay as written when they are the ones read and this
    // component holds them (a new exception starts as a copy of the series).
    const bool timesKept = previous && previous->isAllDay == item.isAllDay
                           && previous->startDate == item.startDate && previous->endDate == item.endDate
                           && toSeconds(oldStart) == item.startDate;
    // Has to be read before the first setTime on DTSTART below, which removes the parameter along
    // with the property.
    const QByteArray tzid = tzidOf(vevent, ICAL_DTSTART_PROPERTY);
    // A new timed event is written in UTC; an existing one keeps its zone.
    const icaltimetype like = icaltime_is_null_time(oldStart) || oldStart.is_date
        ? utcFromSeconds(0) : oldStart;
    const double end = qMax(item.endDate, item.startDate);
    if (!timesKept && item.isAllDay) {
        setTime(vevent, ICAL_DTSTART_PROPERTY, localDate(item.startDate), {});
        // The last day holds the last second before the stored end.
        const double lastSecond = end > item.startDate ? end - 1 : item.startDate;
        const QDate lastDay = QDateTime::fromSecsSinceEpoch(qint64(std::floor(qMax(lastSecond, item.startDate))),
                                                           Qt::LocalTime).date();
        // DTEND is exclusive, so it names the day after the last one. An event without length
        // still gets one full day.
        const double next = double(QDateTime(lastDay.addDays(1), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
        setTime(vevent, ICAL_DTEND_PROPERTY, localDate(next), {});
    } else if (!timesKept) {
        // Both ends take the zone of the old start, so `like` and tzid have to come from the same
        // property.
        setTime(vevent, ICAL_DTSTART_PROPERTY, fromSeconds(item.startDate, false, like), tzid);
        setTime(vevent, ICAL_DTEND_PROPERTY, fromSeconds(end, false, like), tzid);
    }
    // An event may not have both DTEND and DURATION. The branches above wrote a DTEND, so an old
    // DURATION must go.
    if (!timesKept)
        removeAll(vevent, ICAL_DURATION_PROPERTY);

    if (writeRulesToo && (!previous || !sameRules(previous->recurrenceRules, item.recurrenceRules)))
        writeRules(vevent, item.recurrenceRules, item.isAllDay);
    // One changed alarm rebuilds the whole list, because alarms have no key by which to match them
    // singly.
    if (!previous || !sameAlarms(previous->alarms, item.alarms)) {
        removeAlarms(vevent);
        for (const Alarm& a : item.alarms)
            icalcomponent_add_component(vevent, makeAlarm(a, item.title));
    }
    stamp(vevent, now);
}

// Title, notes, priority and completion state are written on each call; due date, rules and alarms
// just when they differ from `previous`, or when that is null.
void writeReminder(icalcomponent* vtodo, const ReminderItem& item, const ReminderItem* previous,
                   double now)
{
    setText(vtodo, ICAL_SUMMARY_PROPERTY, item.title);
    setText(vtodo, ICAL_DESCRIPTION_PROPERTY, item.notes);

    // Priority 0 is expressed by having no PRIORITY at all, so the property is removed first and
    // added back for 1 to 9.
    removeAll(vtodo, ICAL_PRIORITY_PROPERTY);
    if (item.priority > 0)
        icalcomponent_add_property(vtodo, icalproperty_new_priority(qBound(1, item.priority, 9)));

    icalproperty* status = icalcomponent_get_first_property(vtodo, ICAL_STATUS_PROPERTY);
    // Taken before anything is removed, since the reopening branch depends on what the status was.
    const icalproperty_status oldStatus = status ? icalproperty_get_status(status) : ICAL_STATUS_NONE;
    if (item.completed) {
        removeAll(vtodo, ICAL_STATUS_PROPERTY);
        icalcomponent_add_property(vtodo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        // An item marked done without a date gets the time of this save.
        const double when = hasDate(item.completionDate) ? item.completionDate : now;
        setTime(vtodo, ICAL_COMPLETED_PROPERTY, utcFromSeconds(when), {});
    } else {
        // Only a finished or missing status becomes NEEDS-ACTION. Others, such as IN-PROCESS or
        // CANCELLED, say more than the item does and stay.
        if (oldStatus == ICAL_STATUS_COMPLETED || oldStatus == ICAL_STATUS_NONE) {
            removeAll(vtodo, ICAL_STATUS_PROPERTY);
            icalcomponent_add_property(vtodo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
        }
        // A COMPLETED date left behind would make readReminder report the item as done again.
        removeAll(vtodo, ICAL_COMPLETED_PROPERTY);
        removeAll(vtodo, ICAL_PERCENTCOMPLETE_PROPERTY);
    }

    if (!previous || !(previous->dueDateComponents == item.dueDateComponents)) {
        if (item.hasDueDate()) {
            const double due = item.dueDateComponents.toSeconds();
            // The old DUE and its TZID are read before setTime replaces the property, so a due
            // time keeps its zone.
            const icaltimetype oldDue = propertyTime(vtodo, ICAL_DUE_PROPERTY);
            const QByteArray tzid = tzidOf(vtodo, ICAL_DUE_PROPERTY);
            const icaltimetype like = icaltime_is_null_time(oldDue) || oldDue.is_date ? utcFromSeconds(0) : oldDue;
            if (item.dueDateComponents.hasTime())
                setTime(vtodo, ICAL_DUE_PROPERTY, fromSeconds(due, false, like), tzid);
            else
                setTime(vtodo, ICAL_DUE_PROPERTY, localDate(due), {});
            // A start after the due date would make the item invalid.
            const double start = toSeconds(propertyTime(vtodo, ICAL_DTSTART_PROPERTY));
            // A start equal to the due date stays; just a later one is dropped.
            if (hasDate(start) && start > due)
                removeAll(vtodo, ICAL_DTSTART_PROPERTY);
        } else {
            removeAll(vtodo, ICAL_DUE_PROPERTY);
        }
    }

    // The rule's UNTIL is a date or a UTC time depending on whether the due date has a time.
    if (!previous || !sameRules(previous->recurrenceRules, item.recurrenceRules))
        writeRules(vtodo, item.recurrenceRules, !item.dueDateComponents.hasTime());
    if (!previous || !sameAlarms(previous->alarms, item.alarms)) {
        removeAlarms(vtodo);
        for (const Alarm& a : item.alarms)
            icalcomponent_add_component(vtodo, makeAlarm(a, item.title));
    }
    stamp(vtodo, now);
}

// Compares content and identity; the creation and modification stamps and the occurrence fields
// are left out.
bool sameEventContent(const EventItem& a, const EventItem& b)
{
    return a.eventIdentifier == b.eventIdentifier && a.calendarIdentifier == b.calendarIdentifier
        && a.title == b.title && a.notes == b.notes && a.location == b.location
        && sameDate(a.startDate, b.startDate) && sameDate(a.endDate, b.endDate)
        && a.isAllDay == b.isAllDay && sameRules(a.recurrenceRules, b.recurrenceRules)
        && sameAlarms(a.alarms, b.alarms);
}

// Completion dates count only when the items are done and both have one. writeReminder fills a
// missing date with the save time, so an item without a date must still equal the one read back.
bool sameReminderContent(const ReminderItem& a, const ReminderItem& b)
{
    return a.calendarItemIdentifier == b.calendarItemIdentifier
        && a.calendarIdentifier == b.calendarIdentifier && a.title == b.title && a.notes == b.notes
        && a.completed == b.completed && (!a.completed || !hasDate(b.completionDate) || !hasDate(a.completionDate)
                                          || sameDate(a.completionDate, b.completionDate))
        && a.priority == b.priority && a.dueDateComponents == b.dueDateComponents
        && sameRules(a.recurrenceRules, b.recurrenceRules) && sameAlarms(a.alarms, b.alarms);
}

namespace {
// The fields events and reminders share: each takes mine where I changed it
// from what I read, and keeps the current file's value otherwise.
template <typename Item>
void mergeSharedFields(const Item& read, const Item& mine, Item& out)
{
    // With no change on the user's side the file's value stands; if both sides changed a field,
    // the user's wins. A title changed in the file and notes changed by the user therefore both
    // survive.
    if (mine.calendarIdentifier != read.calendarIdentifier)
        out.calendarIdentifier = mine.calendarIdentifier;
    if (mine.title != read.title)
        out.title = mine.title;
    if (mine.notes != read.notes)
        out.notes = mine.notes;
    // Rules and alarms are taken as whole lists; single entries are not merged.
    if (!sameRules(mine.recurrenceRules, read.recurrenceRules))
        out.recurrenceRules = mine.recurrenceRules;
    if (!sameAlarms(mine.alarms, read.alarms))
        out.alarms = mine.alarms;
}
} // namespace

EventItem mergedEvent(const EventItem& read, const EventItem& mine, const EventItem& current)
{
    // Starting from the file's state means that fields not handled below, such as the identifier
    // and the stamps, come from there.
    EventItem out = current;
    mergeSharedFields(read, mine, out);
    if (mine.location != read.location)
        out.location = mine.location;
    // Taken as a group, since a start from one side with an end from the other could put the end
    // before the start.
    if (!sameDate(mine.startDate, read.startDate) || !sameDate(mine.endDate, read.endDate)
        || mine.isAllDay != read.isAllDay) {
        out.startDate = mine.startDate;
        out.endDate = mine.endDate;
        out.isAllDay = mine.isAllDay;
    }
    return out;
}

ReminderItem mergedReminder(const ReminderItem& read, const ReminderItem& mine, const ReminderItem& current)
{
    ReminderItem out = current;
    mergeSharedFields(read, mine, out);
    // Done and its date move together, or an open item could end up with a completion date.
    if (mine.completed != read.completed || !sameDate(mine.completionDate, read.completionDate)) {
        out.completed = mine.completed;
        out.completionDate = mine.completionDate;
    }
    if (mine.priority != read.priority)
        out.priority = mine.priority;
    if (!(mine.dueDateComponents == read.dueDateComponents))
        out.dueDateComponents = mine.dueDateComponents;
    if (!sameDate(mine.startDate, read.startDate))
        out.startDate = mine.startDate;
    return out;
}

} // namespace CalendarStore::Ical
