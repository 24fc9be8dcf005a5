// Reading the hand-written vdir: calendars, events over a window with the
// weekly series expanded, the all-day event, and the malformed file.

#include "CalendarFixture.h"

#include <QDir>
#include <QFileInfo>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

const QString kWeekly = QStringLiteral("weekly-standup@example.com");
const QString kSeollal = QStringLiteral("seollal-2027@example.com");

} // namespace

TEST_F(StoreTest, ListsCalendarsAndReminderListsWithTitlesColoursAndIdentifiers)
{
    auto store = openStore();
    const QList<CalendarInfo> calendars = store->calendarsForEntityType(EntityType::Event);
    ASSERT_EQ(calendars.size(), 1);
    EXPECT_EQ(calendars[0].calendarIdentifier, QStringLiteral("work"));
    EXPECT_EQ(calendars[0].title, QStringLiteral("업무"));
    EXPECT_EQ(calendars[0].color, QStringLiteral("#FF2968"));
    // The colour string has no alpha; rgb() puts an opaque FF in front, so #FF2968 becomes
    // 0xFFFF2968.
    EXPECT_EQ(calendars[0].rgb(), 0xFFFF2968u);
    EXPECT_TRUE(calendars[0].allowsContentModifications);
    EXPECT_EQ(calendars[0].type, CalendarInfo::Local);

    const QList<CalendarInfo> lists = store->calendarsForEntityType(EntityType::Reminder);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].calendarIdentifier, QStringLiteral("todo"));
    EXPECT_EQ(lists[0].title, QStringLiteral("할 일"));
    EXPECT_EQ(lists[0].color, QStringLiteral("#FF9500"));

    EXPECT_EQ(store->defaultCalendarForNewEvents()->calendarIdentifier, QStringLiteral("work"));
    EXPECT_EQ(store->defaultCalendarForNewReminders()->calendarIdentifier, QStringLiteral("todo"));
    EXPECT_EQ(store->calendarWithIdentifier(QStringLiteral("todo"))->entityType, EntityType::Reminder);
    // Identifiers equal folder names below the root. A relative path must find nothing, even
    // though its last part names an existing list.
    EXPECT_FALSE(store->calendarWithIdentifier(QStringLiteral("../todo")).has_value());
}

TEST_F(StoreTest, ExpandsTheWeeklySeriesWithItsMovedAndRemovedOccurrences)
{
    auto store = openStore();
    // The window holds the five Mondays 11-30, 12-07, 12-14, 12-21 and 12-28; it ends at midnight
    // as Monday 2027-01-04 begins, so that day's meeting is outside. One Monday is moved and one
    // removed, which leaves four results.
    const QList<EventItem> events = store->eventsMatchingPredicate(
        EventStore::predicateForEvents(local(2026, 11, 30), local(2027, 1, 4), std::nullopt));

    struct Expected { double start; double end; bool detached; const char* title; };
    // Listed by start time and compared by index, so the store has to return occurrences in
    // ascending order, with the moved one at its new place on Tuesday 12-08.
    const Expected expected[] = {
        {local(2026, 11, 30, 10), local(2026, 11, 30, 11), false, "주간 회의"},
        {local(2026, 12, 8, 14), local(2026, 12, 8, 15), true, "주간 회의 (화요일로 변경)"},
        {local(2026, 12, 14, 10), local(2026, 12, 14, 11), false, "주간 회의"},
        // 12-21 is an EXDATE
        {local(2026, 12, 28, 10), local(2026, 12, 28, 11), false, "주간 회의"},
    };
    // Stops the test on a wrong count, because the loop and the checks after it index into events.
    ASSERT_EQ(events.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].eventIdentifier, kWeekly);
        EXPECT_EQ(events[i].calendarIdentifier, QStringLiteral("work"));
        EXPECT_EQ(events[i].startDate, expected[i].start);
        EXPECT_EQ(events[i].endDate, expected[i].end);
        EXPECT_EQ(events[i].isDetached, expected[i].detached);
        EXPECT_EQ(events[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_FALSE(events[i].isAllDay);
        // A moved occurrence may come without a rule of its own; the others must still show that
        // they belong to a series.
        EXPECT_TRUE(events[i].hasRecurrenceRules() || events[i].isDetached);
    }
    // The moved occurrence still answers to the Monday it replaces.
    EXPECT_EQ(events[1].occurrenceDate, local(2026, 12, 7, 10));
    EXPECT_EQ(events[0].notes, QStringLiteral("팀 전체 진행 상황 공유"));
    EXPECT_EQ(events[0].location, QStringLiteral("3층 회의실"));
    // value(0) gives a default rule when the list is empty, where an index would assert.
    EXPECT_EQ(events[0].recurrenceRules.value(0).frequency, RecurrenceRule::Weekly);
}

TEST_F(StoreTest, FindsOccurrencesFarFromTheSeriesStart)
{
    auto store = openStore();
    // A year on: every Monday at 10:00, nothing else.
    const QList<EventItem> events = store->eventsMatchingPredicate(
        EventStore::predicateForEvents(local(2027, 11, 1), local(2027, 12, 1), QStringList{QStringLiteral("work")}));
    // November 2027 begins on a Monday, so the 1st, 8th, 15th, 22nd and 29th all fall in the
    // window.
    ASSERT_EQ(events.size(), 5);
    for (const EventItem& e : events) {
        const QDateTime start = QDateTime::fromSecsSinceEpoch(qint64(e.startDate), Qt::LocalTime);
        // Qt counts weekdays from Monday as 1.
        EXPECT_EQ(start.date().dayOfWeek(), 1) << start.toString().toStdString();
        EXPECT_EQ(start.time(), QTime(10, 0));
    }
    // An occurrence that began before the window and runs into it is found too.
    const QList<EventItem> overlapping = store->eventsMatchingPredicate(
        EventStore::predicateForEvents(local(2026, 11, 30, 10, 30), local(2026, 11, 30, 10, 31), std::nullopt));
    // The one-minute window from 10:30 lies wholly inside the 10:00 to 11:00 meeting, so a test on
    // start times alone would miss it.
    ASSERT_EQ(overlapping.size(), 1);
    EXPECT_EQ(overlapping[0].startDate, local(2026, 11, 30, 10));
}

TEST_F(StoreTest, AllDayEventSpansItsDaysToTheLastSecond)
{
    auto store = openStore();
    const QList<EventItem> events = store->eventsMatchingPredicate(
        EventStore::predicateForEvents(local(2027, 2, 1), local(2027, 2, 28), QStringList{QStringLiteral("work")}));
    // The work calendar also holds the Monday meetings of February, so the holiday is picked out
    // by its identifier first.
    QList<EventItem> allDay;
    for (const EventItem& e : events)
        if (e.eventIdentifier == kSeollal)
            allDay.append(e);
    // A holiday of several days is one item, not one for each day.
    ASSERT_EQ(allDay.size(), 1);
    EXPECT_TRUE(allDay[0].isAllDay);
    EXPECT_EQ(allDay[0].title, QStringLiteral("설날 연휴"));
    EXPECT_EQ(allDay[0].startDate, local(2027, 2, 6));
    // The end is the last second of 8 February, not midnight of the 9th, so the three days 6 to 8
    // February do not touch a fourth.
    EXPECT_EQ(allDay[0].endDate, local(2027, 2, 8, 23, 59, 59));

    // The day after the holiday does not see it.
    const QList<EventItem> after = store->eventsMatchingPredicate(
        EventStore::predicateForEvents(local(2027, 2, 9), local(2027, 2, 10), std::nullopt));
    // This window opens one second after the holiday's end; an end kept as midnight of the 9th
    // would sit right on its edge.
    for (const EventItem& e : after)
        EXPECT_NE(e.eventIdentifier, kSeollal);
}

TEST_F(StoreTest, AZeroLengthWindowFindsTheOccurrenceStartingThere)
{
    auto store = openStore();
    const double start = local(2026, 12, 14, 10);
    // The window is one second long, from 10:00:00 to 10:00:01, and its start falls exactly on the
    // start of the occurrence, which must count as inside.
    const QList<EventItem> events =
        store->eventsMatchingPredicate(EventStore::predicateForEvents(start, start + 1, std::nullopt));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].startDate, start);
    // Looking up a series by identifier gives its first occurrence, 2 November, although the clock
    // stands at 12 December and later ones exist.
    EXPECT_EQ(store->eventWithIdentifier(kWeekly)->startDate, local(2026, 11, 2, 10));
    EXPECT_FALSE(store->eventWithIdentifier(QStringLiteral("nope")).has_value());
}

TEST_F(StoreTest, SkipsAMalformedFileWithOneWarningAndLoadsTheRest)
{
    // Taken before a store exists, to be compared at the end: reading a malformed file must not
    // rewrite or remove it.
    const QByteArray before = readAll(path(QStringLiteral("work/broken.ics")));
    WarningCollector collector;
    auto store = openStore();
    store->reset();   // a second read must not warn again
    store->refreshSourcesIfNecessary();

    QStringList aboutBroken;
    for (const QString& w : collector.warnings())
        if (w.contains(QStringLiteral("broken.ics")))
            aboutBroken.append(w);
    // One warning has to cover the first read, the reset and the refresh together.
    ASSERT_EQ(aboutBroken.size(), 1) << aboutBroken.join(QLatin1Char('\n')).toStdString();

    EXPECT_FALSE(store->eventWithIdentifier(QStringLiteral("broken@example.com")).has_value());
    EXPECT_TRUE(store->eventWithIdentifier(kWeekly).has_value());
    EXPECT_TRUE(store->eventWithIdentifier(kSeollal).has_value());
    EXPECT_EQ(readAll(path(QStringLiteral("work/broken.ics"))), before);
}

TEST_F(StoreTest, OtherKindsOfBadFilesAreSkippedToo)
{
    struct Case { const char* name; QByteArray bytes; };
    // Each file fails in its own way: missing END lines, binary bytes, a byte that is not valid
    // UTF-8, no UID, an unknown FREQ, and no content. The binary one gives its length of 10
    // because it starts with a zero byte, where a plain C string would end.
    const Case cases[] = {
        {"truncated.ics", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:t\nDTSTART:20261201T100000Z\n"},
        {"garbage.ics", QByteArray("\x00\x01\x02 binary", 10)},
        {"latin1.ics", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:l\nDTSTART:20261201T100000Z\nSUMMARY:caf\xe9\nEND:VEVENT\nEND:VCALENDAR\n"},
        {"nouid.ics", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20261201T100000Z\nEND:VEVENT\nEND:VCALENDAR\n"},
        {"badrule.ics", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:r\nDTSTART:20261201T100000Z\nRRULE:FREQ=SOMETIMES\nEND:VEVENT\nEND:VCALENDAR\n"},
        {"empty.ics", ""},
    };
    for (const Case& c : cases)
        writeFile(path(QStringLiteral("work/") + QLatin1String(c.name)), c.bytes);

    WarningCollector collector;
    auto store = openStore();
    const QString all = collector.warnings().join(QLatin1Char('\n'));
    // Asks for at least one mention of each file, not exactly one as the test of the malformed
    // file does.
    for (const Case& c : cases)
        EXPECT_TRUE(all.contains(QLatin1String(c.name))) << c.name;
    EXPECT_TRUE(store->eventWithIdentifier(kWeekly).has_value());
    // These three are the files that carry a UID, so they are the ones that can be looked up; the
    // rest are covered by their warnings.
    for (const char* uid : {"t", "l", "r"})
        EXPECT_FALSE(store->eventWithIdentifier(QLatin1String(uid)).has_value()) << uid;
}

TEST_F(StoreTest, FolderKindFollowsItsComponentsOrTheMarker)
{
    // A folder with a marker but no items yet, and a folder holding both kinds.
    QDir().mkpath(path(QStringLiteral("shopping")));
    // With no items to judge by, the marker alone makes this folder a reminder list.
    writeFile(path(QStringLiteral("shopping/components")), "VTODO\n");
    QDir().mkpath(path(QStringLiteral("mixed")));
    writeFile(path(QStringLiteral("mixed/a.ics")),
              "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:m1\nDTSTART:20261212T010000Z\nEND:VEVENT\nEND:VCALENDAR\n");
    writeFile(path(QStringLiteral("mixed/b.ics")),
              "BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:m2\nEND:VTODO\nEND:VCALENDAR\n");
    QDir().mkpath(path(QStringLiteral("birthdays")));
    // This folder has no items and no components marker, and is expected among the event
    // calendars.
    writeFile(path(QStringLiteral("birthdays/calendartype")), "birthday\n");
    // A folder whose name starts with a dot must appear in neither list below.
    QDir().mkpath(path(QStringLiteral(".hidden")));

    auto store = openStore();
    QStringList events, lists;
    for (const CalendarInfo& c : store->calendarsForEntityType(EntityType::Event))
        events.append(c.calendarIdentifier);
    for (const CalendarInfo& c : store->calendarsForEntityType(EntityType::Reminder))
        lists.append(c.calendarIdentifier);
    // Sorted so that the comparison does not depend on the order in which folders are found.
    events.sort();
    lists.sort();
    // The mixed folder is in both expected lists, as it holds an event and a task; kind is
    // therefore not exclusive to a folder.
    EXPECT_EQ(events, (QStringList{QStringLiteral("birthdays"), QStringLiteral("mixed"), QStringLiteral("work")}));
    EXPECT_EQ(lists, (QStringList{QStringLiteral("mixed"), QStringLiteral("shopping"), QStringLiteral("todo")}));

    const CalendarInfo birthdays = *store->calendarWithIdentifier(QStringLiteral("birthdays"));
    EXPECT_EQ(birthdays.type, CalendarInfo::Birthday);
    // The birthday type also makes the calendar read-only, whereas work, without that marker,
    // allows changes.
    EXPECT_FALSE(birthdays.allowsContentModifications);
    EXPECT_EQ(birthdays.title, QStringLiteral("birthdays"));   // no displayname file
    // The folder has no colour of its own either, so the store has to supply one; which one is
    // left open.
    EXPECT_TRUE(birthdays.color.startsWith(QLatin1Char('#')));
}

TEST_F(StoreTest, MakesACalendarAndAReminderListWhenTheRootIsMissing)
{
    // Built by hand because openStore uses the copied tree. Nothing creates the Fresh folder here,
    // so the store begins with no root at all.
    EventStore::Options options;
    options.rootFolder = home.file(QStringLiteral("Fresh"));
    options.watchFolders = false;
    EventStore store(options);
    ASSERT_TRUE(requestAccess(store, EntityType::Event));
    ASSERT_TRUE(requestAccess(store, EntityType::Reminder));
    // Exactly one of each kind: being granted access twice must not make a second pair.
    ASSERT_EQ(store.calendarsForEntityType(EntityType::Event).size(), 1);
    ASSERT_EQ(store.calendarsForEntityType(EntityType::Reminder).size(), 1);
    EXPECT_TRUE(store.defaultCalendarForNewEvents().has_value());
    EXPECT_TRUE(store.defaultCalendarForNewReminders().has_value());
    // Events and reminders get separate folders, not one mixed folder serving as both defaults.
    EXPECT_NE(store.defaultCalendarForNewEvents()->calendarIdentifier,
              store.defaultCalendarForNewReminders()->calendarIdentifier);
}

TEST_F(StoreTest, RootFolderComesFromTheSettingElseTheDataHome)
{
    // This is the same Calendars folder in the temporary home that SetUp fills; the test itself
    // writes no setting first.
    EXPECT_EQ(EventStore::defaultRootFolder(), home.path() + QStringLiteral("/Calendars"));
}

TEST_F(StoreTest, RulesExpandByTheirOwnZoneCountAndEnd)
{
    QDir().mkpath(path(QStringLiteral("rules")));
    // In until, the third weekly start would be 2026-12-15 00:00 UTC, one second after UNTIL, so
    // two remain. In allday the yearly date has no zone and starts at local midnight.
    struct Case {
        const char* uid;
        const char* lines;   // DTSTART, DTEND and RRULE of the event
        // Several windows open after DTSTART to show that COUNT runs from the series start, not
        // from the window: count-over has used up its three days by 3 December, so from the 10th
        // nothing is left.
        double from, to;     // the window
        // Expected starts in Seoul time, so midnight UTC reads as 09:00. For count-byday the
        // series begins on Tuesday 1 December and its two Fridays are the 4th and the 11th; only
        // the 11th is in the window. Were the Tuesday counted too, the series would end on the 4th
        // and the list would be empty.
        QList<double> starts;
    };
    // Berlin changes to summer time on 2027-03-28: 10:00 there is 18:00, then 17:00 in Seoul.
    const Case cases[] = {
        {"berlin", "DTSTART;TZID=Europe/Berlin:20270315T100000\nDTEND;TZID=Europe/Berlin:20270315T110000\n"
                   "RRULE:FREQ=WEEKLY\n",
         local(2027, 3, 20), local(2027, 4, 2), {local(2027, 3, 22, 18), local(2027, 3, 29, 17)}},
        {"count", "DTSTART:20261201T000000Z\nDTEND:20261201T010000Z\nRRULE:FREQ=DAILY;COUNT=3\n",
         local(2026, 12, 1), local(2026, 12, 31), {local(2026, 12, 1, 9), local(2026, 12, 2, 9), local(2026, 12, 3, 9)}},
        {"count-over", "DTSTART:20261201T000000Z\nDTEND:20261201T010000Z\nRRULE:FREQ=DAILY;COUNT=3\n",
         local(2026, 12, 10), local(2026, 12, 31), {}},
        {"count-byday", "DTSTART:20261201T000000Z\nDTEND:20261201T010000Z\nRRULE:FREQ=DAILY;COUNT=2;BYDAY=FR\n",
         local(2026, 12, 10), local(2026, 12, 31), {local(2026, 12, 11, 9)}},
        {"until", "DTSTART:20261201T000000Z\nDTEND:20261201T010000Z\nRRULE:FREQ=WEEKLY;UNTIL=20261214T235959Z\n",
         local(2026, 12, 1), local(2027, 1, 31), {local(2026, 12, 1, 9), local(2026, 12, 8, 9)}},
        {"allday", "DTSTART;VALUE=DATE:20261225\nRRULE:FREQ=YEARLY\n",
         local(2027, 12, 1), local(2028, 1, 1), {local(2027, 12, 25)}},
    };
    for (const Case& c : cases)
        writeFile(path(QStringLiteral("rules/%1.ics").arg(QLatin1String(c.uid))),
                  QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:") + c.uid + "\n" + c.lines
                      + "SUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n");
    auto store = openStore();
    // The cases share one folder and their windows overlap, so each query also returns other
    // series and is narrowed by uid.
    for (const Case& c : cases) {
        QList<double> starts;
        for (const EventItem& e : store->eventsMatchingPredicate(
                 EventStore::predicateForEvents(c.from, c.to, QStringList{QStringLiteral("rules")})))
            if (e.eventIdentifier == QLatin1String(c.uid))
                starts.append(e.startDate);
        // Compares order as well as values, and an empty list where the series is already over.
        EXPECT_EQ(starts, c.starts) << c.uid;
    }
}
