/*
 * Turns a notification's wall-clock day and time into instants, works out when it rings next, and
 * carries the record to and from JSON. Day and time stay separate fields, and instantOf joins them
 * in the current local zone or in UTC; fireDate and nextOccurrenceAfter both go through it. The
 * repeat search steps over calendar days, months or years, not over seconds, so an alarm keeps its
 * time of day across a clock change. NaN stands for "no instant", so callers test results with
 * isnan.
 */
#include "platform/notifications/LocalNotification.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An ordered comparison with NaN is false, so a test such as t > after passes over a day that
// gives no instant.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Instants the repeat arithmetic handles without overflow (a few hundred
// thousand years either way); callers check first.
bool usableInstant(double seconds) { return std::isfinite(seconds) && std::fabs(seconds) <= 1e13; }

QDate dayOfInstant(double seconds, bool floating)
{
    // Must come before the cast: at the limit of 1e13 seconds the product is 1e16 ms, well inside
    // qint64, while a NaN or a huge double would make the conversion undefined.
    if (!usableInstant(seconds))
        return QDate();
    // Floor goes down for negative values too: -0.0005 s becomes -1 ms, which is 31 December 1969
    // in UTC, where a plain cast would give 0 and so 1 January 1970.
    const qint64 ms = qint64(std::floor(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, floating ? Qt::LocalTime : Qt::UTC).date();
}

// RepeatInterval has a fixed int type, so casting an arbitrary int to it is defined and the switch
// can sort out values that name no unit: 16 passes, 17 does not.
bool validInterval(int v)
{
    switch (RepeatInterval(v)) {
    case RepeatInterval::None:
    case RepeatInterval::Year:
    case RepeatInterval::Month:
    case RepeatInterval::Day:
    case RepeatInterval::Week:
        return true;
    }
    return false;
}

// A whole number that fits an int, or absent (*out keeps its default). A
// fraction, a number out of range or another type makes the record bad:
// Qt would quietly give the default for those.
bool intField(const QJsonObject& o, const char* key, int* out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is tested before the cast, and floor finds fractions: 2.0 passes as 2, while 2.5
    // and 3e9 are refused.
    if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max()))
        || d != std::floor(d))
        return false;
    *out = int(d);
    return true;
}

// Monday-first bit of a day (bit 0 Monday .. bit 6 Sunday).
quint8 weekdayBit(const QDate& d) { return quint8(1u << (d.dayOfWeek() - 1)); }

} // namespace

// The floating flag has to be set before this call, because it picks the zone in which the instant
// is split. An instant out of range clears both fields, so hasFireDate() turns false and no old
// date stays behind.
void LocalNotification::setFireDate(double secondsSince1970)
{
    if (!usableInstant(secondsSince1970)) {
        fireDay = QDate();
        fireTime = QTime();
        return;
    }
    // Rounding keeps a time whose product falls just under a whole millisecond, which truncation
    // would lower by one.
    const qint64 ms = qint64(std::llround(secondsSince1970 * 1000.0));
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, floating ? Qt::LocalTime : Qt::UTC);
    fireDay = dt.date();
    fireTime = dt.time();
}

double LocalNotification::instantOf(const QDate& day, const QTime& time) const
{
    if (!day.isValid() || !time.isValid())
        return kNone;
    // A fresh QDateTime each time: the local zone is read now, not when the
    // record was made, which is what re-anchors a floating fire date.
    const QDateTime dt(day, time, floating ? Qt::LocalTime : Qt::UTC);
    return dt.toMSecsSinceEpoch() / 1000.0;
}

double LocalNotification::fireDate() const { return instantOf(fireDay, fireTime); }

// A weekday mask alone makes a record repeat, even with the interval at None; nextOccurrenceAfter
// looks at the mask first in the same way.
bool LocalNotification::repeats() const
{
    return repeatWeekdays != 0 || repeatInterval != RepeatInterval::None;
}

QString LocalNotification::todoEvent() const
{
    return userInfo.value(QStringLiteral("todoEvent")).toString();
}

// Compares stored fields, not instants: a floating and a fixed record for the same moment differ.
// The scheduler finds duplicates and records to cancel this way.
bool LocalNotification::operator==(const LocalNotification& o) const
{
    return fireDay == o.fireDay && fireTime == o.fireTime && floating == o.floating
        && alertBody == o.alertBody && alertAction == o.alertAction && soundName == o.soundName
        && repeatInterval == o.repeatInterval && repeatEvery == o.repeatEvery
        && repeatWeekdays == o.repeatWeekdays
        && applicationIconBadgeNumber == o.applicationIconBadgeNumber && userInfo == o.userInfo;
}

QJsonObject LocalNotification::toJson() const
{
    QJsonObject o;
    // The wall-clock fields are saved, not an instant, so a floating alarm read back in another
    // zone keeps its time of day.
    o.insert(QStringLiteral("fireDay"), fireDay.toString(Qt::ISODate));
    // Milliseconds are written so that a time read back still equals the one saved.
    o.insert(QStringLiteral("fireTime"), fireTime.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("floating"), floating);
    o.insert(QStringLiteral("alertBody"), alertBody);
    o.insert(QStringLiteral("alertAction"), alertAction);
    o.insert(QStringLiteral("soundName"), soundName);
    o.insert(QStringLiteral("repeatInterval"), int(repeatInterval));
    o.insert(QStringLiteral("repeatEvery"), repeatEvery);
    o.insert(QStringLiteral("repeatWeekdays"), int(repeatWeekdays));
    o.insert(QStringLiteral("badge"), applicationIconBadgeNumber);
    o.insert(QStringLiteral("userInfo"), QJsonObject::fromVariantMap(userInfo));
    return o;
}

bool LocalNotification::fromJson(const QJsonObject& o, LocalNotification* out)
{
    // Filled first and assigned at the very end, which is how a refused object leaves *out as it
    // was.
    LocalNotification n;
    n.fireDay = QDate::fromString(o.value(QStringLiteral("fireDay")).toString(), Qt::ISODate);
    n.fireTime = QTime::fromString(o.value(QStringLiteral("fireTime")).toString(), Qt::ISODateWithMs);
    if (!n.hasFireDate())
        return false;
    n.floating = o.value(QStringLiteral("floating")).toBool(true);
    n.alertBody = o.value(QStringLiteral("alertBody")).toString();
    n.alertAction = o.value(QStringLiteral("alertAction")).toString();
    n.soundName = o.value(QStringLiteral("soundName")).toString();
    int interval = 0, every = 1, weekdays = 0, badge = 0;
    if (!intField(o, "repeatInterval", &interval) || !intField(o, "repeatEvery", &every)
        || !intField(o, "repeatWeekdays", &weekdays) || !intField(o, "badge", &badge))
        return false;
    // The bounds match what the scheduler's normalised() produces: 1 to 1000 for the step and
    // seven day bits (0x7f) for the mask.
    if (!validInterval(interval) || every < 1 || every > 1000 || weekdays < 0 || weekdays > 0x7f)
        return false;
    n.repeatInterval = RepeatInterval(interval);
    n.repeatEvery = every;
    n.repeatWeekdays = quint8(weekdays);
    n.applicationIconBadgeNumber = badge;
    n.userInfo = o.value(QStringLiteral("userInfo")).toObject().toVariantMap();
    *out = n;
    return true;
}

double nextOccurrenceAfter(const LocalNotification& n, double after)
{
    if (!n.hasFireDate() || std::isnan(after))
        return kNone;
    const double first = n.fireDate();
    // The fire date itself is the first occurrence, even when its weekday is not in the mask. This
    // also answers for kNeverHandled, which lies outside the range usableInstant accepts.
    if (first > after)
        return first;
    if (!n.repeats() || !usableInstant(after))
        return kNone;

    const QDate ref = dayOfInstant(after, n.floating);
    const QDate& d0 = n.fireDay;
    const qint64 every = std::max(1, n.repeatEvery);

    if (n.repeatWeekdays != 0) {
        // The flagged days after the first one; a start a day before the day of
        // `after` leaves room for the zone's offset.
        QDate d = std::max(d0.addDays(1), ref.addDays(-1));
        // Sixteen days hold each weekday at least twice, so a flagged day whose time has already
        // passed is met again a week later. With a Monday 09:00 start, Wednesday flagged and
        // `after` at Monday 10:00, the search begins on Tuesday and returns Wednesday 09:00.
        for (int i = 0; i < 16; ++i, d = d.addDays(1)) {
            if (!(n.repeatWeekdays & weekdayBit(d)))
                continue;
            const double t = n.instantOf(d, n.fireTime);
            if (t > after)
                return t;
        }
        return kNone;
    }

    switch (n.repeatInterval) {
    case RepeatInterval::Day:
    case RepeatInterval::Week: {
        const qint64 step = every * (n.repeatInterval == RepeatInterval::Week ? 7 : 1);
        // Start one step before the day of `after`; a few steps reach past it.
        qint64 k = std::max<qint64>(0, d0.daysTo(ref) / step - 1);
        // Every 2 weeks gives a step of 14; with `after` 30 days past the start, k begins at 30 /
        // 14 - 1 = 1, and days 14 and 28 are too early, so day 42 is returned.
        for (int i = 0; i < 8; ++i, ++k) {
            const double t = n.instantOf(d0.addDays(k * step), n.fireTime);
            if (t > after)
                return t;
        }
        return kNone;
    }
    case RepeatInterval::Month: {
        const qint64 months = qint64(ref.year() - d0.year()) * 12 + (ref.month() - d0.month());
        qint64 k = std::max<qint64>(0, months / every - 1);
        // Months without the fire day are passed over; a thousand steps cover
        // every pattern of short months.
        for (int i = 0; i < 1000; ++i, ++k) {
            // Months are counted from 0 so that division carries the year: November is 10, three
            // months on is 13, which is February of the next year. A monthly alarm from 31 January
            // skips February, an invalid date, and comes to 31 March.
            const qint64 total = (d0.month() - 1) + k * every;
            const QDate d(int(d0.year() + total / 12), int(total % 12) + 1, d0.day());
            if (!d.isValid())
                continue;
            const double t = n.instantOf(d, n.fireTime);
            if (t > after)
                return t;
        }
        return kNone;
    }
    case RepeatInterval::Year: {
        // Counted from the start year, so a yearly 29 February from 2024 finds 2025 to 2027
        // invalid and next rings in 2028.
        qint64 k = std::max<qint64>(0, (ref.year() - d0.year()) / every - 1);
        for (int i = 0; i < 1000; ++i, ++k) {
            const QDate d(int(d0.year() + k * every), d0.month(), d0.day());
            if (!d.isValid())
                continue;
            const double t = n.instantOf(d, n.fireTime);
            if (t > after)
                return t;
        }
        return kNone;
    }
    case RepeatInterval::None:
        break;
    }
    return kNone;
}
