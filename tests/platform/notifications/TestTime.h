#pragma once
// Pinned zones and dates for the notification tests.

#include "ZoneGuard.h"

#include "platform/notifications/LocalNotification.h"

#include <QDateTime>
#include <QTimeZone>

// "2026-03-10 09:00" read as local wall-clock time -> seconds since 1970.
inline double localAt(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"))
               .toMSecsSinceEpoch() / 1000.0;
}

// The same text read as UTC.
inline double utcAt(const char* text)
{
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    dt.setTimeZone(QTimeZone::utc());
    return dt.toMSecsSinceEpoch() / 1000.0;
}

// seconds -> "yyyy-MM-dd HH:mm" in the local zone ("none" for NaN).
inline QString localText(double seconds)
{
    if (seconds != seconds)
        return QStringLiteral("none");
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

inline LocalNotification alarmAt(const char* localText, const QString& title, int noteIdx)
{
    LocalNotification n;
    n.setFireDate(localAt(localText));
    n.alertBody = title + QStringLiteral("\n\n") + QString::fromLatin1(localText);
    n.alertAction = QStringLiteral("Open");
    n.soundName = QStringLiteral("alert_43.aif");
    n.userInfo.insert(QStringLiteral("todoEvent"), QString::number(noteIdx));
    return n;
}

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

// Runs the event loop until pred holds or ms pass; pred's last answer.
inline bool waitUntil(const std::function<bool()>& pred, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
