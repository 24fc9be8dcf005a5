#pragma once
// The calendar folders the calendar benchmarks read: four calendars in a vdir
// with `events` events spread over the two years around `now`, one in six
// repeating (weekly, daily for 30 days, monthly, every other Tuesday and
// Thursday, yearly) and every twelfth with one occurrence moved by a day.
// Korean titles; `description`, when not empty, is each event's DESCRIPTION.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTimeZone>

namespace BenchCalendars {

inline QString stamp(double seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Writes the folders under root (created) and returns root.
inline QString writeVdir(const QString& root, int events, double now, const QString& description = {})
{
    constexpr double kDay = 86400.0;
    const char* names[] = {"work", "home", "family", "sports"};
    for (const char* n : names) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(n));
        QFile f(root + QLatin1Char('/') + QLatin1String(n) + QStringLiteral("/displayname"));
        if (f.open(QIODevice::WriteOnly))
            f.write(n);
    }
    const QString describe = description.isEmpty() ? QString() : QStringLiteral("DESCRIPTION:%1\n").arg(description);
    for (int i = 0; i < events; ++i) {
        // Starts spread over two years around now, on the quarter hour.
        const double start = now - 365 * kDay + double((i * 7919) % (730 * 96)) * 900.0;
        QString rule;
        switch (i % 12) {
        case 0: case 1: rule = QStringLiteral("RRULE:FREQ=WEEKLY\n"); break;
        case 2: rule = QStringLiteral("RRULE:FREQ=DAILY;COUNT=30\n"); break;
        case 3: rule = QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=1\n"); break;
        case 4: rule = QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH\n"); break;
        case 5: rule = QStringLiteral("RRULE:FREQ=YEARLY\n"); break;
        default: break;
        }
        const QString uid = QStringLiteral("bench-%1@example.com").arg(i);
        QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//bench//EN\nBEGIN:VEVENT\n"
                                      "UID:%1\nDTSTAMP:%2\nDTSTART:%3\nDTEND:%4\nSUMMARY:일정 %5\n%6%7END:VEVENT\n")
                           .arg(uid, stamp(now), stamp(start), stamp(start + 3600), QString::number(i), describe,
                                rule);
        if (i % 12 == 0) {
            text += QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTAMP:%2\nRECURRENCE-ID:%3\nDTSTART:%4\n"
                                   "DTEND:%5\nSUMMARY:옮긴 일정 %6\nEND:VEVENT\n")
                        .arg(uid, stamp(now), stamp(start + 14 * kDay), stamp(start + 15 * kDay),
                             stamp(start + 15 * kDay + 3600), QString::number(i));
        }
        text += QStringLiteral("END:VCALENDAR\n");
        QFile f(root + QLatin1Char('/') + QLatin1String(names[i % 4]) + QLatin1Char('/') + uid + QStringLiteral(".ics"));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    return root;
}

} // namespace BenchCalendars
