/*
 * Turns epoch seconds into local dates and back in the zone of the moment, and moves a span of
 * days by date arithmetic alone.
 */
#include "calendar/eventedit/EventDays.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace EventEdit {

EventDays movedToFirstDay(const EventDays& days, const QDate& first)
{
    if (!first.isValid() || !days.first.isValid())
        return days;
    // 3 to 5 May gives 2, so a move to 10 May ends on the 12th.
    const qint64 length = days.last.isValid() ? qMax<qint64>(0, days.first.daysTo(days.last)) : 0;
    return {first, first.addDays(length)};
}

double dayStartSeconds(const QDate& day)
{
    if (!day.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(day.startOfDay(Qt::LocalTime).toSecsSinceEpoch());
}

QDate localDay(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    // Floor keeps moments before 1970 in their own second: -0.5 becomes -1, not 0.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), Qt::LocalTime).date();
}

} // namespace EventEdit
