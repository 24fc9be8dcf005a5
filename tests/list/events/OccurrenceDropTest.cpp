// A drop on a day moves the one occurrence of a repeating device event that
// was dragged, found through the store as the list finds it, and the
// calendar file keeps the series and its other occurrences. Also after the
// zone changed while the store was loaded: an all-day occurrence is dropped
// on its day with its one day, a timed one keeps its hour.

#include "ListEventsFixture.h"
#include "NoticeRecorder.h"
#include "StoreTestSupport.h"
#include "ZoneGuard.h"

#include "list/events/CalendarReloadFlags.h"
#include "list/events/StoreEventsBackend.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/defaults/UserDefaults.h"
#include "store/StoreStartup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTimeZone>
#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr auto kUid = "weekly-review@example.com";

// Seoul has no summer time, so a wall time is the same offset all month.
double seoul(int mo, int d, int h = 0, int mi = 0)
{
    const int y = mo == 1 ? 2027 : 2026;
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone(QByteArray("Asia/Seoul"))).toSecsSinceEpoch());
}

// A day's midnight in the zone of the moment, as the store shows an all-day item.
double localMidnight(int mo, int d)
{
    const int y = mo == 1 ? 2027 : 2026;
    return double(QDateTime(QDate(y, mo, d), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
}

// A weekly series from Tuesday 8 December; its 15 December occurrence was
// already moved to the 17th.
QByteArray weeklyIcs(bool allDay)
{
    const QByteArray series = allDay ? QByteArray("DTSTART;VALUE=DATE:20261208\r\nDTEND;VALUE=DATE:20261209\r\n")
                                     : QByteArray("DTSTART;TZID=Asia/Seoul:20261208T140000\r\n"
                                                  "DTEND;TZID=Asia/Seoul:20261208T153000\r\n");
    const QByteArray moved = allDay ? QByteArray("RECURRENCE-ID;VALUE=DATE:20261215\r\n"
                                                 "DTSTART;VALUE=DATE:20261217\r\nDTEND;VALUE=DATE:20261218\r\n")
                                    : QByteArray("RECURRENCE-ID;TZID=Asia/Seoul:20261215T140000\r\n"
                                                 "DTSTART;TZID=Asia/Seoul:20261217T140000\r\n"
                                                 "DTEND;TZID=Asia/Seoul:20261217T153000\r\n");
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand written//Fixture//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Asia/Seoul\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:KST\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:weekly-review@example.com\r\nDTSTAMP:20261101T000000Z\r\n" +
           series +
           "RRULE:FREQ=WEEKLY;BYDAY=TU\r\nSUMMARY:Weekly review\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:weekly-review@example.com\r\nDTSTAMP:20261101T000000Z\r\n" +
           moved + "SUMMARY:Weekly review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// One VEVENT of the file: its RECURRENCE-ID (0 for the series) and times.
struct Component {
    double recurrenceId = 0;
    double start = 0;
    double end = 0;
    bool repeats = false;
};

double seconds(icaltimetype t)
{
    // A date or a floating time counts in Seoul, a zoned one in its zone.
    return double(icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_builtin_timezone("Asia/Seoul")));
}

QList<Component> componentsOf(const QString& path)
{
    QList<Component> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray text = file.readAll();
    icalcomponent* cal = icalparser_parse_string(text.constData());
    if (!cal)
        return out;
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        Component c;
        if (icalproperty* rid = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY))
            c.recurrenceId = seconds(icalproperty_get_datetime_with_component(rid, ev));
        c.start = seconds(icalcomponent_get_dtstart(ev));
        c.end = seconds(icalcomponent_get_dtend(ev));
        c.repeats = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY) != nullptr;
        out << c;
    }
    icalcomponent_free(cal);
    return out;
}

// The list's backend over the shared store: finds an event as the list does.
class StoreBackedList : public FakeBackend {
public:
    std::optional<CalendarStore::EventItem> findEvent(const QString& id, std::optional<double> start,
                                                      std::optional<double> end) override
    {
        return real.findEvent(id, start, end);
    }
    StoreEventsBackend real{[] { return std::make_shared<Data_Folder>(); }};
};

class OccurrenceDropTest : public StoreTest {
protected:
    void SetUp() override
    {
        qputenv("TZ", "Asia/Seoul");
        tzset();
        StoreTest::SetUp();
        CalendarReloadFlags::clear();
        UserDefaults::standard().setString(QString::fromLatin1(CalendarStore::EventStore::kRootKey), vdir());
        CalendarStore::EventStore::resetAuthorization();
    }
    void TearDown() override
    {
        zone.reset();
        events.reset();
        backend.store.reset();
        destroySharedStore();
        CalendarStore::EventStore::resetAuthorization();
        CalendarReloadFlags::clear();
        StoreTest::TearDown();
    }
    QString vdir() const { return home->file(QStringLiteral("Calendars")); }
    QString icsPath() const { return vdir() + QStringLiteral("/work/weekly-review.ics"); }

    // Writes the series and opens the shared store on it, as a start does.
    void open(bool allDay)
    {
        ASSERT_TRUE(QDir().mkpath(vdir() + QStringLiteral("/work")));
        QFile f(icsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write(weeklyIcs(allDay)), 0);
        f.close();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        NoticeRecorder notices({QStringLiteral("NOTI_INITEVENTANDREMINDER")});
        gDBAccess->requestInitEventAndReminder();
        ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_INITEVENTANDREMINDER")));
        backend.store = gDBAccess->getEventStore();
        ASSERT_TRUE(backend.store);
        events = std::make_unique<ListEvents>(&list, &backend, &dates);
    }

    // The occurrences the store shows in December and early January, by start.
    static QList<CalendarStore::EventItem> occurrences(const CalendarStore::EventStore& store)
    {
        QList<CalendarStore::EventItem> out;
        for (const auto& e : store.eventsMatchingPredicate(
                 CalendarStore::EventStore::predicateForEvents(seoul(12, 1), seoul(1, 10), std::nullopt))) {
            if (e.eventIdentifier == QLatin1String(kUid))
                out << e;
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
        return out;
    }

    FakeList list;
    StoreBackedList backend;
    // The device's zone, here and in the dates the list counts with.
    void setZone(const char* tz)
    {
        if (!zone)
            zone.emplace(tz);
        ZoneGuard::set(tz);
        dates.setDeviceTimeZoneId(QString::fromLatin1(tz));
        dates.resetTimeZone();
    }

    std::optional<ZoneGuard> zone;
    FunctionDates dates{QStringLiteral("Asia/Seoul"), QStringLiteral("en_US")};
    std::unique_ptr<ListEvents> events;
};

struct Case {
    const char* name;
    int shownDay;      // the December day the dragged occurrence is shown on
    int originalDay;   // the day of the series it stands for (its RECURRENCE-ID)
    bool allDay;
    // The zone when the calendar was read and when the drop comes; null: Seoul throughout.
    const char* from = nullptr;
    const char* to = nullptr;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class OccurrenceDropCases : public OccurrenceDropTest, public ::testing::WithParamInterface<Case> {};

} // namespace

TEST_P(OccurrenceDropCases, OnlyTheDraggedOccurrenceMovesKeepingItsTimeAndLength)
{
    const Case c = GetParam();
    if (c.from)
        setZone(c.from);
    ASSERT_NO_FATAL_FAILURE(open(c.allDay));
    ASSERT_FALSE(occurrences(*backend.store).isEmpty());
    if (c.to)
        setZone(c.to);
    // In the file a date counts in Seoul (componentsOf); on the screens in the zone of the moment.
    const auto at = [&](int mo, int d) { return c.allDay ? seoul(mo, d) : seoul(mo, d, 14, 0); };
    const auto shownAt = [&](int mo, int d) { return c.allDay ? localMidnight(mo, d) : seoul(mo, d, 14, 0); };
    const double length = c.allDay ? 86400 : 5400;

    // The item the month calendar shows and the user drags.
    const QList<CalendarStore::EventItem> before = occurrences(*backend.store);
    const auto dragged = std::find_if(before.begin(), before.end(),
                                      [&](const auto& e) { return e.startDate == shownAt(12, c.shownDay); });
    ASSERT_NE(dragged, before.end());

    ASSERT_TRUE(events->changeDateEvent(QString::fromLatin1(kUid), localMidnight(12, 24), dragged->startDate,
                                        dragged->endDate));

    // The file: the series as it was, the dragged occurrence an exception on
    // the 24th, the earlier exception kept unless it was the one dragged.
    const QList<Component> file = componentsOf(icsPath());
    const auto series = std::find_if(file.begin(), file.end(), [](const Component& x) { return x.recurrenceId == 0; });
    ASSERT_NE(series, file.end());
    EXPECT_TRUE(series->repeats);
    EXPECT_EQ(series->start, at(12, 8));
    EXPECT_EQ(series->end, at(12, 8) + length);
    const auto exception = [&](int day) {
        return std::find_if(file.begin(), file.end(), [&](const Component& x) { return x.recurrenceId == at(12, day); });
    };
    const auto moved = exception(c.originalDay);
    ASSERT_NE(moved, file.end());
    EXPECT_EQ(moved->start, at(12, 24));
    EXPECT_EQ(moved->end, at(12, 24) + length);
    if (c.originalDay != 15) {
        const auto earlier = exception(15);
        ASSERT_NE(earlier, file.end());
        EXPECT_EQ(earlier->start, at(12, 17));
    }
    EXPECT_EQ(file.size(), c.originalDay == 15 ? 2 : 3);

    // Read again from the file: every other occurrence where it was.
    CalendarStore::EventStore::Options o;
    o.rootFolder = vdir();
    o.watchFolders = false;
    CalendarStore::EventStore fresh(o);
    QSemaphore granted;
    fresh.requestAccessToEntityType(CalendarStore::EntityType::Event, [&](bool, const QString&) { granted.release(); });
    ASSERT_TRUE(granted.tryAcquire(1, 10000));
    QList<double> expected;
    for (const double start : {shownAt(12, 8), shownAt(12, 17), shownAt(12, 22), shownAt(12, 29), shownAt(1, 5)}) {
        if (start != shownAt(12, c.shownDay))
            expected << start;
    }
    expected << shownAt(12, 24);
    std::sort(expected.begin(), expected.end());
    QList<double> starts, lengths;
    for (const auto& e : occurrences(fresh)) {
        starts << e.startDate;
        lengths << std::round(e.endDate - e.startDate);
    }
    EXPECT_EQ(starts, expected);
    // The store ends an all-day occurrence a second before the next midnight.
    EXPECT_EQ(lengths, QList<double>(expected.size(), c.allDay ? 86399 : 5400));
}

INSTANTIATE_TEST_SUITE_P(Drops, OccurrenceDropCases,
                         ::testing::Values(Case{"FirstTimed", 8, 8, false}, Case{"LaterTimed", 22, 22, false},
                                           Case{"MovedTimed", 17, 15, false}, Case{"FirstAllDay", 8, 8, true},
                                           Case{"LaterAllDay", 22, 22, true}, Case{"MovedAllDay", 17, 15, true},
                                           // The zone changed after the calendar was read: west and east,
                                           // far (past the other's midnight) and an hour.
                                           Case{"LaterAllDaySeoulToLondon", 22, 22, true, "Asia/Seoul", "Europe/London"},
                                           Case{"MovedAllDayLondonToSeoul", 17, 15, true, "Europe/London", "Asia/Seoul"},
                                           Case{"FirstAllDaySeoulToNewYork", 8, 8, true, "Asia/Seoul", "America/New_York"},
                                           Case{"LaterAllDayNewYorkToSeoul", 22, 22, true, "America/New_York", "Asia/Seoul"},
                                           Case{"MovedAllDayBerlinToLondon", 17, 15, true, "Europe/Berlin", "Europe/London"},
                                           Case{"LaterAllDayLondonToBerlin", 22, 22, true, "Europe/London", "Europe/Berlin"},
                                           Case{"LaterTimedSeoulToLondon", 22, 22, false, "Asia/Seoul", "Europe/London"},
                                           Case{"MovedTimedLondonToSeoul", 17, 15, false, "Europe/London", "Asia/Seoul"}),
                         [](const auto& info) { return std::string(info.param.name); });
