#pragma once
// Thin helpers over libical: parsing with validation, serialising, times as
// seconds since 1970, and typed property access. Not thread-safe on their
// own: the store calls them under its lock.

#include <QByteArray>
#include <QString>
#include <cmath>
#include <libical/ical.h>
#include <memory>

namespace CalendarStore::Ical {

struct TreeDeleter {
    void operator()(icalcomponent* c) const { if (c) icalcomponent_free(c); }
};
using Tree = std::unique_ptr<icalcomponent, TreeDeleter>;

// Parses one .ics file. Answers null with a short reason when the bytes are
// not a calendar the store can use: not UTF-8, not a VCALENDAR, no VEVENT or
// VTODO, an item without UID, an event without a readable start, a value
// that libical could not read (it would drop the property, and a later save
// would lose it), or a date or time that is not what it says (2026-01-56,
// 25:00: libical would quietly move it elsewhere). Unknown property names
// are tolerated.
Tree parse(const QByteArray& bytes, QString* reason);

// The file text of a tree, without the X-LIC-ERROR notes that libical adds
// while parsing.
QByteArray serialise(icalcomponent* root);

// Seconds since 1970 of a time: UTC and zoned times exactly, floating times
// and dates in the local time zone (a date at 00:00). NaN for a null time.
double toSeconds(const icaltimetype& t);

// A time for seconds: a date (local day) when isDate; else in the zone of
// `like` (UTC, a zone, or floating = local wall time).
icaltimetype fromSeconds(double seconds, bool isDate, const icaltimetype& like);
// Whether seconds is a number a time can be made of (finite, within a few
// hundred thousand years): NaN and infinities never reach an integer cast.
inline bool finiteSeconds(double seconds)
{
    return std::isfinite(seconds) && std::fabs(seconds) < 1e13;
}
inline icaltimetype utcFromSeconds(double seconds)
{
    if (!finiteSeconds(seconds))
        return icaltime_null_time();
    return icaltime_from_timet_with_zone(time_t(seconds), 0, icaltimezone_get_utc_timezone());
}

// The property's time with its TZID resolved; null time when absent.
icaltimetype propertyTime(icalcomponent* comp, icalproperty_kind kind);
// The TZID parameter text of the first property of kind, empty when none.
QByteArray tzidOf(icalcomponent* comp, icalproperty_kind kind);

// Replaces every property of kind by one holding t (a date when t.is_date).
// A non-empty tzid is written as the TZID parameter and t as wall time;
// otherwise a UTC t is written with "Z" and any other as floating.
void setTime(icalcomponent* comp, icalproperty_kind kind, icaltimetype t, const QByteArray& tzid);

QString text(icalcomponent* comp, icalproperty_kind kind);
// Replaces the text property; an empty value removes it.
void setText(icalcomponent* comp, icalproperty_kind kind, const QString& value);
void removeAll(icalcomponent* comp, icalproperty_kind kind);

// Value of an X- property by name ("X-PROXIMITY"), empty when none.
QString xText(icalcomponent* comp, const char* name);
void setXText(icalcomponent* comp, const char* name, const QString& value);

} // namespace CalendarStore::Ical
