#pragma once
// Wall times and day bounds as the C library reads them from the system's
// zone files under TZ=zone: expectations taken apart from the code under test.

#include "ZoneGuard.h"

#include <QDate>
#include <QDateTime>
#include <ctime>

namespace zonefiles {

inline struct tm wallOf(const char* zone, double t)
{
    ZoneGuard guard(zone);
    const time_t s = time_t(t);
    struct tm out {};
    localtime_r(&s, &out);
    return out;
}

inline QDate dateOf(const char* zone, double t)
{
    const struct tm w = wallOf(zone, t);
    return QDate(w.tm_year + 1900, w.tm_mon + 1, w.tm_mday);
}

// The first second whose wall date is the day (its midnight, or the end of a
// gap over midnight). Wall dates never go back as instants go on.
inline double dayBegin(const char* zone, QDate day)
{
    qint64 lo = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - 30 * 3600;   // before it
    qint64 hi = lo + 60 * 3600;                                                           // after it began
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (dateOf(zone, double(mid)) < day)
            lo = mid;
        else
            hi = mid;
    }
    return double(hi);
}

} // namespace zonefiles
