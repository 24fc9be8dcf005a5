// A timed event whose wall time the zone skips (the clocks put forward over
// it) starts with the offset before the gap, as iCalendar reads it: 00:30 on a
// day whose clocks jump from 00:00 to 01:00 is 01:30 that day. A save writes
// only what was changed, so the start stays as written until it is moved.

#include "CalendarFixture.h"
#include "ZoneFiles.h"
#include "ZoneGuard.h"

#include <QDir>
#include <QTimeZone>
#include <libical/ical.h>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

struct GapCase {
    const char* name;
    const char* zone;
    QDate day;
    QTime wall;       // inside the skipped hour
    QTime shownAt;    // the same wall time counted with the offset before the gap
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

QByteArray stamp(QDate day, QTime t)
{
    return (day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + t.toString(QStringLiteral("HHmmss"))).toLatin1();
}

QByteArray calendarFile(const GapCase& c)
{
    const QByteArray tz = "TZID=" + QByteArray(c.zone) + ':';
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand written//Fixture//EN\r\n"
           "BEGIN:VEVENT\r\nUID:gap@example.com\r\nDTSTAMP:20260101T000000Z\r\n"
           "DTSTART;" + tz + stamp(c.day, c.wall) + "\r\n"
           "DTEND;" + tz + stamp(c.day, c.wall.addSecs(2 * 3600)) + "\r\n"
           "SUMMARY:Early start\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The file's DTSTART line as written ("DTSTART;TZID=...:20260906T003000").
QByteArray startLine(const QByteArray& file)
{
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith("DTSTART"))
            return line.trimmed();
    return {};
}

// The instant of a wall time counted with the offset the zone files give an
// hour before that day's change.
double withOffsetBefore(const char* zone, QDate day, QTime wall)
{
    const double naive = double(QDateTime(day, wall, Qt::UTC).toSecsSinceEpoch());
    const double before = zonefiles::dayBegin(zone, day) - 3600;
    return naive - double(zonefiles::wallOf(zone, before).tm_gmtoff);
}

class SkippedHour : public StoreTest, public ::testing::WithParamInterface<GapCase> {
protected:
    QList<EventItem> onDay(EventStore& store, const char* zone, QDate day) const
    {
        const auto p = EventStore::predicateForEvents(zonefiles::dayBegin(zone, day),
                                                      zonefiles::dayBegin(zone, day.addDays(1)) - 1, std::nullopt);
        QList<EventItem> out;
        for (const EventItem& e : store.eventsMatchingPredicate(p))
            if (e.eventIdentifier == QLatin1String("gap@example.com"))
                out << e;
        return out;
    }
};

} // namespace

TEST_P(SkippedHour, ShownWithTheOffsetBeforeTheGapAndKeptAsWritten)
{
    const GapCase& c = GetParam();
    ZoneGuard zone(c.zone);
    const QString folder = path(QStringLiteral("gaps"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/event.ics");
    const QByteArray written = calendarFile(c);
    writeFile(file, written);
    auto store = openStore();

    // Shown: on its own day, at the wall time after the jump.
    const double start = withOffsetBefore(c.zone, c.day, c.wall);
    const struct tm shown = zonefiles::wallOf(c.zone, start);
    ASSERT_EQ(QTime(shown.tm_hour, shown.tm_min), c.shownAt) << "the expectation itself";
    const QList<EventItem> day = onDay(*store, c.zone, c.day);
    ASSERT_EQ(day.size(), 1) << "the day's list";
    EXPECT_EQ(day.first().startDate, start);
    EXPECT_EQ(zonefiles::dateOf(c.zone, day.first().startDate), c.day);
    EXPECT_TRUE(onDay(*store, c.zone, c.day.addDays(-1)).isEmpty()) << "the day before";
    const std::optional<EventItem> opened = store->eventWithIdentifier(QStringLiteral("gap@example.com"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->startDate, start) << "the event editor";

    // Done untouched: nothing written.
    EventItem same = *opened;
    ASSERT_TRUE(store->saveEvent(same, Span::ThisEvent));
    EXPECT_EQ(readAll(file), written);

    // A word typed: the location is written, the start stays as written.
    EventItem typed = *opened;
    typed.location = QStringLiteral("Town hall");
    QString error;
    ASSERT_TRUE(store->saveEvent(typed, Span::ThisEvent, &error)) << error.toStdString();
    const QByteArray afterTyping = readAll(file);
    EXPECT_EQ(startLine(afterTyping), startLine(written));
    EXPECT_TRUE(afterTyping.contains("LOCATION:Town hall"));
    const std::optional<EventItem> reread = store->eventWithIdentifier(QStringLiteral("gap@example.com"));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->startDate, start);

    // Dropped two days on, as shown: the same wall time two days later, in its zone.
    EventItem dropped = *reread;
    const QDate target = c.day.addDays(2);
    dropped.startDate = double(QDateTime(target, c.shownAt, QTimeZone(QByteArray(c.zone))).toSecsSinceEpoch());
    dropped.endDate = dropped.startDate + (reread->endDate - reread->startDate);
    ASSERT_TRUE(store->saveEvent(dropped, Span::ThisEvent, &error)) << error.toStdString();
    EXPECT_EQ(startLine(readAll(file)), "DTSTART;TZID=" + QByteArray(c.zone) + ':' + stamp(target, c.shownAt));
    const QList<EventItem> moved = onDay(*store, c.zone, target);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.first().startDate, dropped.startDate);
    EXPECT_TRUE(onDay(*store, c.zone, c.day).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, SkippedHour,
    ::testing::Values(GapCase{"Santiago", "America/Santiago", QDate(2026, 9, 6), QTime(0, 30), QTime(1, 30)},
                      GapCase{"Cairo", "Africa/Cairo", QDate(2026, 4, 24), QTime(0, 30), QTime(1, 30)},
                      GapCase{"London", "Europe/London", QDate(2026, 3, 29), QTime(1, 30), QTime(2, 30)},
                      GapCase{"NewYork", "America/New_York", QDate(2026, 3, 8), QTime(2, 30), QTime(3, 30)}),
    [](const auto& info) { return std::string(info.param.name); });
