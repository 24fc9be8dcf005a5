#pragma once
// Shared helpers of the dates tests: local wall times of a named zone taken
// from Qt's own time zone data, so the expectations do not come from the code
// under test.

#include <QDateTime>
#include <QTimeZone>

inline double localTime(const char* zone, int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(QByteArray(zone)))
                      .toSecsSinceEpoch());
}

// The wall time of an instant in a zone, "yyyy-MM-dd HH:mm:ss".
inline QString wallTime(const char* zone, double t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t), QTimeZone(QByteArray(zone)))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
