// Device events in zones whose rules changed in recent years and in zones
// whose did not, and events whose wall time the zone skips: the day and hour
// the list shows and a drop onto a day of the month calendar follow the
// system's zone files, and the drop writes the day dropped on.

#include "ListEventsFixture.h"
#include "ZoneFiles.h"
#include "ZoneGuard.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

constexpr auto kUid = "zone-rules@example.com";

struct DropCase {
    const char* name;
    const char* zone;
    QByteArray times;    // the DTSTART and DTEND lines another program wrote
    bool allDay;
    QDate day;           // the day it is shown on
    QTime at;            // and from when (all-day: 00:00)
    QDate dropDay;
    QByteArray written;  // the DTSTART line after the drop
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

QByteArray ics(const DropCase& c)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand written//Fixture//EN\r\n"
           "BEGIN:VEVENT\r\nUID:" + QByteArray(kUid) + "\r\nDTSTAMP:20260101T000000Z\r\n" + c.times +
           "SUMMARY:Zone rules\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray startLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("DTSTART"))
            return line.trimmed();
    return {};
}

class ZoneRulesDrop : public ListEventsTest, public ::testing::WithParamInterface<DropCase> {};

} // namespace

TEST_P(ZoneRulesDrop, ShownAndDroppedOnTheZoneFilesDays)
{
    const DropCase& c = GetParam();
    ZoneGuard zone(c.zone);
    dates.setDeviceTimeZoneId(QString::fromLatin1(c.zone));
    dates.resetTimeZone();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work")));
    const QString path = root + QStringLiteral("/work/zone-rules.ics");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_GT(f.write(ics(c)), 0);
    f.close();
    backend.store->reset();

    // Shown: the day's list holds it, from the hour the zone files give.
    const double dayBegin = zonefiles::dayBegin(c.zone, c.day);
    const double nextBegin = zonefiles::dayBegin(c.zone, c.day.addDays(1));
    QList<CalendarStore::EventItem> shown;
    for (const auto& e : backend.store->eventsMatchingPredicate(
             CalendarStore::EventStore::predicateForEvents(dayBegin, nextBegin - 1, std::nullopt)))
        if (e.eventIdentifier == QLatin1String(kUid))
            shown << e;
    ASSERT_EQ(shown.size(), 1);
    const CalendarStore::EventItem e = shown.first();
    const struct tm wall = zonefiles::wallOf(c.zone, e.startDate);
    EXPECT_EQ(zonefiles::dateOf(c.zone, e.startDate), c.day);
    EXPECT_EQ(QTime(wall.tm_hour, wall.tm_min), c.at);
    // The dates the screens count with read the same day and hour.
    const DateParts parts = dates.getDateComponents(e.startDate);
    EXPECT_EQ(QDate(parts.year, parts.month, parts.day), c.day) << "the month's cell and the list";
    EXPECT_EQ(QTime(parts.hour, parts.minute), c.at) << "the event's words";
    EXPECT_EQ(dates.getDayBegin(e.startDate), dayBegin);
    if (c.allDay)
        EXPECT_FALSE(dates.isSameDay(e.endDate, nextBegin)) << "a one-day event shown over two days";

    // Dropped on a day of the month calendar (its midnight as the page gives it).
    const double dropMidnight = dates.getDateFromDay(c.dropDay.year(), c.dropDay.month(), c.dropDay.day(), 0, 0).value();
    EXPECT_EQ(dropMidnight, zonefiles::dayBegin(c.zone, c.dropDay));
    ASSERT_TRUE(events->changeDateEvent(QString::fromLatin1(kUid), dropMidnight, e.startDate, e.endDate));
    EXPECT_EQ(startLine(path), c.written);
    const std::optional<CalendarStore::EventItem> moved = backend.store->eventWithIdentifier(QString::fromLatin1(kUid));
    ASSERT_TRUE(moved);
    EXPECT_EQ(zonefiles::dateOf(c.zone, moved->startDate), c.dropDay);
    EXPECT_EQ(std::round(moved->endDate - moved->startDate), std::round(e.endDate - e.startDate));
}

namespace {

DropCase timed(const char* name, const char* zone)
{
    const QByteArray tz = ";TZID=" + QByteArray(zone) + ':';
    return {name, zone, "DTSTART" + tz + "20260710T150000\r\nDTEND" + tz + "20260710T163000\r\n", false,
            QDate(2026, 7, 10), QTime(15, 0), QDate(2026, 7, 14), "DTSTART" + tz + "20260714T150000"};
}

DropCase allDay(const char* name, const char* zone)
{
    return {name, zone, "DTSTART;VALUE=DATE:20260710\r\nDTEND;VALUE=DATE:20260711\r\n", true,
            QDate(2026, 7, 10), QTime(0, 0), QDate(2026, 7, 14), "DTSTART;VALUE=DATE:20260714"};
}

// A wall time in the hour the clocks skip: shown with the offset before the
// gap, dropped two days on at the hour shown.
DropCase skipped(const char* name, const char* zone, QDate day, int hour, int shownHour)
{
    const QByteArray tz = ";TZID=" + QByteArray(zone) + ':';
    const QByteArray d = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray h = QByteArray::number(hour).rightJustified(2, '0');
    const QByteArray end = QByteArray::number(hour + 2).rightJustified(2, '0');
    const QByteArray shown = QByteArray::number(shownHour).rightJustified(2, '0');
    const QDate drop = day.addDays(2);
    return {name, zone, "DTSTART" + tz + d + 'T' + h + "3000\r\nDTEND" + tz + d + 'T' + end + "3000\r\n", false,
            day, QTime(shownHour, 30), drop,
            "DTSTART" + tz + drop.toString(QStringLiteral("yyyyMMdd")).toLatin1() + 'T' + shown + "3000"};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneRulesDrop,
    ::testing::Values(timed("MexicoCityTimed", "America/Mexico_City"), allDay("MexicoCityAllDay", "America/Mexico_City"),
                      timed("CairoTimed", "Africa/Cairo"), allDay("CairoAllDay", "Africa/Cairo"),
                      timed("AlmatyTimed", "Asia/Almaty"), allDay("AlmatyAllDay", "Asia/Almaty"),
                      timed("SeoulTimed", "Asia/Seoul"), allDay("SeoulAllDay", "Asia/Seoul"),
                      timed("LondonTimed", "Europe/London"), allDay("LondonAllDay", "Europe/London"),
                      timed("NewYorkTimed", "America/New_York"), allDay("NewYorkAllDay", "America/New_York"),
                      timed("SantiagoTimed", "America/Santiago"), allDay("SantiagoAllDay", "America/Santiago"),
                      skipped("SantiagoSkippedHour", "America/Santiago", QDate(2026, 9, 6), 0, 1),
                      skipped("CairoSkippedHour", "Africa/Cairo", QDate(2026, 4, 24), 0, 1),
                      skipped("LondonSkippedHour", "Europe/London", QDate(2026, 3, 29), 1, 2),
                      skipped("NewYorkSkippedHour", "America/New_York", QDate(2026, 3, 8), 2, 3)),
    [](const auto& info) { return std::string(info.param.name); });
