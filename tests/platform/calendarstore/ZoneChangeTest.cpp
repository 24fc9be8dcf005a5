// The local zone changes while the store is loaded. An all-day event is its
// dates in every zone: it keeps its days, the event itself reads its days,
// a move of one occurrence writes the dates moved and the length kept, and
// a save of what was read writes nothing. Timed events keep their instants.

#include "CalendarFixture.h"
#include "ZoneGuard.h"

#include <QDir>
#include <QTimeZone>
#include <libical/ical.h>

#include <cmath>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

struct Move {
    const char* name;
    const char* from;
    const char* to;
};

struct Kind {
    const char* name;
    const char* uid;
    QByteArray times;     // DTSTART, DTEND and RRULE lines of the event
    bool allDay;
    // The days each December occurrence covers, in the new zone: fixed for
    // an all-day event; for a timed one, the UTC instants' days there.
    QList<std::pair<QDate, QDate>> days;
    QList<std::pair<QDateTime, QDateTime>> instants;
    int moved;            // which occurrence is moved two days on
    QStringList file;     // the file's events afterwards: "[RECURRENCE-ID] DTSTART/DTEND"
};

void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

QDateTime utc(int d, int h, int mi) { return QDateTime(QDate(2026, 12, d), QTime(h, mi), QTimeZone::utc()); }
std::pair<QDate, QDate> days(int first, int last) { return {QDate(2026, 12, first), QDate(2026, 12, last)}; }

const Move kMoves[] = {
    {"SeoulToLondon", "Asia/Seoul", "Europe/London"},
    {"LondonToSeoul", "Europe/London", "Asia/Seoul"},
    {"SeoulToNewYork", "Asia/Seoul", "America/New_York"},
    {"NewYorkToSeoul", "America/New_York", "Asia/Seoul"},
    {"BerlinToLondon", "Europe/Berlin", "Europe/London"},   // an hour west: midnight stays on its day
    {"LondonToBerlin", "Europe/London", "Europe/Berlin"},
};

const Kind kKinds[] = {
    {"OneDay", "one-day@example.com", "DTSTART;VALUE=DATE:20261221\r\nDTEND;VALUE=DATE:20261222\r\n", true,
     {days(21, 21)}, {}, 0, {" 20261223/20261224"}},
    {"ThreeDays", "three-days@example.com", "DTSTART;VALUE=DATE:20261223\r\nDTEND;VALUE=DATE:20261226\r\n", true,
     {days(23, 25)}, {}, 0, {" 20261225/20261228"}},
    {"WeeklyOneDay", "weekly-one-day@example.com",
     "DTSTART;VALUE=DATE:20261207\r\nDTEND;VALUE=DATE:20261208\r\nRRULE:FREQ=WEEKLY\r\n", true,
     {days(7, 7), days(14, 14), days(21, 21), days(28, 28)}, {}, 2,
     {" 20261207/20261208", "20261221 20261223/20261224"}},
    {"WeeklyTwoDays", "weekly-two-days@example.com",
     "DTSTART;VALUE=DATE:20261210\r\nDTEND;VALUE=DATE:20261212\r\nRRULE:FREQ=WEEKLY\r\n", true,
     {days(10, 11), days(17, 18), days(24, 25), {QDate(2026, 12, 31), QDate(2027, 1, 1)}}, {}, 1,
     {" 20261210/20261212", "20261217 20261219/20261221"}},
    {"Timed", "timed@example.com",
     "DTSTART;TZID=Asia/Seoul:20261222T140000\r\nDTEND;TZID=Asia/Seoul:20261222T150000\r\n", false,
     {}, {{utc(22, 5, 0), utc(22, 6, 0)}}, 0, {" 20261224T140000/20261224T150000"}},
    // Late in the evening in UTC: on the next day in Seoul and Berlin.
    {"WeeklyTimed", "weekly-timed@example.com",
     "DTSTART:20261209T233000Z\r\nDTEND:20261210T003000Z\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n", false,
     {}, {{utc(9, 23, 30), utc(10, 0, 30)}, {utc(16, 23, 30), utc(17, 0, 30)},
          {utc(23, 23, 30), utc(24, 0, 30)}, {utc(30, 23, 30), utc(31, 0, 30)}}, 1,
     {" 20261209T233000Z/20261210T003000Z", "20261216T233000Z 20261218T233000Z/20261219T003000Z"}},
};

QByteArray calendarFile(const Kind& k)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand written//Fixture//EN\r\n"
           "BEGIN:VEVENT\r\nUID:" + QByteArray(k.uid) + "\r\nDTSTAMP:20261101T000000Z\r\n" + k.times +
           "SUMMARY:" + QByteArray(k.name) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

double midnight(const QDate& day)
{
    return double(QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
}

QDate dayOf(double seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), Qt::LocalTime).date();
}

// The days an item covers as the screens count them, and whether an all-day
// item runs from a midnight to the second before one.
QString shown(const EventItem& e)
{
    QString text = dayOf(e.startDate).toString(Qt::ISODate) + QLatin1Char('/') + dayOf(e.endDate).toString(Qt::ISODate);
    if (e.isAllDay && (e.startDate != midnight(dayOf(e.startDate)) || e.endDate + 1 != midnight(dayOf(e.endDate).addDays(1))))
        text += QStringLiteral(" not whole days");
    return text;
}

QStringList componentsOf(const QByteArray& bytes)
{
    QStringList out;
    icalcomponent* cal = icalparser_parse_string(bytes.constData());
    if (!cal)
        return {QStringLiteral("unreadable")};
    const auto value = [](icalcomponent* c, icalproperty_kind kind) {
        icalproperty* p = icalcomponent_get_first_property(c, kind);
        return p ? QString::fromUtf8(icalproperty_get_value_as_string(p)) : QString();
    };
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
        out << value(ev, ICAL_RECURRENCEID_PROPERTY) + QLatin1Char(' ') + value(ev, ICAL_DTSTART_PROPERTY)
                + QLatin1Char('/') + value(ev, ICAL_DTEND_PROPERTY);
    icalcomponent_free(cal);
    out.sort();
    return out;
}

class ZoneChange : public StoreTest, public ::testing::WithParamInterface<std::tuple<Move, Kind>> {
protected:
    QList<EventItem> december(EventStore& store, const char* uid) const
    {
        QList<EventItem> out;
        const auto p = EventStore::predicateForEvents(midnight(QDate(2026, 12, 1)), midnight(QDate(2027, 1, 1)),
                                                      std::nullopt);
        for (const EventItem& e : store.eventsMatchingPredicate(p))
            if (e.eventIdentifier == QLatin1String(uid))
                out << e;
        return out;
    }
};

} // namespace

TEST_P(ZoneChange, AllDayEventsKeepTheirDaysAndTimedEventsTheirInstants)
{
    const auto& [move, kind] = GetParam();
    ZoneGuard zone(move.from);
    const QString folder = path(QStringLiteral("zones"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/event.ics");
    writeFile(file, calendarFile(kind));
    auto store = openStore();
    ASSERT_FALSE(december(*store, kind.uid).isEmpty());

    ZoneGuard::set(move.to);
    const QTimeZone there{QByteArray(move.to)};
    QStringList expected;
    for (const auto& [first, last] : kind.days)
        expected << first.toString(Qt::ISODate) + QLatin1Char('/') + last.toString(Qt::ISODate);
    for (const auto& [start, end] : kind.instants)
        expected << start.toTimeZone(there).date().toString(Qt::ISODate) + QLatin1Char('/')
                + end.toTimeZone(there).date().toString(Qt::ISODate);
    const QList<EventItem> occurrences = december(*store, kind.uid);
    QStringList seen;
    for (const EventItem& e : occurrences)
        seen << shown(e);
    EXPECT_EQ(seen.join(QLatin1String(", ")).toStdString(), expected.join(QLatin1String(", ")).toStdString())
        << "the month and the list";
    const std::optional<EventItem> opened = store->eventWithIdentifier(QString::fromLatin1(kind.uid));
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown(*opened).toStdString(), expected.first().toStdString()) << "the event editor";
    ASSERT_EQ(occurrences.size(), expected.size());

    // Opened and Done untouched: nothing is written.
    const QByteArray before = readAll(file);
    EventItem same = occurrences.at(kind.moved);
    ASSERT_TRUE(store->saveEvent(same, Span::ThisEvent));
    EXPECT_EQ(readAll(file), before);

    // Dropped two days on, as the month calendar moves an item: its days
    // counted in the zone of the moment, its length kept.
    EventItem dropped = occurrences.at(kind.moved);
    if (dropped.isAllDay) {
        const QDate first = dayOf(dropped.startDate);
        const qint64 length = first.daysTo(dayOf(dropped.endDate));
        dropped.startDate = midnight(first.addDays(2));
        dropped.endDate = midnight(first.addDays(2 + length + 1)) - 1;
    } else {
        dropped.startDate += 2 * 86400;
        dropped.endDate += 2 * 86400;
    }
    QString error;
    ASSERT_TRUE(store->saveEvent(dropped, Span::ThisEvent, &error)) << error.toStdString();
    EXPECT_EQ(componentsOf(readAll(file)).join(QLatin1String(", ")).toStdString(),
              kind.file.join(QLatin1String(", ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneChange, ::testing::Combine(::testing::ValuesIn(kMoves), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
