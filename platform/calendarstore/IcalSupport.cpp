/*
 * Wraps libical for the rest of the calendar code: text to a checked component tree and back,
 * times to seconds and back, and access to single properties. parse refuses a file with any value
 * that libical marked unreadable or that names no real time, so that a later serialise does not
 * write back something altered. Times go through toSeconds and fromSeconds, which treat dates and
 * floating times as local and respect a zone otherwise. The setters replace: they remove the
 * properties of that kind or name first, so text or zone details needed afterwards must be read
 * beforehand.
 */
#include "platform/calendarstore/IcalSupport.h"

#include "platform/calendarstore/CalendarTypes.h"

#include <QDateTime>
#include <QStringDecoder>
#include <cmath>
#include <cstring>
#include <vector>

namespace CalendarStore::Ical {

namespace {

// A wall time's fields counted as if they were UTC, to compare wall times.
qint64 asUtcWall(const icaltimetype& t)
{
    // The result is no real instant; it has meaning only next to another value made the same way.
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC).toSecsSinceEpoch();
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder hands back a lazy result, and turning it into a QString is what runs the
    // decoding. Without this unused variable hasError would have nothing to report.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The error notes libical leaves in place of values it could not read.
QString valueError(icalcomponent* comp)
{
    // Checks the component's own notes, then its children depth first, and returns the first
    // message found. An empty string means there was none.
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_XLICERROR_PROPERTY)) {
        icalparameter* type = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
        const icalparameter_xlicerrortype kind =
            type ? icalparameter_get_xlicerrortype(type) : ICAL_XLICERRORTYPE_NONE;
        // Other kinds of error note do not reject the file; stripErrors takes them out when the
        // tree is written.
        if (kind == ICAL_XLICERRORTYPE_VALUEPARSEERROR
            || kind == ICAL_XLICERRORTYPE_COMPONENTPARSEERROR
            || kind == ICAL_XLICERRORTYPE_INVALIDITIP) {
            const char* msg = icalproperty_get_xlicerror(p);
            return QString::fromUtf8(msg ? msg : "unreadable value");
        }
    }
    for (icalcomponent* c = icalcomponent_get_first_component(comp, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(comp, ICAL_ANY_COMPONENT)) {
        const QString inner = valueError(c);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

void stripErrors(icalcomponent* comp)
{
    // Gathered before removal, because removing a property while walking would disturb the
    // component's iterator.
    std::vector<icalproperty*> errors;
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_XLICERROR_PROPERTY))
        errors.push_back(p);
    for (icalproperty* p : errors) {
        icalcomponent_remove_property(comp, p);
        icalproperty_free(p);
    }
    // Each component has its own iterator, so the recursion does not disturb this loop.
    for (icalcomponent* c = icalcomponent_get_first_component(comp, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(comp, ICAL_ANY_COMPONENT))
        stripErrors(c);
}

// Whether a time read from a file is the time written there: libical takes
// 2026-01-56 or 25:00 without a word and moves them on when normalising, and
// a floating day that does not exist gives no seconds at all.
bool exactTime(const icaltimetype& t)
{
    // A null time means that no value was given, such as a rule without UNTIL or a trigger that is
    // a duration.
    if (icaltime_is_null_time(t))
        return true;
    // The month is checked before it is used to look up the length of the month. 2026-02-29 fails,
    // as that month has 28 days.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1
        || t.day > icaltime_days_in_month(t.month, t.year))
        return false;
    // Dates have no time of day to check. A second of 60 is refused too.
    if (!t.is_date && (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59))
        return false;
    // Catches a time whose fields are in range but which toSeconds still cannot place.
    return std::isfinite(toSeconds(t));
}

// The first time value in comp (or its subcomponents) that is not exactly
// what was written, as a short reason; empty when every one is.
QString inexactTime(icalcomponent* comp)
{
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_ANY_PROPERTY)) {
        icalvalue* v = icalproperty_get_value(p);
        if (!v)
            continue;
        bool exact = true;
        // Goes by the type of the value and not the property's name, so times in properties this
        // code does not otherwise handle are checked as well.
        switch (icalvalue_isa(v)) {
        case ICAL_DATE_VALUE:
        case ICAL_DATETIME_VALUE:
            exact = exactTime(icalvalue_get_datetime(v));
            break;
        case ICAL_DATETIMEPERIOD_VALUE: {
            const icaldatetimeperiodtype d = icalvalue_get_datetimeperiod(v);
            // Such a value is either a time or a period; the unused one is null and passes.
            exact = exactTime(d.time) && exactTime(d.period.start) && exactTime(d.period.end);
            break;
        }
        case ICAL_PERIOD_VALUE: {
            const icalperiodtype period = icalvalue_get_period(v);
            exact = exactTime(period.start) && exactTime(period.end);
            break;
        }
        case ICAL_RECUR_VALUE:
            // UNTIL is the one part of a rule that is a time.
            exact = exactTime(icalvalue_get_recur(v).until);
            break;
        case ICAL_TRIGGER_VALUE:
            exact = exactTime(icalvalue_get_trigger(v).time);
            break;
        default:
            break;
        }
        if (!exact) {
            const char* name = icalproperty_get_property_name(p);
            return QStringLiteral("a %1 that is no real date or time").arg(QString::fromUtf8(name ? name : "value"));
        }
    }
    for (icalcomponent* c = icalcomponent_get_first_component(comp, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(comp, ICAL_ANY_COMPONENT)) {
        const QString inner = inexactTime(c);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// Maps a property kind to its typed constructor. A kind has to be listed here before setTime can
// write it; for others the result is null.
icalproperty* newTimeProperty(icalproperty_kind kind, const icaltimetype& t)
{
    switch (kind) {
    case ICAL_DTSTART_PROPERTY: return icalproperty_new_dtstart(t);
    case ICAL_DTEND_PROPERTY: return icalproperty_new_dtend(t);
    case ICAL_DUE_PROPERTY: return icalproperty_new_due(t);
    case ICAL_COMPLETED_PROPERTY: return icalproperty_new_completed(t);
    case ICAL_CREATED_PROPERTY: return icalproperty_new_created(t);
    case ICAL_LASTMODIFIED_PROPERTY: return icalproperty_new_lastmodified(t);
    case ICAL_DTSTAMP_PROPERTY: return icalproperty_new_dtstamp(t);
    case ICAL_RECURRENCEID_PROPERTY: return icalproperty_new_recurrenceid(t);
    case ICAL_EXDATE_PROPERTY: return icalproperty_new_exdate(t);
    default: return nullptr;
    }
}

} // namespace

// Returns the tree, or an empty one with the cause in `reason` if that is not null. The checks
// build on each other: encoding, then structure, then the values in the whole tree, and last what
// each event or to-do needs.
Tree parse(const QByteArray& bytes, QString* reason)
{
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return Tree();
    };
    // The parser takes a C string and would stop at a zero byte, silently dropping the rest of the
    // file.
    if (bytes.contains('\0') || !isValidUtf8(bytes))
        return fail(QStringLiteral("not UTF-8 text"));
    Tree root(icalparser_parse_string(bytes.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return fail(QStringLiteral("no VCALENDAR"));
    const QString error = valueError(root.get());
    if (!error.isEmpty())
        return fail(error.simplified());
    const QString inexact = inexactTime(root.get());
    if (!inexact.isEmpty())
        return fail(inexact);

    // Counts the events and to-dos directly below the calendar. Other components, such as time
    // zones, are neither counted nor required to have a UID.
    int items = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
            continue;
        ++items;
        const char* uid = icalcomponent_get_uid(c);
        if (!uid || !*uid)
            return fail(QStringLiteral("an item without UID"));
        // A start is demanded of events only, as a VTODO may do without one.
        if (kind == ICAL_VEVENT_COMPONENT
            && !std::isfinite(toSeconds(propertyTime(c, ICAL_DTSTART_PROPERTY))))
            return fail(QStringLiteral("an event without a start"));
    }
    if (items == 0)
        return fail(QStringLiteral("no VEVENT or VTODO"));
    return root;
}

// Changes the tree it is given: libical's error notes are removed first so that they do not end up
// in the file.
QByteArray serialise(icalcomponent* root)
{
    stripErrors(root);
    // This variant returns a buffer that the caller owns, hence the free after the copy.
    char* text = icalcomponent_as_ical_string_r(root);
    QByteArray out(text ? text : "");
    free(text);
    return out;
}

// Dates and floating times are read in the local zone, a date as its midnight; UTC and zoned times
// go through libical. A null or impossible value gives kNoDate.
double toSeconds(const icaltimetype& t)
{
    if (icaltime_is_null_time(t))
        return kNoDate;
    if (t.is_date || (!t.zone && !icaltime_is_utc(t))) {
        const QDate date(t.year, t.month, t.day);
        const QTime time = t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
        if (!date.isValid() || !time.isValid())
            return kNoDate;
        return double(QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch());
    }
    const time_t read = icaltime_as_timet_with_zone(t, t.zone);
    // UTC has no gaps, so the check below is needed for real zones only.
    if (!t.zone || icaltime_is_utc(t))
        return double(read);
    // A wall time the zone skips (the clocks put forward over it) counts with
    // the offset before the gap, so 00:30 on a day that jumps from 00:00 to
    // 01:00 is 01:30; libical takes the offset after, an hour early. Any other
    // wall time reads back as itself.
    const icaltimetype back = icaltime_from_timet_with_zone(read, 0, const_cast<icaltimezone*>(t.zone));
    const qint64 wanted = asUtcWall(t);
    const qint64 got = asUtcWall(back);
    if (wanted == got)
        return double(read);
    // Take a zone that jumps from +2 to +3 at 00:00 and a wall time of 00:30. libical gives 21:30
    // UTC, which reads back as 23:30, so the offset before is 2 hours. 00:30 minus 2 hours is
    // 22:30 UTC, shown there as 01:30.
    const qint64 offsetBefore = got - qint64(read);   // the offset at read, before the gap
    return double(wanted - offsetBefore);
}

// The reverse of toSeconds. `like` supplies nothing but its zone: without one the result is a
// floating local time, and for a date it is not consulted.
icaltimetype fromSeconds(double seconds, bool isDate, const icaltimetype& like)
{
    if (!finiteSeconds(seconds))
        return icaltime_null_time();
    if (isDate || (!like.zone && !icaltime_is_utc(like))) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), Qt::LocalTime);
        // The null time has no zone, so the fields filled in below stay floating.
        icaltimetype t = icaltime_null_time();
        t.year = local.date().year();
        t.month = local.date().month();
        t.day = local.date().day();
        t.is_date = isDate ? 1 : 0;
        if (!isDate) {
            t.hour = local.time().hour();
            t.minute = local.time().minute();
            t.second = local.time().second();
        }
        return t;
    }
    icaltimetype t = icaltime_from_timet_with_zone(time_t(seconds), 0, const_cast<icaltimezone*>(like.zone));
    t.zone = like.zone;   // libical converts the wall time but leaves the zone at UTC
    return t;
}

// Returns the first property of the kind, or a null time. The TZID is looked up through comp and
// its parents, so comp should still be attached to its calendar for the file's own time zones to
// be found.
icaltimetype propertyTime(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(comp, kind);
    if (!p)
        return icaltime_null_time();
    return icalproperty_get_datetime_with_component(p, comp);
}

// Returns a copy, so the name stays valid after setTime has freed the property it came from. Empty
// when the property or the parameter is missing.
QByteArray tzidOf(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(comp, kind);
    icalparameter* tz = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    const char* id = tz ? icalparameter_get_tzid(tz) : nullptr;
    return QByteArray(id ? id : "");
}

// Replaces all properties of the kind by one. `t` is passed by value because its zone may be
// cleared here.
void setTime(icalcomponent* comp, icalproperty_kind kind, icaltimetype t, const QByteArray& tzid)
{
    removeAll(comp, kind);
    // A TZID belongs only on a time with a zone other than UTC; dates and UTC times are written
    // without it, even if the caller passes one.
    const bool zoned = !t.is_date && !tzid.isEmpty() && t.zone && !icaltime_is_utc(t);
    if (zoned || t.is_date || !icaltime_is_utc(t))
        t.zone = nullptr;   // wall time; the TZID parameter says where
    icalproperty* p = newTimeProperty(kind, t);
    if (!p)
        return;
    if (zoned)
        icalproperty_add_parameter(p, icalparameter_new_tzid(tzid.constData()));
    icalcomponent_add_property(comp, p);
}

// Takes the first property of the kind; a missing one reads as an empty string.
QString text(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(comp, kind);
    if (!p)
        return {};
    icalvalue* v = icalproperty_get_value(p);
    if (v && icalvalue_isa(v) == ICAL_TEXT_VALUE)
        return QString::fromUtf8(icalvalue_get_text(v));
    // A value of another type has no text to fetch, so its iCalendar string form is used.
    const char* s = icalproperty_get_value_as_string(p);
    return QString::fromUtf8(s ? s : "");
}

// An empty value removes the property, which text() then reads back as empty. The new property has
// none of the old one's parameters.
void setText(icalcomponent* comp, icalproperty_kind kind, const QString& value)
{
    removeAll(comp, kind);
    if (value.isEmpty())
        return;
    icalproperty* p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(value.toUtf8().constData()));
    icalcomponent_add_property(comp, p);
}

void removeAll(icalcomponent* comp, icalproperty_kind kind)
{
    // Collected in one pass and removed in a second, since removal would upset the iteration;
    // detached properties are no longer owned by comp and must be freed.
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(comp, kind); p;
         p = icalcomponent_get_next_property(comp, kind))
        found.push_back(p);
    for (icalproperty* p : found) {
        icalcomponent_remove_property(comp, p);
        icalproperty_free(p);
    }
}

QString xText(icalcomponent* comp, const char* name)
{
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY)) {
        const char* n = icalproperty_get_x_name(p);
        // Names are compared without regard to case, as iCalendar names are, and the first match
        // wins.
        if (n && qstricmp(n, name) == 0) {
            const char* v = icalproperty_get_x(p);
            return QString::fromUtf8(v ? v : "");
        }
    }
    return {};
}

// Removes every property with this name, in any case, before adding one. Other X- properties share
// the same kind, so removeAll would delete them too.
void setXText(icalcomponent* comp, const char* name, const QString& value)
{
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY)) {
        const char* n = icalproperty_get_x_name(p);
        if (n && qstricmp(n, name) == 0)
            found.push_back(p);
    }
    for (icalproperty* p : found) {
        icalcomponent_remove_property(comp, p);
        icalproperty_free(p);
    }
    if (value.isEmpty())
        return;
    icalproperty* p = icalproperty_new_x(value.toUtf8().constData());
    // All X- properties have the same kind, so the name has to be set separately from the value.
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(comp, p);
}

} // namespace CalendarStore::Ical
