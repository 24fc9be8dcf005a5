/*
 * Goes through the calendar date instead of subtracting multiples of 86400, so days of 23 or 25
 * hours work too.
 */
#include "model/ModelDates.h"

#include "platform/core/Clock.h"

#include <QDateTime>

namespace ModelDates {

double startOfDay(double seconds)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
    return double(moment.date().startOfDay().toSecsSinceEpoch());
}

double startOfToday()
{
    return startOfDay(Clock::now());
}

} // namespace ModelDates
