/*
 * Expands the events of one UID into the occurrences that overlap a time window. fromTree gathers
 * the master event and the separately changed occurrences, and marks a series whose rules cannot
 * be stepped through in bounded work. expand outputs the changed occurrences, then generates
 * starts from rules and extra dates while counting iterator steps; a series that runs out of steps
 * falls back to its first occurrence. occurrenceAt looks up a single occurrence through expand.
 * The series points into the parsed tree, so the tree must outlive it.
 */
#include "platform/calendarstore/EventSeries.h"

#include "platform/calendarstore/IcalItems.h"
#include "platform/calendarstore/IcalSupport.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>

namespace CalendarStore {

namespace {

// The key of an instant: its second. Whatever is no time at all gets one key
// of its own, which no real second has.
qint64 key(double seconds)
{
    if (!Ical::finiteSeconds(seconds))
        return std::numeric_limits<qint64>::min();
    return qint64(std::floor(seconds));
}

QDate localDay(double seconds)
{
    if (!Ical::finiteSeconds(seconds))
        return QDate();
    return QDateTime::fromSecsSinceEpoch(key(seconds), Qt::LocalTime).date();
}

// libical marks the unused rest of a BY array with ICAL_RECURRENCE_ARRAY_MAX; in first place it
// means that the rule lacks this part.
bool listed(const short* values, int size) { return size > 0 && values[0] != ICAL_RECURRENCE_ARRAY_MAX; }

// Why libical could not expand rule in bounded work, or empty when it can.
// Its iterator only returns at a match: a rule that never matches spins until
// its year limit, and a rule stepping by seconds, minutes or hours that keeps
// only some days (or hours) walks every unit in between inside one step.
QString unboundedRule(const icalrecurrencetype& rule)
{
    const bool days = listed(rule.by_month, ICAL_BY_MONTH_SIZE) || listed(rule.by_week_no, ICAL_BY_WEEKNO_SIZE)
        || listed(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) || listed(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE)
        || listed(rule.by_day, ICAL_BY_DAY_SIZE);
    const bool hours = listed(rule.by_hour, ICAL_BY_HOUR_SIZE);
    const bool minutes = listed(rule.by_minute, ICAL_BY_MINUTE_SIZE);
    // FREQ=MINUTELY;BYHOUR=9 is refused here, while FREQ=HOURLY;BYHOUR=9 passes, because the hour
    // is the unit that rule steps by.
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        if (days || hours || minutes)
            return QStringLiteral("a rule by seconds that keeps only some minutes, hours or days");
        break;
    case ICAL_MINUTELY_RECURRENCE:
        if (days || hours)
            return QStringLiteral("a rule by minutes that keeps only some hours or days");
        break;
    case ICAL_HOURLY_RECURRENCE:
        if (days)
            return QStringLiteral("a rule by hours that keeps only some days");
        break;
    default:
        break;
    }
    // Days of the month that none of the rule's months has.
    if (listed(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE)) {
        int longest = 0;
        // BYMONTH=2 gives a longest month of 29 days, so BYMONTHDAY=30 is refused and
        // BYMONTHDAY=29 passes. Without BYMONTH every month is open and the limit is 31.
        if (listed(rule.by_month, ICAL_BY_MONTH_SIZE)) {
            for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
                const int month = icalrecurrencetype_month_month(rule.by_month[i]);
                if (month >= 1 && month <= 12)
                    longest = std::max(longest, icaltime_days_in_month(month, 2000));   // a leap year
            }
        } else {
            longest = 31;
        }
        bool any = false;
        for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            // Negative days count back from the end of the month and face the same limit: -31
            // needs a month of 31 days.
            const int day = std::abs(int(rule.by_month_day[i]));
            if (day >= 1 && day <= longest)
                any = true;
        }
        if (!any)
            return QStringLiteral("a rule whose days of the month none of its months has");
    }
    if (listed(rule.by_year_day, ICAL_BY_YEARDAY_SIZE)) {
        bool any = false;
        for (int i = 0; i < ICAL_BY_YEARDAY_SIZE && rule.by_year_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            const int day = std::abs(int(rule.by_year_day[i]));
            // 366 is accepted because leap years have that day; one usable day is enough to keep
            // the rule.
            if (day >= 1 && day <= 366)
                any = true;
        }
        if (!any)
            return QStringLiteral("a rule whose days of the year no year has");
    }
    return {};
}

double midnight(const QDate& day)
{
    return double(QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
}

// Whether every occurrence of rule (from start) begins before `before`,
// known without running the rule (running one costs far more than this).
bool endsBefore(const icalrecurrencetype& rule, double start, double before)
{
    // Should the conversion give NaN, the comparison is false and the rule is run rather than
    // skipped.
    if (!icaltime_is_null_time(rule.until))
        return Ical::toSeconds(rule.until) < before;
    if (rule.count <= 0)
        return false;
    // Only plain rules: BY parts may skip periods and push the last occurrence later.
    icalrecurrencetype copy = rule;
    // Searching the printed rule for "BY" covers all BY parts at once. The _r function returns
    // memory that the caller must free.
    char* text = icalrecurrencetype_as_string_r(&copy);
    const bool plain = text && !strstr(text, "BY");
    free(text);
    if (!plain)
        return false;
    // The estimate errs late for a daily rule: COUNT=10 really ends 9 days after the start, but
    // the rule is skipped only when start plus 11 days lies before the limit.
    double period = 0;
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE: period = 86400.0; break;
    case ICAL_WEEKLY_RECURRENCE: period = 7 * 86400.0; break;
    case ICAL_MONTHLY_RECURRENCE: period = 31 * 86400.0; break;
    case ICAL_YEARLY_RECURRENCE: period = 366 * 86400.0; break;
    default: return false;
    }
    // A day more for a change of summer time on the way.
    return start + double(rule.count) * qMax<short>(rule.interval, 1) * period + 86400.0 < before;
}

} // namespace

bool overlapsWindow(double start, double end, double windowStart, double windowEnd)
{
    if (!hasDate(start))
        return false;
    // An event without a usable length counts as one moment at its start. With a window from 100
    // to 200, an event from 50 to 100 is out, but one from 100 to 100 is in.
    if (!hasDate(end) || end <= start)
        return start >= windowStart && start < windowEnd;
    return start < windowEnd && end > windowStart;
}

EventSeries EventSeries::fromTree(icalcomponent* root, const QString& uid, const QString& calendarId)
{
    EventSeries s;
    const QByteArray uidBytes = uid.toUtf8();
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        const char* u = icalcomponent_get_uid(c);
        if (!u || uidBytes != u)
            continue;
        const bool exception = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        if (exception) {
            s.exceptions.append(Ical::readEvent(c, calendarId));
        } else if (!s.master) {
            // The first component without a RECURRENCE-ID becomes the master; a further one with
            // the same UID is ignored.
            s.master = c;
            s.base = Ical::readEvent(c, calendarId);
            s.recurring = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)
                || icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
        }
    }
    if (!s.master && !s.exceptions.isEmpty())
        s.base = s.exceptions.first();   // an invitation to one occurrence only
    if (s.master) {
        // One such rule cuts off the whole series, since expand tests cutOff before it creates any
        // iterator.
        for (icalproperty* p = icalcomponent_get_first_property(s.master, ICAL_RRULE_PROPERTY); p && !s.cutOff;
             p = icalcomponent_get_next_property(s.master, ICAL_RRULE_PROPERTY)) {
            const QString why = unboundedRule(icalproperty_get_rrule(p));
            if (!why.isEmpty()) {
                s.cutOff = true;
                s.cutReason = why;
            }
        }
    }
    return s;
}

// Appends to out without sorting by time. True means that this very call ran out of steps; a
// series cut off earlier returns false.
bool EventSeries::expand(double windowStart, double windowEnd, QList<EventItem>& out,
                         ExpansionBudget* budget) const
{
    QSet<qint64> replaced;
    for (const EventItem& e : exceptions) {
        // The original slot is blocked even when the changed occurrence was moved out of the
        // window; otherwise the master would show it again at its old time.
        replaced.insert(key(e.occurrenceDate));
        if (overlapsWindow(e.startDate, e.endDate, windowStart, windowEnd))
            out.append(e);
    }
    if (!master)
        return false;
    if (!recurring || cutOff) {
        if (!replaced.contains(key(base.startDate))
            && overlapsWindow(base.startDate, base.endDate, windowStart, windowEnd))
            out.append(base);
        return false;
    }

    // Extra dates are not tied to the start and may lie before it, so a series that has them
    // cannot be dismissed by its start alone.
    const bool hasRdates = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY) != nullptr;
    if (base.startDate >= windowEnd && !hasRdates)
        return false;   // a series never reaches back before its start

    const icaltimetype dtstart = Ical::propertyTime(master, ICAL_DTSTART_PROPERTY);
    // The order of the arguments matters: with a NaN end the comparison inside qMax is false and
    // 0.0 is kept.
    const double duration = qMax(0.0, base.endDate - base.startDate);
    // An all-day event from 3 to 5 May ends at 23:59:59 on the 5th: daysTo gives 2, plus 1 makes 3
    // days. Counting days keeps the end at local midnight across clock changes.
    const qint64 allDayDays = base.isAllDay ? localDay(base.startDate).daysTo(localDay(base.endDate)) + 1 : 0;

    QSet<qint64> excluded = replaced;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        icaltimetype t = icalproperty_get_datetime_with_component(p, master);
        // The occurrences of an all-day event are plain dates, so a time of day left on the
        // exclusion could give a key that matches none of them.
        if (dtstart.is_date && !t.is_date) {
            t.is_date = 1;   // a dated exception of a dated event
        }
        excluded.insert(key(Ical::toSeconds(t)));
    }

    QSet<qint64> seen;

    // Occurrences starting before the window can still reach into it.
    const double earliest = windowStart - duration - 2 * 86400.0;
    // Every rule of the series draws on one allowance, bounded by the file's.
    int allowance = ExpansionBudget::kSeriesSteps;
    if (budget)
        allowance = std::min(allowance, budget->fileSteps);
    const int granted = allowance;
    bool exhausted = false;
    QList<EventItem> found;
    // Rules, extra dates and the start itself all pass through here, and the same second may come
    // from several of them; seen lets it through once.
    auto add = [&](double start) {
        const qint64 k = key(start);
        if (k == std::numeric_limits<qint64>::min() || excluded.contains(k) || seen.contains(k))
            return;
        seen.insert(k);
        double end = start + duration;
        if (base.isAllDay)
            end = midnight(localDay(start).addDays(allDayDays)) - 1;
        if (!overlapsWindow(start, end, windowStart, windowEnd))
            return;
        EventItem item = base;
        item.startDate = start;
        item.endDate = end;
        // Keeps the start given by the series, by which occurrenceAt finds this item again.
        item.occurrenceDate = start;
        found.append(item);
    };
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p && !exhausted;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (endsBefore(rule, base.startDate, earliest))
            continue;
        icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
        // A rule that libical will not iterate is passed over; the other rules and the extra dates
        // still count.
        if (!it)
            continue;
        // Jumps close to the window instead of walking there from the start. A rule with COUNT
        // must be walked from its beginning, since its end depends on how many occurrences came
        // before.
        if (rule.count == 0 && earliest > base.startDate)
            icalrecur_iterator_set_start(it, Ical::fromSeconds(earliest, dtstart.is_date, dtstart));
        for (;;) {
            // Tested before the step is taken, so a file budget that is already at 0 exhausts the
            // series without moving the iterator.
            if (allowance <= 0) {
                exhausted = true;
                break;
            }
            // Steps that fall before the window cost as much as hits, so a COUNT rule that began
            // long ago may use up the allowance on the way.
            --allowance;
            const icaltimetype t = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(t))
                break;
            const double start = Ical::toSeconds(t);
            // The iterator moves forward in time, so the first start at or past the window's end
            // finishes this rule; the next rule still runs.
            if (!hasDate(start) || start >= windowEnd)
                break;
            if (start >= earliest)
                add(start);
        }
        icalrecur_iterator_free(it);
    }
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
        icaltimetype t = rd.time;
        // An extra date holds either a time or a period. Of a period only the start is used; the
        // occurrence gets the master's length.
        if (icaltime_is_null_time(t))
            t = rd.period.start;
        // A zone defined in the calendar itself goes before libical's built-in one of the same
        // name; when neither exists, the time stays as read.
        if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
            if (icaltimezone* zone = icalcomponent_get_timezone(icalcomponent_get_parent(master),
                                                                icalparameter_get_tzid(tz)))
                t.zone = zone;
            else if (icaltimezone* builtin = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tz)))
                t.zone = builtin;
        }
        add(Ical::toSeconds(t));
    }
    // Charges the file for the steps really used: 500 granted with 120 left takes off 380.
    if (budget)
        budget->fileSteps -= granted - allowance;
    if (exhausted) {
        // Too much work for one query: from now on only the first occurrence.
        cutOff = true;
        cutReason = QStringLiteral("repeats more often than a query can expand (%1 steps)").arg(granted);
        found.clear();
        // seen must be emptied along with found: a start still listed there would be refused by
        // the add below, and the series would lose its first occurrence too.
        seen.clear();
    }
    // The first occurrence is the start itself, even when the rule would not produce it.
    add(base.startDate);
    out.append(found);
    return exhausted;
}

std::optional<EventItem> EventSeries::occurrenceAt(double occurrenceDate) const
{
    // Compares the date given by the rule, not the present start, so an occurrence moved to
    // another day is still found under its old date.
    for (const EventItem& e : exceptions)
        if (key(e.occurrenceDate) == key(occurrenceDate))
            return e;
    if (!master)
        return std::nullopt;
    QList<EventItem> found;
    // The one-second window also catches longer occurrences that merely reach into it, hence the
    // comparison of keys afterwards. Without a budget only the limit per series applies.
    expand(occurrenceDate, occurrenceDate + 1, found);
    for (const EventItem& e : found)
        if (key(e.occurrenceDate) == key(occurrenceDate))
            return e;
    return std::nullopt;
}

} // namespace CalendarStore
