/*
 * Turns calendar colours into opaque ARGB values and converts due-date fields to and from local
 * time. Unusable input gives gray, NaN or invalid fields instead of an error.
 */
#include "platform/calendarstore/CalendarTypes.h"

#include <QDateTime>
#include <QTimeZone>

namespace CalendarStore {

quint32 CalendarInfo::rgb() const
{
    // "#RRGGBB" or "#RRGGBBAA" (both occur in vdir colour files); alpha is dropped.
    QString c = color.trimmed();
    if (c.startsWith(QLatin1Char('#')))
        c.remove(0, 1);
    bool ok = false;
    if (c.size() == 6 || c.size() == 8) {
        // "#FF8000CC" keeps FF8000 and gives 0xFFFF8000.
        const quint32 v = c.left(6).toUInt(&ok, 16);
        if (ok)
            return 0xFF000000u | v;
    }
    return 0xFF8E8E93u;   // gray
}

double DateComponents::toSeconds() const
{
    if (!isValid())
        return kNoDate;
    const QDate date(year, month, day);
    // isValid() accepts day 31 in every month; this check catches dates such as 30 February.
    if (!date.isValid())
        return kNoDate;
    const QTime time = hasTime() ? QTime(hour, minute) : QTime(0, 0);
    return double(QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch());
}

DateComponents DateComponents::fromSeconds(double seconds, bool withTime)
{
    DateComponents c;
    // Must come before the cast to qint64, which is undefined for NaN and for numbers too large
    // for it.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 1e13)
        return c;
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), Qt::LocalTime);
    c.year = dt.date().year();
    c.month = dt.date().month();
    c.day = dt.date().day();
    if (withTime) {
        c.hour = dt.time().hour();
        c.minute = dt.time().minute();
    }
    return c;
}

} // namespace CalendarStore
