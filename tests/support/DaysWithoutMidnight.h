#pragma once
// The zones of the system's zone files whose clocks skip a midnight in a
// year, each with that day (a day that starts later than 00:00).

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <utility>

inline QList<std::pair<QByteArray, QDate>> daysWithoutMidnight(int year)
{
    QList<std::pair<QByteArray, QDate>> out;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QTimeZone tz(id);
        for (const QTimeZone::OffsetData& t : tz.transitions(from, to)) {
            const int was = tz.offsetFromUtc(t.atUtc.addSecs(-1));
            if (t.offsetFromUtc <= was)
                continue;
            // Wall times before and after the jump, compared as UTC times.
            const QDateTime wallBefore = t.atUtc.addSecs(was);
            const QDateTime wallAfter = t.atUtc.addSecs(t.offsetFromUtc);
            const QDateTime midnight(wallAfter.date(), QTime(0, 0), Qt::UTC);
            if (wallBefore <= midnight && midnight < wallAfter)
                out.append({id, wallAfter.date()});
        }
    }
    return out;
}
