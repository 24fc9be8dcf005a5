// One occurrence of a repeating device event in the running app: dragged
// from the list onto a day of the month calendar, that occurrence moves
// there, keeping its time of day and length, and no other; the calendar file
// gains an exception for it, or the exception it had moves. Opened and closed,
// it enters the recent list, whose entry opens that occurrence again.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"
#include "ZoneGuard.h"

#include "calendar/eventedit/EventEditor.h"
#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "shell/recent/RecentView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

namespace {

// Wednesday; the series begin on Tuesday the 8th.
const QDate kToday(2026, 12, 16);
const QDate kDropDay(2026, 12, 24);
// A folder's kinds of items: the device's events.
constexpr int kShowsEvents = 0x10000;

QDate december(int day) { return QDate(2026, 12, day); }

struct Series {
    QString uid;
    QString title;
    bool allDay = false;
    std::optional<int> movedFrom, movedTo;   // an occurrence moved before (days of December)
};

// The file as another program writes it: times in UTC, all-day dates as dates.
// The timed series runs 14:00 to 15:30 in Berlin.
QByteArray icsOf(const Series& s)
{
    const auto stamp = [&s](const QDate& day, bool end) {
        if (s.allDay)
            return QStringLiteral(";VALUE=DATE:") + day.addDays(end ? 1 : 0).toString(QStringLiteral("yyyyMMdd"));
        const QDateTime local(day, end ? QTime(15, 30) : QTime(14, 0));
        return QStringLiteral(":") + local.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    const auto ridOf = [&s](const QDate& day) {
        return s.allDay ? QStringLiteral(";VALUE=DATE:") + day.toString(QStringLiteral("yyyyMMdd"))
                        : QStringLiteral(":") + QDateTime(day, QTime(14, 0)).toUTC().toString(
                                                    QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"), QStringLiteral("PRODID:-//Test//Series//EN"),
        QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + s.uid, QStringLiteral("DTSTAMP:20261201T090000Z"),
        QStringLiteral("DTSTART") + stamp(december(8), false), QStringLiteral("DTEND") + stamp(december(8), true),
        QStringLiteral("RRULE:FREQ=WEEKLY"), QStringLiteral("SUMMARY:") + s.title, QStringLiteral("END:VEVENT"),
    };
    if (s.movedFrom)
        lines << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:") + s.uid
              << QStringLiteral("DTSTAMP:20261201T090000Z")
              << QStringLiteral("RECURRENCE-ID") + ridOf(december(*s.movedFrom))
              << QStringLiteral("DTSTART") + stamp(december(*s.movedTo), false)
              << QStringLiteral("DTEND") + stamp(december(*s.movedTo), true) << QStringLiteral("SUMMARY:") + s.title
              << QStringLiteral("END:VEVENT");
    lines << QStringLiteral("END:VCALENDAR");
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// A property's value as a local day or wall time, whatever form it was written in.
QString localTime(const QString& property)
{
    const QString value = property.section(QLatin1Char(':'), -1);
    if (value.size() == 8)
        return QDate::fromString(value, QStringLiteral("yyyyMMdd")).toString(Qt::ISODate);
    QDateTime t = QDateTime::fromString(value.left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
    if (value.endsWith(QLatin1Char('Z'))) {
        t.setTimeZone(QTimeZone::utc());
        t = t.toLocalTime();
    }
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The file's events, one line each: the series and its changed occurrences.
QString fileEvents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no file");
    // Unfolded: a line that begins with a space continues the one before.
    const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n "), QString());
    QStringList events;
    QHash<QString, QString> props;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const QString name = line.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0);
        if (line == QLatin1String("BEGIN:VEVENT")) {
            props.clear();
        } else if (line == QLatin1String("END:VEVENT")) {
            const QString span = localTime(props.value(QStringLiteral("DTSTART"))) + QStringLiteral("..") +
                                 localTime(props.value(QStringLiteral("DTEND")));
            const QString rid = props.value(QStringLiteral("RECURRENCE-ID"));
            events << (rid.isEmpty() ? QStringLiteral("series %1%2").arg(
                                           span, props.contains(QStringLiteral("RRULE")) ? QString() : QStringLiteral(" no rule"))
                                     : QStringLiteral("%1 moved to %2").arg(localTime(rid), span));
        } else if (!name.isEmpty()) {
            props.insert(name, line);
        }
    }
    events.sort();
    return events.join(QStringLiteral("; "));
}

class EventOccurrenceDrop : public AppFixture {
protected:
    ZoneGuard zone{"Europe/Berlin"};
    PinnedClock pinned{kToday};

    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        store = gDBAccess->getEventStore();
        ASSERT_TRUE(store);
        for (const CalendarStore::CalendarInfo& c : store->calendarsForEntityType(CalendarStore::EntityType::Event))
            if (c.allowsContentModifications) {
                calendarDir = QDir(store->rootFolder()).filePath(c.calendarIdentifier);
                break;
            }
        ASSERT_FALSE(calendarDir.isEmpty()) << "no writable calendar";
        // All notes lists the device's events once its options show them,
        // as a user turns them on there.
        const DBAccess::FolderRef all = gDBAccess->getFolderWithIdx(0);
        ASSERT_TRUE(all);
        all->setFilter(all->filter() | kShowsEvents);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(*all));
    }

    // Writes the series' file into the calendar folder and has the store read it.
    QString write(const Series& s)
    {
        const QString path = QDir(calendarDir).filePath(s.uid + QStringLiteral(".ics"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(icsOf(s));
        file.close();
        store->reset();
        return path;
    }

    // The list of All notes with the month calendar open, as a user opens it.
    void showAllWithCalendar()
    {
        main()->showFolder(-1);
        main()->showFolder(0);
        ASSERT_EVENTUALLY(list()->folderIdx() == 0 && !list()->isLoading());
        if (!page())
            tap(list()->calendarButton());
        ASSERT_EVENTUALLY(page() != nullptr);
    }
    MonthCalendarSubView* page() const
    {
        auto* calendar = list()->findChild<CalendarView*>();
        return calendar ? calendar->monthView()->currentPageView() : nullptr;
    }
    QPoint cellCentre(const QDate& day) const
    {
        const int cell = page()->grid().cellOfDate(day);
        return page()->metrics().cellRect(cell).center().toPoint();
    }
    // Picks the day on the calendar, so that the list shows its items, and
    // answers where the item of that title lies in the window.
    std::optional<QPoint> pickAndFind(const QDate& day, const QString& title)
    {
        if (page()->selectedDay() != day)
            clickAt(page(), cellCentre(day));
        std::optional<QPoint> place;
        (void)QTest::qWaitFor([&] {
            place = !list()->isLoading() && page()->selectedDay() == day && listsOn(title, day) ? listItemPlace(title)
                                                                                                : std::nullopt;
            return place.has_value();
        }, 5000);
        return place;
    }
    // The list shows the day's own occurrence of title: the one listed for
    // the day picked before goes when the new day's load has come in.
    bool listsOn(const QString& title, const QDate& day)
    {
        NoteTable* table = list()->table();
        for (int s = 0; s < table->sectionCount(); ++s)
            for (int r = 0; r < table->rowCount(s); ++r)
                for (const Data_Note* item : table->rowItems({s, r}))
                    if (item->title() == title && item->duedate() &&
                        QDateTime::fromSecsSinceEpoch(qint64(*item->duedate())).date() == day)
                        return true;
        return false;
    }
    EventEdit::EventEditor* shownEventEditor() const
    {
        Popover* pop = shownPopover();
        auto* nav = pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
        return nav ? qobject_cast<EventEdit::EventEditor*>(nav->root()) : nullptr;
    }

    std::shared_ptr<CalendarStore::EventStore> store;
    QString calendarDir;
};

} // namespace

TEST_F(EventOccurrenceDrop, OnlyTheOccurrenceDraggedMovesToTheDay)
{
    struct Case {
        const char* name;
        bool allDay;
        int occurrence;   // by the rule, a day of December
        std::optional<int> movedTo;   // where it was moved before
    };
    const Case cases[] = {
        {"the first, timed", false, 8, {}},
        {"a later one, timed", false, 22, {}},
        {"one moved before, timed", false, 15, 17},
        {"the first, all day", true, 8, {}},
        {"a later one, all day", true, 22, {}},
        {"one moved before, all day", true, 15, 17},
    };
    ASSERT_NO_FATAL_FAILURE(showAllWithCalendar());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(&c - cases);
        Series s;
        s.uid = QStringLiteral("series-%1").arg(n);
        s.title = QStringLiteral("Rehearsal %1").arg(n);
        s.allDay = c.allDay;
        if (c.movedTo) {
            s.movedFrom = c.occurrence;
            s.movedTo = c.movedTo;
        }
        const QString path = write(s);
        const QString series = c.allDay ? QStringLiteral("series 2026-12-08..2026-12-09")
                                        : QStringLiteral("series 2026-12-08 14:00..2026-12-08 15:30");
        const QString shownDay = QString::number(c.movedTo.value_or(c.occurrence));

        const std::optional<QPoint> from = pickAndFind(december(c.movedTo.value_or(c.occurrence)), s.title);
        ASSERT_TRUE(from) << "the occurrence on the " << shownDay.toStdString() << " is not listed; store has it: "
                          << store->eventWithIdentifier(s.uid).has_value() << " in " << calendarDir.toStdString()
                          << " listed " << list()->noteArray().size();
        ASSERT_NO_FATAL_FAILURE(dragRowTo(*from, page(), cellCentre(kDropDay)));

        const QString rid = c.allDay ? december(c.occurrence).toString(Qt::ISODate)
                                     : december(c.occurrence).toString(Qt::ISODate) + QStringLiteral(" 14:00");
        const QString moved = c.allDay ? QStringLiteral("2026-12-24..2026-12-25")
                                       : QStringLiteral("2026-12-24 14:00..2026-12-24 15:30");
        const QString expected = QStringLiteral("%1 moved to %2; %3").arg(rid, moved, series);
        ASSERT_EVENTUALLY_EQ(fileEvents(path).toStdString(), expected.toStdString());
        EXPECT_EQ(alerts.count(), 0);
        shot(QStringLiteral("event-occurrence-drop-%1").arg(n));
    }
}

// Opened from the list and closed, an occurrence enters the recent list; its
// entry opens that occurrence, not the series' first.
TEST_F(EventOccurrenceDrop, TheRecentEntryOpensTheOccurrenceItWasMadeFor)
{
    ASSERT_TRUE(turnTo(InterfaceOrientation::LandscapeRight));
    Series s;
    s.uid = QStringLiteral("series-recent");
    s.title = QStringLiteral("Choir");
    write(s);
    ASSERT_NO_FATAL_FAILURE(showAllWithCalendar());
    auto* recent = top()->findChild<RecentView*>();
    ASSERT_NE(recent, nullptr);

    struct Case {
        const char* name;
        int day;
    };
    const Case cases[] = {{"a later occurrence", 22}, {"the first", 8}, {"one after today", 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list, so that the entry looked at is the one this case makes.
        if (!recent->recentNoteList().isEmpty())
            tap(recent->clearButton());
        ASSERT_EVENTUALLY(recent->recentNoteList().isEmpty());
        const std::optional<QPoint> row = pickAndFind(december(c.day), s.title);
        ASSERT_TRUE(row);
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, *row);
        ASSERT_EVENTUALLY(shownEventEditor() != nullptr);
        const double start = double(QDateTime(december(c.day), QTime(14, 0)).toSecsSinceEpoch());
        ASSERT_EQ(shownEventEditor()->state().event().startDate, start);
        auto* nav = qobject_cast<NavController*>(shownPopover()->content());
        tap(nav->leftButton());   // Cancel: only viewed
        ASSERT_EVENTUALLY(shownEventEditor() == nullptr);

        ASSERT_EVENTUALLY(!recent->recentNoteList().isEmpty() &&
                          recent->recentNoteList().first().extratext3() == s.uid);
        auto* table = qobject_cast<QScrollArea*>(recent->table());
        ASSERT_NE(table, nullptr);
        clickAt(table->widget(), QPoint(table->widget()->width() / 2, recent->rowHeights().value(0) / 2));
        ASSERT_EVENTUALLY(shownEventEditor() != nullptr);
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(shownEventEditor()->state().event().startDate)),
                  QDateTime(december(c.day), QTime(14, 0)));
        shot(QStringLiteral("event-occurrence-recent-%1").arg(&c - cases));
        nav = qobject_cast<NavController*>(shownPopover()->content());
        tap(nav->leftButton());
        ASSERT_EVENTUALLY(shownEventEditor() == nullptr);
    }
}
