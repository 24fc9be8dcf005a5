// Saving and removing: only the changed item's file is written, everything
// the app does not model survives, and occurrences are changed one by one.

#include "CalendarFixture.h"

#include "platform/core/NotificationCenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <atomic>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

// The uid is shared by the occurrences of the series, including moved or changed ones, so it
// identifies the series and not a single date. Occurrences are told apart by occurrenceDate.
const QString kWeekly = QStringLiteral("weekly-standup@example.com");

// Every file under root with its bytes and modification time.
QMap<QString, QPair<QByteArray, qint64>> snapshot(const QString& root)
{
    QMap<QString, QPair<QByteArray, qint64>> out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out.insert(f.mid(root.size()), {readAll(f), QFileInfo(f).lastModified().toMSecsSinceEpoch()});
    }
    return out;
}

// Keeps the order in which the store returns the events; the tests index the result as a list
// ordered by date. Other events in the same range are dropped.
QList<EventItem> weeklyIn(EventStore& store, double from, double to)
{
    QList<EventItem> out;
    for (const EventItem& e : store.eventsMatchingPredicate(EventStore::predicateForEvents(from, to, std::nullopt)))
        if (e.eventIdentifier == kWeekly)
            out.append(e);
    return out;
}

} // namespace

TEST_F(StoreTest, LoadingAndSavingUnchangedItemsWritesNothing)
{
    // Taken before the store is opened, so that a write made while loading would show up too.
    const auto before = snapshot(root);
    auto store = openStore();
    // Two years of events are expanded and the reminders fetched first, because merely reading
    // must not touch the files either.
    store->eventsMatchingPredicate(EventStore::predicateForEvents(local(2026, 1, 1), local(2028, 1, 1), std::nullopt));
    fetch(*store, EventStore::predicateForReminders(std::nullopt));

    ReminderItem milk = *store->calendarItemWithIdentifier(QStringLiteral("milk-overdue@example.com"));
    ASSERT_TRUE(store->saveReminder(milk, true));
    EventItem weekly = *store->eventWithIdentifier(kWeekly);
    ASSERT_TRUE(store->saveEvent(weekly, Span::ThisEvent));
    // Saving for the future occurrences would split the series if something had changed; with
    // nothing changed it must leave the single file alone.
    ASSERT_TRUE(store->saveEvent(weekly, Span::FutureEvents));

    EXPECT_EQ(snapshot(root), before);
}

TEST_F(StoreTest, SavingAChangedReminderRewritesOnlyItsFileAndKeepsTheRest)
{
    const auto before = snapshot(root);
    auto store = openStore();
    ReminderItem milk = *store->calendarItemWithIdentifier(QStringLiteral("milk-overdue@example.com"));
    // Only the flag is set here. saveReminder() fills in the completion and modification dates on
    // the object passed to it, which is why they are checked on milk itself afterwards.
    milk.completed = true;
    QString error;
    ASSERT_TRUE(store->saveReminder(milk, true, &error)) << error.toStdString();
    EXPECT_TRUE(milk.completed);
    EXPECT_EQ(milk.completionDate, local(2026, 12, 12, 12));   // the pinned now
    EXPECT_EQ(milk.lastModifiedDate, local(2026, 12, 12, 12));

    auto after = snapshot(root);
    const QString milkFile = QStringLiteral("/todo/milk.ics");
    ASSERT_TRUE(after.contains(milkFile));
    // take() removes the entry as it reads it. With the same key removed from the earlier
    // snapshot, the comparison below covers exactly the other files.
    const QByteArray text = after.take(milkFile).first;
    auto rest = before;
    rest.remove(milkFile);
    EXPECT_EQ(after, rest);

    EXPECT_TRUE(text.contains("STATUS:COMPLETED"));
    // The pinned noon in Seoul, nine hours ahead of UTC, is written as 03:00 UTC.
    EXPECT_TRUE(text.contains("COMPLETED:20261212T030000Z"));
    EXPECT_TRUE(text.contains("X-FIXTURE-NOTE:kept as written"));
    EXPECT_TRUE(text.contains("RRULE:FREQ=WEEKLY;INTERVAL=2"));
    // The due time was not changed, so it stays in its own zone form instead of being converted to
    // UTC like the new completion time.
    EXPECT_TRUE(text.contains("DUE;TZID=Asia/Seoul:20261201T090000"));
    EXPECT_TRUE(text.contains("SUMMARY:우유 사기"));
    EXPECT_TRUE(text.contains("BEGIN:VALARM"));

    // And back again: incomplete, and the completion date gone.
    milk.completed = false;
    ASSERT_TRUE(store->saveReminder(milk, true));
    const QByteArray reopened = readAll(path(QStringLiteral("todo/milk.ics")));
    // With its colon, this text matches the completion date but not "STATUS:COMPLETED", so the
    // status needs the check of its own that follows.
    EXPECT_FALSE(reopened.contains("COMPLETED:"));
    EXPECT_TRUE(reopened.contains("STATUS:NEEDS-ACTION"));
}

TEST_F(StoreTest, ANewReminderRoundTripsThroughItsOwnFile)
{
    auto store = openStore();
    ReminderItem r = store->newReminder();
    // The identifier exists before the first save, and the file is named after it, as the check
    // after the save relies on.
    ASSERT_FALSE(r.calendarItemIdentifier.isEmpty());
    EXPECT_EQ(r.calendarIdentifier, QStringLiteral("todo"));
    r.title = QStringLiteral("세탁소 들르기");
    r.notes = QStringLiteral("셔츠 두 벌");
    r.priority = 9;
    r.dueDateComponents = {2026, 12, 15, 18, 30};
    // One alarm of each kind, by time and by place, to show that both survive and keep their
    // order.
    Alarm alarm;
    alarm.absoluteDate = local(2026, 12, 15, 18, 0);
    Alarm place;
    place.locationTitle = QStringLiteral("집");
    place.proximity = Alarm::Leave;
    r.alarms = {alarm, place};
    RecurrenceRule monthly;
    monthly.frequency = RecurrenceRule::Monthly;
    monthly.endDate = local(2027, 6, 1);
    r.recurrenceRules = {monthly};
    const QString id = r.calendarItemIdentifier;
    QString error;
    ASSERT_TRUE(store->saveReminder(r, true, &error)) << error.toStdString();

    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("todo/") + id + QStringLiteral(".ics"))));
    // The arrow matters: this calls the store's own reset() and the store stays usable, whereas
    // store.reset() would destroy it. The item looked up next is compared with what was saved and
    // not with the object in memory.
    store->reset();
    const ReminderItem back = *store->calendarItemWithIdentifier(id);
    EXPECT_EQ(back.title, r.title);
    EXPECT_EQ(back.notes, r.notes);
    EXPECT_EQ(back.priority, 9);
    EXPECT_EQ(back.dueDateComponents, r.dueDateComponents);
    ASSERT_EQ(back.alarms.size(), 2);
    EXPECT_EQ(back.alarms[0].absoluteDate, alarm.absoluteDate);
    EXPECT_EQ(back.alarms[1].locationTitle, QStringLiteral("집"));
    EXPECT_EQ(back.alarms[1].proximity, Alarm::Leave);
    ASSERT_EQ(back.recurrenceRules.size(), 1);
    EXPECT_EQ(back.recurrenceRules[0].frequency, RecurrenceRule::Monthly);
    // Never set by the test: the creation date is the pinned now.
    EXPECT_EQ(back.creationDate, local(2026, 12, 12, 12));
}

TEST_F(StoreTest, AnItemsFileNameCannotLeaveItsFolder)
{
    auto store = openStore();
    struct Case { const char* uid; };
    // Climbing with slashes, climbing with backslashes, a leading dot, and dots in the middle of a
    // path. Taken literally below the work folder, the first would climb two levels and land above
    // root.
    const Case cases[] = {{"../../escape/evil id"}, {"..\\..\\win"}, {".hidden"}, {"a/b/../../c"}};
    for (const Case& c : cases) {
        // The result already includes the file's extension: it is joined to the folder below
        // without adding one.
        const QString name = VdirStore::fileNameForUid(QString::fromUtf8(c.uid));
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << c.uid;
        EXPECT_FALSE(name.contains(QLatin1Char('\\'))) << c.uid;
        EXPECT_FALSE(name.contains(QLatin1String(".."))) << c.uid;
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << c.uid;

        EventItem e;
        e.eventIdentifier = QString::fromUtf8(c.uid);
        e.calendarIdentifier = QStringLiteral("work");
        e.title = QStringLiteral("x");
        e.startDate = local(2026, 12, 20, 9);
        e.endDate = local(2026, 12, 20, 10);
        ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent)) << c.uid;
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("work/") + name))) << c.uid;
        // Only the file name is altered. The uid itself has to come back exactly as given, or the
        // item could no longer be found by it.
        EXPECT_EQ(store->eventWithIdentifier(QString::fromUtf8(c.uid))->eventIdentifier, QString::fromUtf8(c.uid));
    }
    // Nothing appeared outside the root's folders.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("escape"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("c.ics"))));
}

TEST_F(StoreTest, SavesIntoUnknownOrReadOnlyCalendarsFailWithAReason)
{
    QDir().mkpath(path(QStringLiteral("shared")));
    // An empty file with this name is enough to make the calendar read-only. It is created before
    // the store is opened.
    writeFile(path(QStringLiteral("shared/readonly")), "");
    auto store = openStore();
    // Taken after the setup, so the marker file is part of both snapshots.
    const auto before = snapshot(root);
    struct Case { const char* calendar; };
    // In order: a folder that exists but is read-only, a name without a folder, a name that is
    // really a path, and no name at all.
    for (const Case c : {Case{"shared"}, Case{"nowhere"}, Case{"../work"}, Case{""}}) {
        EventItem e;
        e.calendarIdentifier = QString::fromUtf8(c.calendar);
        e.startDate = local(2026, 12, 20, 9);
        e.endDate = local(2026, 12, 20, 10);
        // Declared inside the loop so that each case starts with an empty reason and cannot pass
        // on the one before it.
        QString error;
        EXPECT_FALSE(store->saveEvent(e, Span::ThisEvent, &error)) << c.calendar;
        EXPECT_FALSE(error.isEmpty()) << c.calendar;
    }
    // Here the times are at fault: the event would end at 09:00, an hour before it starts.
    EventItem backwards = store->newEvent();
    backwards.startDate = local(2026, 12, 20, 10);
    backwards.endDate = local(2026, 12, 20, 9);
    QString error;
    EXPECT_FALSE(store->saveEvent(backwards, Span::ThisEvent, &error));
    EXPECT_FALSE(error.isEmpty());
    // A refused save must leave no new, changed or touched file behind.
    EXPECT_EQ(snapshot(root), before);
}

TEST_F(StoreTest, ChangingOneOccurrenceLeavesTheOthers)
{
    auto store = openStore();
    QList<EventItem> events = weeklyIn(*store, local(2026, 12, 14), local(2026, 12, 15));
    ASSERT_EQ(events.size(), 1);
    EventItem occurrence = events[0];
    occurrence.title = QStringLiteral("주간 회의 (취소 후 재개)");
    occurrence.startDate = local(2026, 12, 14, 16);
    occurrence.endDate = local(2026, 12, 14, 17);
    QString error;
    ASSERT_TRUE(store->saveEvent(occurrence, Span::ThisEvent, &error)) << error.toStdString();
    // The save updates the object passed in: it is now detached from the rule but keeps the uid of
    // its series.
    EXPECT_TRUE(occurrence.isDetached);
    EXPECT_EQ(occurrence.eventIdentifier, kWeekly);

    events = weeklyIn(*store, local(2026, 11, 30), local(2027, 1, 4));
    // 30 November, the occurrence moved from 7 December, 14 December and 28 December. There is
    // none on 21 December, and the range ends at midnight before the one on 4 January.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[2].title, QStringLiteral("주간 회의 (취소 후 재개)"));
    EXPECT_EQ(events[2].startDate, local(2026, 12, 14, 16));
    // The start moved to 16:00, but occurrenceDate keeps the 10:00 slot given by the rule. That
    // slot is what RECURRENCE-ID records in the file, and it ties the change to its place in the
    // series.
    EXPECT_EQ(events[2].occurrenceDate, local(2026, 12, 14, 10));
    EXPECT_EQ(events[3].title, QStringLiteral("주간 회의"));
    EXPECT_EQ(events[3].startDate, local(2026, 12, 28, 10));
    // Looking up by uid gives the series itself, whose title must not follow the change to one
    // occurrence.
    EXPECT_EQ(store->eventWithIdentifier(kWeekly)->title, QStringLiteral("주간 회의"));
    const QByteArray text = readAll(path(QStringLiteral("work/weekly-standup.ics")));
    EXPECT_TRUE(text.contains("RECURRENCE-ID;TZID=Asia/Seoul:20261214T100000"));
    EXPECT_TRUE(text.contains("X-FIXTURE-NOTE:kept as written"));
}

TEST_F(StoreTest, RemovingOneOccurrenceOrTheFutureOnes)
{
    auto store = openStore();
    QList<EventItem> events = weeklyIn(*store, local(2026, 12, 14), local(2026, 12, 15));
    ASSERT_EQ(events.size(), 1);
    QString error;
    ASSERT_TRUE(store->removeEvent(events[0], Span::ThisEvent, &error)) << error.toStdString();
    events = weeklyIn(*store, local(2026, 11, 30), local(2027, 1, 4));
    // 14 December is gone, so index 1 is the moved occurrence and index 2 is now 28 December.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[2].startDate, local(2026, 12, 28, 10));

    // From the moved occurrence of 12-07 on, nothing is left.
    ASSERT_TRUE(store->removeEvent(events[1], Span::FutureEvents, &error)) << error.toStdString();
    // The range runs to the end of 2027 so that occurrences left far beyond the cut would be
    // found. What remains is the five Mondays from 2 to 30 November.
    events = weeklyIn(*store, local(2026, 11, 1), local(2027, 12, 31));
    QList<double> starts;
    for (const EventItem& e : events)
        starts.append(e.startDate);
    EXPECT_EQ(starts, (QList<double>{local(2026, 11, 2, 10), local(2026, 11, 9, 10), local(2026, 11, 16, 10),
                                     local(2026, 11, 23, 10), local(2026, 11, 30, 10)}));

    // The whole series.
    ASSERT_TRUE(store->removeEvent(*store->eventWithIdentifier(kWeekly), Span::FutureEvents, &error));
    // Removing from the first occurrence on leaves nothing of the series, so the file is deleted
    // rather than kept without events.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("work/weekly-standup.ics"))));
    EXPECT_FALSE(store->eventWithIdentifier(kWeekly).has_value());
    // events[0] is a copy made before the series was deleted. Removing it must fail with a reason
    // and not count as already done.
    EXPECT_FALSE(store->removeEvent(events[0], Span::ThisEvent, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StoreTest, ChangingTheFutureOfASeriesSplitsIt)
{
    auto store = openStore();
    EventItem from = weeklyIn(*store, local(2026, 12, 14), local(2026, 12, 15)).value(0);
    from.title = QStringLiteral("주간 회의 (새 형식)");
    QString error;
    ASSERT_TRUE(store->saveEvent(from, Span::FutureEvents, &error)) << error.toStdString();
    // The later part becomes a series of its own with a new uid, and the save writes that uid back
    // into the object. Code that goes on using the old one would reach the earlier part.
    EXPECT_NE(from.eventIdentifier, kWeekly);

    const QList<EventItem> events = store->eventsMatchingPredicate(
        EventStore::predicateForEvents(local(2026, 11, 30), local(2027, 1, 5), QStringList{QStringLiteral("work")}));
    QStringList titles;
    for (const EventItem& e : events)
        titles.append(e.title);
    // Two titles come from the old series: 30 November and the moved 7 December. The four new ones
    // fall on 14, 21 and 28 December and 4 January, the last being why the range runs to 5
    // January. The new series also has 21 December, which the old one left out.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("주간 회의"), QStringLiteral("주간 회의 (화요일로 변경)"),
                                   QStringLiteral("주간 회의 (새 형식)"), QStringLiteral("주간 회의 (새 형식)"),
                                   QStringLiteral("주간 회의 (새 형식)"), QStringLiteral("주간 회의 (새 형식)")}));
}

TEST_F(StoreTest, AnAllDayEventKeepsWholeDays)
{
    auto store = openStore();
    EventItem e = *store->eventWithIdentifier(QStringLiteral("seollal-2027@example.com"));
    // In the app an all-day event ends on the last second of its last day, while the file names
    // the day after as DTEND. An end of 6 February 23:59:59 is therefore written as 20270207, with
    // DTSTART on 20270206.
    e.endDate = local(2027, 2, 6, 23, 59, 59);   // one day only
    ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent));
    EXPECT_EQ(e.startDate, local(2027, 2, 6));
    EXPECT_EQ(e.endDate, local(2027, 2, 6, 23, 59, 59));
    const QByteArray text = readAll(path(QStringLiteral("work/seollal.ics")));
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20270206"));
    EXPECT_TRUE(text.contains("DTEND;VALUE=DATE:20270207"));
}

TEST_F(StoreTest, RemovingAReminderRemovesItsFile)
{
    auto store = openStore();
    const ReminderItem book = *store->calendarItemWithIdentifier(QStringLiteral("book-someday@example.com"));
    QString error;
    ASSERT_TRUE(store->removeReminder(book, true, &error));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("todo/book.ics"))));
    EXPECT_FALSE(store->calendarItemWithIdentifier(book.calendarItemIdentifier).has_value());
    // The copy in book outlives its file, so a second removal can be tried; it has to report
    // failure with a reason.
    EXPECT_FALSE(store->removeReminder(book, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StoreTest, ChangesByAnotherProgramAndOurOwnSavesPostTheNotice)
{
    // Unlike the other tests here, this one needs the store to notice changes on disk by itself,
    // with no refresh call.
    auto store = openStore(true);
    std::atomic<int> notices{0};
    // Only the address is used, as the key under which the observer is added and later removed.
    int tag = 0;
    NotificationCenter::defaultCenter().addObserver(&tag, QString::fromLatin1(EventStore::kChangedNotification),
                                                    [&](const Notification&) { ++notices; });

    // The way sync tools write: a temporary file renamed into place.
    writeFile(path(QStringLiteral("work/.tmp-new")),
              "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:from-sync\nDTSTART:20261213T010000Z\n"
              "DTEND:20261213T020000Z\nSUMMARY:동기화된 일정\nEND:VEVENT\nEND:VCALENDAR\n");
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("work/.tmp-new")), path(QStringLiteral("work/from-sync.ics"))));
    // Waiting this way keeps the event loop running, so notices that depend on it can arrive; a
    // plain sleep would block them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.load() > 0; }, 10000));
    ASSERT_TRUE(store->eventWithIdentifier(QStringLiteral("from-sync")).has_value());
    EXPECT_EQ(store->eventWithIdentifier(QStringLiteral("from-sync"))->title, QStringLiteral("동기화된 일정"));

    // Our own save is announced too, once.
    QTest::qWait(600);
    // Set to zero only after a quiet spell, so that late notices about the renamed file are not
    // counted towards the save.
    notices = 0;
    ReminderItem milk = *store->calendarItemWithIdentifier(QStringLiteral("milk-overdue@example.com"));
    milk.title = QStringLiteral("두유 사기");
    ASSERT_TRUE(store->saveReminder(milk, true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.load() > 0; }, 10000));
    // The wait above ends with the first notice. This pause gives a second one time to arrive, for
    // instance from the store seeing its own write, before the count is checked.
    QTest::qWait(600);
    EXPECT_EQ(notices.load(), 1);

    // The notification centre is shared and the callback refers to local variables, so the
    // observer has to go before they do.
    NotificationCenter::defaultCenter().removeObserver(&tag);
}

TEST_F(StoreTest, MovingAReminderToAnotherListMovesItsFileWhole)
{
    QDir().mkpath(path(QStringLiteral("shopping")));
    // Declares that the new folder holds reminders; written before the store is opened.
    writeFile(path(QStringLiteral("shopping/components")), "VTODO\n");
    auto store = openStore();
    ReminderItem milk = *store->calendarItemWithIdentifier(QStringLiteral("milk-overdue@example.com"));
    // Changing the list's identifier on the item is all it takes to ask for a move; the save does
    // the rest.
    milk.calendarIdentifier = QStringLiteral("shopping");
    QString error;
    ASSERT_TRUE(store->saveReminder(milk, true, &error)) << error.toStdString();
    EXPECT_EQ(milk.calendarIdentifier, QStringLiteral("shopping"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("todo/milk.ics"))));
    // The file does not keep its old name: milk.ics becomes a file named after the uid. The line
    // the app does not model shows that the content was carried over, not built anew from the
    // fields.
    const QByteArray moved = readAll(path(QStringLiteral("shopping/milk-overdue@example.com.ics")));
    EXPECT_TRUE(moved.contains("X-FIXTURE-NOTE:kept as written"));
    EXPECT_TRUE(moved.contains("SUMMARY:우유 사기"));
    EXPECT_EQ(store->calendarItemWithIdentifier(milk.calendarItemIdentifier)->calendarIdentifier,
              QStringLiteral("shopping"));
}

TEST_F(StoreTest, ARefreshPicksUpAFileRewrittenInPlace)
{
    auto store = openStore();
    QByteArray text = readAll(path(QStringLiteral("work/seollal.ics")));
    // Edits the text behind the open store's back. If the summary were not found, replace() would
    // change nothing and the title check at the end would fail.
    text.replace("SUMMARY:설날 연휴", "SUMMARY:설 연휴 (대체공휴일 포함)");
    writeFile(path(QStringLiteral("work/seollal.ics")), text);
    // Asks for the reread explicitly, so the test does not depend on folder watching or on waiting
    // for a notice.
    store->refreshSourcesIfNecessary();
    EXPECT_EQ(store->eventWithIdentifier(QStringLiteral("seollal-2027@example.com"))->title,
              QStringLiteral("설 연휴 (대체공휴일 포함)"));
}
