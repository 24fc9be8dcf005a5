/*
 * Gives each test its own calendar store under a temporary home, builds the ListEvents under test
 * over it, and takes both down again. The two helpers read the store's folder directly rather than
 * through the store, so a test can check what really reached the disk: one finds a file by a uid,
 * the other turns the event's times into seconds.
 */
#include "ListEventsFixture.h"

#include "list/events/CalendarReloadFlags.h"
#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"

#include <QDirIterator>
#include <QFile>
#include <QSemaphore>
#include <libical/ical.h>

void ListEventsTest::SetUp()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    CalendarReloadFlags::clear();
    UserDefaults::standard().open();
    CalendarStore::EventStore::resetAuthorization();
    root = home.file(QStringLiteral("Calendars"));
    CalendarStore::EventStore::Options o;
    o.rootFolder = root;
    o.watchFolders = false;
    backend.store = std::make_shared<CalendarStore::EventStore>(o);
    for (auto type : {CalendarStore::EntityType::Event, CalendarStore::EntityType::Reminder}) {
        // tryAcquire blocks this thread without running its event loop, so the answer must come
        // directly or from another thread; after 10 seconds SetUp fails.
        QSemaphore done;
        backend.store->requestAccessToEntityType(type, [&](bool, const QString&) { done.release(); });
        ASSERT_TRUE(done.tryAcquire(1, 10000));
    }
    list.panel.resize(430, 1004);
    events = std::make_unique<ListEvents>(&list, &backend, &dates);
}

void ListEventsTest::TearDown()
{
    // Goes before the store, since it holds a pointer to the backend that hands the store out.
    events.reset();
    backend.store.reset();
    CalendarStore::EventStore::resetAuthorization();
    CalendarReloadFlags::clear();
    Clock::reset();
}

QString ListEventsTest::icsFileOf(const QString& uid) const
{
    QDirIterator it(root, {QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        // A plain substring search, so pass a full uid: a short one could match another item's
        // file first.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(uid.toUtf8()))
            return f;
    }
    return {};
}

// {0, 0} stands for an unreadable file, an unparsable one and one without a VEVENT alike.
std::pair<double, double> ListEventsTest::icsTimes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray text = file.readAll();
    icalcomponent* cal = icalparser_parse_string(text.constData());
    if (!cal)
        return {0, 0};
    icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
    std::pair<double, double> out{0, 0};
    if (ev) {
        // The clock fields are taken as UTC, which fits times the file writes in UTC.
        out.first = double(icaltime_as_timet_with_zone(icalcomponent_get_dtstart(ev),
                                                       icaltimezone_get_utc_timezone()));
        out.second = double(icaltime_as_timet_with_zone(icalcomponent_get_dtend(ev),
                                                        icaltimezone_get_utc_timezone()));
    }
    icalcomponent_free(cal);
    return out;
}
