// The event editor as a user works it while the zone changes, on days whose
// midnight never comes, and when an all-day event's start moves across a
// daylight-saving change: the calendar file afterwards.

#include "calendar/eventedit/EventEditor.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "DaysWithoutMidnight.h"
#include "TempHome.h"
#include "ZoneGuard.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using namespace CalendarStore;
using EventEdit::Action;
using EventEdit::EventEditState;

// The date form of iCalendar: 5 January 2026 gives 20260105.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Sets up a store with one known writable folder and gives the tests raw access to the .ics files
// in it. A row writes a file, finds the shown occurrence, edits it and then compares the file. The
// members are public because expectFile, a free function, reads the files through the fixture.
class EventEditZoneTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Given in UTC, so the fixed instant is the same whatever zone the machine or a test uses.
        Clock::setFixed(double(QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC).toSecsSinceEpoch()));
        UserDefaults::standard().open();
        EventStore::resetAuthorization();
        root = home.file(QStringLiteral("Calendars"));
        EventStore::Options o;
        o.rootFolder = root;
        o.watchFolders = false;
        store = std::make_shared<EventStore>(o);
        QSemaphore done;
        store->requestAccessToEntityType(EntityType::Event, [&](bool, const QString&) { done.release(); });
        ASSERT_TRUE(done.tryAcquire(1, 10000));
        // The last writable calendar listed wins; its folder is where the tests put their files.
        for (const CalendarInfo& c : store->calendarsForEntityType(EntityType::Event))
            if (c.allowsContentModifications)
                calendarDir = QDir(root).filePath(c.calendarIdentifier);
        ASSERT_FALSE(calendarDir.isEmpty());
    }
    void TearDown() override
    {
        store.reset();
        EventStore::resetAuthorization();
        Clock::reset();
    }

    // Writes one event as another program would; returns its bytes.
    QByteArray writeEvent(const QString& uid, const QByteArray& lines)
    {
        // lines is followed directly by SUMMARY, so it must end in \r\n.
        const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Zones//EN\r\nBEGIN:VEVENT\r\nUID:" +
                                uid.toUtf8() + "\r\nDTSTAMP:20261101T000000Z\r\n" + lines +
                                "SUMMARY:Zones\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        QFile f(pathOf(uid));
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // The store does not watch its folders, so it has to be told to load the new file.
        store->reset();
        return text;
    }
    QString pathOf(const QString& uid) const { return QDir(calendarDir).filePath(uid + QStringLiteral(".ics")); }
    QByteArray fileOf(const QString& uid) const
    {
        QFile f(pathOf(uid));
        // The placeholder makes a missing file show up as such in a failed comparison, rather than
        // as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }
    // The file's date and place lines, sorted: what a row expects.
    QStringList datesOf(const QString& uid) const
    {
        QStringList out;
        // iCalendar folds long lines with a line break and a space; removing that pair restores
        // whole lines before they are matched.
        const QString text = QString::fromUtf8(fileOf(uid)).remove(QStringLiteral("\r\n "));
        // No key is the beginning of another, so a line is taken at most once. Lines of a series
        // and of its exceptions land in the same list.
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            for (const char* key : {"DTSTART", "DTEND", "RECURRENCE-ID", "EXDATE", "LOCATION"})
                if (line.startsWith(QLatin1String(key)))
                    out << line;
        // The order in the file does not matter to the rows. Sorting puts DTEND before DTSTART,
        // which the expected texts rely on.
        out.sort();
        return out;
    }
    // The occurrence of uid the calendar shows starting at `start` (timed) or on `day` (all-day).
    std::optional<EventItem> occurrence(const QString& uid, std::optional<double> start, const QDate& day) const
    {
        // A timed event is searched a day either side and then matched by its exact start; an
        // all-day one is matched by its local date. startOfDay gives the first moment that exists,
        // so days without midnight work too. Both use the zone set at the time of the call, so the
        // zone must be set first.
        const double from = start ? *start - 86400 : double(day.startOfDay().toSecsSinceEpoch());
        const double to = start ? *start + 86400 : double(day.addDays(1).startOfDay().toSecsSinceEpoch());
        for (const EventItem& e : store->eventsMatchingPredicate(EventStore::predicateForEvents(from, to, {})))
            if (e.eventIdentifier == uid
                && (start ? e.startDate == *start
                          : QDateTime::fromSecsSinceEpoch(qint64(e.startDate), Qt::LocalTime).date() == day))
                return e;
        return std::nullopt;
    }

    TempHome home;
    QString root;
    QString calendarDir;
    std::shared_ptr<EventStore> store;
};

// The editor in its popover, pressed as a user presses.
struct Screen {
    explicit Screen(std::shared_ptr<EventStore> store)
        : editor(new EventEdit::EventEditor(std::move(store)))
        , nav(editor)
    {
        // The callbacks hold this object's address, so a Screen has to stay where it was built.
        editor->finished = [this](Action a, const EventItem&) { ended = a; };
        editor->failed = [this](const QString& e) { error = e; };
    }
    void show(const EventItem& e)
    {
        editor->open(e);
        nav.resize(EventEdit::EventEditor::kWidth, EventEdit::EventEditor::kHeight + NavController::kBarHeight);
        nav.show();
        nav.activateWindow();
        // The clicks and keys below go to the native window, which must be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    }
    // Null until the widget has a native window, so show() comes before any press, type or step.
    QWindow* window() { return nav.windowHandle(); }
    // Clicks the window at the widget's centre and lets Qt find the receiver, as with a real
    // mouse; a widget that is hidden there does not get the click.
    void press(QWidget* w) { QTest::mouseClick(window(), Qt::LeftButton, {}, w->mapTo(&nav, w->rect().center())); }
    // Keys go to whichever widget has the focus, so the field has to be pressed first.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }
    // Steps the day of a date field: into the field, to its day section, up or down.
    void stepDay(QDateTimeEdit* field, int days) { step(field, 2, days); }
    // The same on its month section: one change across many days.
    void stepMonth(QDateTimeEdit* field, int months) { step(field, 1, months); }
    // section counts from 0 at the left, so the callers' 1 for month and 2 for day depend on the
    // field showing the year first. The sign of by chooses the key: -5 presses Down five times, 0
    // presses nothing.
    void step(QDateTimeEdit* field, int section, int by)
    {
        // A click near the left edge gives the field the focus; where it puts the cursor is
        // unimportant, as Home follows.
        QTest::mouseClick(window(), Qt::LeftButton, {}, field->mapTo(&nav, QPoint(8, field->height() / 2)));
        // Goes to the first section, so that the Tabs below count from a known place.
        QTest::keyClick(window(), Qt::Key_Home);
        for (int i = 0; i < section; ++i)
            QTest::keyClick(window(), Qt::Key_Tab);
        for (int i = 0; i < std::abs(by); ++i)
            QTest::keyClick(window(), by > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    // Goes through the bar's button rather than calling onDone(), so the button's connection is
    // tested as well.
    void done() { press(nav.rightButton()); }

    // Must stay declared before nav: members are initialised in this order, and nav is built from
    // this pointer.
    EventEdit::EventEditor* editor;
    NavController nav;
    // Stays empty until the editor finishes, so a press that did nothing is told from any action.
    std::optional<Action> ended;
    QString error;
};

void changeZone(const char* zone)
{
    ZoneGuard::set(zone);
    // What the day watcher posts when it sees a new zone.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_CHANGEDATE"));
    // Lets anything the notification queued run before the test goes on.
    QCoreApplication::processEvents();
}

// A switch from one zone to another; the name goes into the failure trace.
struct Change {
    const char* name;
    const char* from;
    const char* to;
};
// 21:00 UTC on 29 December is the 29th in London but 06:00 on the 30th in Seoul. Kiritimati and
// Pago Pago are 25 hours apart, so an instant never has the same local date in both.
const Change kChanges[] = {
    {"east", "Europe/London", "Asia/Seoul"},
    {"west", "Asia/Seoul", "Europe/London"},
    {"across the date line", "Pacific/Kiritimati", "Pacific/Pago_Pago"},
};

// What the user does with the opened event; kActions pairs each with the text for the trace.
enum class Do { Untouched, Word, NextDay, Delete };
// One sort of event with the file lines expected after each action. A timed kind sets start and
// leaves day null; an all-day kind does the reverse. Untouched needs no list, since it is compared
// with the original bytes.
struct Kind {
    const char* name;
    QByteArray lines;
    std::optional<QDateTime> start;   // the occurrence opened: timed
    QDate day;                        // all-day
    QStringList word, nextDay, deleted;   // the file's date lines after each ({} : no file)
};

QList<Kind> kinds()
{
    // The lines of the series itself, which must survive a change to one occurrence.
    const QStringList weeklyTimed = {"DTSTART:20261208T210000Z", "DTEND:20261208T223000Z"};
    const QStringList dailyAllDay = {"DTSTART;VALUE=DATE:20261225", "DTEND;VALUE=DATE:20261226"};
    // Sorts even when there is nothing to add, because the result is compared with the sorted list
    // from datesOf.
    const auto plus = [](QStringList a, const QStringList& b) {
        a += b;
        a.sort();
        return a;
    };
    const QStringList word = {"LOCATION:Word"};
    // One-off events are changed in place, and deleting one removes its file. In a series the
    // occurrence gets an exception, whose RECURRENCE-ID keeps the original date while DTSTART
    // carries the new one: the 22nd moved to the 23rd still names the 22nd. Deleting it adds only
    // an EXDATE. All-day ends are exclusive, so 30 to 31 December is one day, and moving it on
    // gives 31 December to 1 January.
    return {
        {"one-off timed", "DTSTART:20261229T210000Z\r\nDTEND:20261229T223000Z\r\n",
         QDateTime(QDate(2026, 12, 29), QTime(21, 0), Qt::UTC), {},
         plus({"DTSTART:20261229T210000Z", "DTEND:20261229T223000Z"}, word),
         plus({"DTSTART:20261230T210000Z", "DTEND:20261230T223000Z"}, {}), {}},
        {"weekly timed", "DTSTART:20261208T210000Z\r\nDTEND:20261208T223000Z\r\nRRULE:FREQ=WEEKLY\r\n",
         QDateTime(QDate(2026, 12, 22), QTime(21, 0), Qt::UTC), {},
         plus(weeklyTimed, {"RECURRENCE-ID:20261222T210000Z", "DTSTART:20261222T210000Z", "DTEND:20261222T223000Z",
                            "LOCATION:Word"}),
         plus(weeklyTimed, {"RECURRENCE-ID:20261222T210000Z", "DTSTART:20261223T210000Z", "DTEND:20261223T223000Z"}),
         plus(weeklyTimed, {"EXDATE:20261222T210000Z"})},
        {"one day, all day", "DTSTART;VALUE=DATE:20261230\r\nDTEND;VALUE=DATE:20261231\r\n", {}, QDate(2026, 12, 30),
         plus({"DTSTART;VALUE=DATE:20261230", "DTEND;VALUE=DATE:20261231"}, word),
         plus({"DTSTART;VALUE=DATE:20261231", "DTEND;VALUE=DATE:20270101"}, {}), {}},
        {"three days, all day", "DTSTART;VALUE=DATE:20261228\r\nDTEND;VALUE=DATE:20261231\r\n", {},
         QDate(2026, 12, 28), plus({"DTSTART;VALUE=DATE:20261228", "DTEND;VALUE=DATE:20261231"}, word),
         plus({"DTSTART;VALUE=DATE:20261229", "DTEND;VALUE=DATE:20270101"}, {}), {}},
        {"daily all day", "DTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20261226\r\nRRULE:FREQ=DAILY\r\n", {},
         QDate(2027, 1, 1),
         plus(dailyAllDay, {"RECURRENCE-ID;VALUE=DATE:20270101", "DTSTART;VALUE=DATE:20270101",
                            "DTEND;VALUE=DATE:20270102", "LOCATION:Word"}),
         plus(dailyAllDay, {"RECURRENCE-ID;VALUE=DATE:20270101", "DTSTART;VALUE=DATE:20270102",
                            "DTEND;VALUE=DATE:20270103"}),
         plus(dailyAllDay, {"EXDATE;VALUE=DATE:20270101"})},
    };
}

// Each entry is run against every zone change and kind, opened both before and after the change.
const std::pair<Do, const char*> kActions[] = {
    {Do::Untouched, "Done untouched"}, {Do::Word, "a word typed"}, {Do::NextDay, "the date changed"},
    {Do::Delete, "Delete"}};

// The file after `action` on `kind`: as it was, or with only the change made.
void expectFile(const EventEditZoneTest& t, const Kind& kind, Do action, const QString& uid, const QByteArray& before)
{
    // Evaluated only in the cases that call it, as the file may rightly be gone after a Delete.
    // Joined into one string so that a failure shows the whole list.
    const auto lines = [&] { return t.datesOf(uid).join(QLatin1Char(' ')).toStdString(); };
    switch (action) {
    case Do::Untouched:
        EXPECT_EQ(t.fileOf(uid).toStdString(), before.toStdString());
        break;
    case Do::Word:
        EXPECT_EQ(lines(), kind.word.join(QLatin1Char(' ')).toStdString());
        break;
    case Do::NextDay:
        EXPECT_EQ(lines(), kind.nextDay.join(QLatin1Char(' ')).toStdString());
        break;
    case Do::Delete:
        // An empty list means that nothing is left of the event, so the file itself must be gone.
        if (kind.deleted.isEmpty())
            EXPECT_FALSE(QFile::exists(t.pathOf(uid)));
        else
            EXPECT_EQ(lines(), kind.deleted.join(QLatin1Char(' ')).toStdString());
        break;
    }
}

// The editor's state (no screen) across a zone change: it holds the instants,
// the dates and the occurrence it opened.
TEST_F(EventEditZoneTest, TheStateKeepsInstantsDatesAndTheOccurrence)
{
    // 3 zone changes * 2 opening orders * 4 actions * 5 kinds make 120 rows; the counter gives
    // each its own UID and file.
    int row = 0;
    for (const Change& change : kChanges)
        for (const bool openedBefore : {true, false})
            for (const auto& [action, actionName] : kActions)
                for (const Kind& kind : kinds()) {
                    SCOPED_TRACE(std::string(change.name) + (openedBefore ? ", opened before" : ", opened after") + ", "
                                 + actionName + ", " + kind.name);
                    // Each row starts in its first zone again, whatever zone the row before ended
                    // in.
                    ZoneGuard zone(change.from);
                    const QString uid = QStringLiteral("state-%1").arg(++row);
                    const QByteArray before = writeEvent(uid, kind.lines);
                    const std::optional<double> start =
                        kind.start ? std::optional<double>(double(kind.start->toSecsSinceEpoch())) : std::nullopt;
                    // For "opened after", the switch comes before the lookup, so the item is
                    // already worked out in the new zone.
                    if (!openedBefore)
                        ZoneGuard::set(change.to);
                    const std::optional<EventItem> shown = occurrence(uid, start, kind.day);
                    ASSERT_TRUE(shown);
                    // The days the calendar shows it on.
                    const QDate first = QDateTime::fromSecsSinceEpoch(qint64(shown->startDate)).date();
                    const QDate last = QDateTime::fromSecsSinceEpoch(qint64(shown->endDate)).date();
                    EventEditState s(store);
                    s.open(*shown);
                    if (openedBefore)
                        ZoneGuard::set(change.to);
                    QString error;
                    switch (action) {
                    case Do::Untouched:
                        break;
                    case Do::Word:
                        s.setLocation(QStringLiteral("Word"));
                        break;
                    case Do::NextDay:
                        // All-day events move by dates, which no zone change can shift. Timed ones
                        // move by 86400 seconds, which is exactly a day in the UTC times of the
                        // file: 29 December 21:00Z becomes 30 December 21:00Z.
                        if (shown->isAllDay)
                            EXPECT_TRUE(s.setDays(first.addDays(1), last.addDays(1)));
                        else
                            s.setStart(s.event().startDate + 86400);
                        break;
                    case Do::Delete:
                        EXPECT_TRUE(s.remove(&error)) << error.toStdString();
                        break;
                    }
                    // remove() has already changed the file; the other actions write nothing until
                    // save().
                    if (action != Do::Delete) {
                        const EventEdit::SaveResult saved = s.save();
                        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
                    }
                    expectFile(*this, kind, action, uid, before);
                    QFile::remove(pathOf(uid));
                }
}

// An editor open across a zone change, or opened after it: Done writes only
// what the user changed, Delete deletes the occurrence shown.
TEST_F(EventEditZoneTest, AZoneChangeMovesNothingTheUserDidNotMove)
{
    int row = 0;
    for (const Change& change : kChanges)
        for (const bool openedBefore : {true, false})
            for (const auto& [action, actionName] : kActions)
                for (const Kind& kind : kinds()) {
                    const std::string name = std::string(change.name) + (openedBefore ? ", opened before" : ", opened after")
                                             + ", " + actionName + ", " + kind.name;
                    SCOPED_TRACE(name);
                    ZoneGuard zone(change.from);
                    const QString uid = QStringLiteral("zone-%1").arg(++row);
                    const QByteArray before = writeEvent(uid, kind.lines);
                    const std::optional<double> start =
                        kind.start ? std::optional<double>(double(kind.start->toSecsSinceEpoch())) : std::nullopt;
                    // The editor exists before either switch. In the "opened after" rows it lives
                    // through the change without an event; in the others the notification reaches
                    // it with the event open.
                    Screen screen(store);
                    if (!openedBefore)
                        changeZone(change.to);
                    const std::optional<EventItem> shown = occurrence(uid, start, kind.day);
                    ASSERT_TRUE(shown);
                    screen.show(*shown);
                    if (openedBefore)
                        changeZone(change.to);
                    switch (action) {
                    case Do::Untouched:
                        screen.done();
                        break;
                    case Do::Word:
                        // The click gives the field the focus, without which the typed word would
                        // go elsewhere.
                        screen.press(screen.editor->locationEdit());
                        screen.type("Word");
                        screen.done();
                        break;
                    case Do::NextDay:
                        // Only the start is stepped; the expected DTEND shows that the end has to
                        // follow it.
                        screen.stepDay(screen.editor->startEdit(), 1);
                        screen.done();
                        break;
                    case Do::Delete:
                        // Delete finishes the editor by itself, so no Done follows.
                        screen.press(screen.editor->deleteButton());
                        break;
                    }
                    // The failed callback must not have been called, or at least not with a text.
                    EXPECT_EQ(screen.error.toStdString(), "");
                    EXPECT_EQ(screen.ended, action == Do::Delete ? Action::Deleted : Action::Saved);
                    expectFile(*this, kind, action, uid, before);
                    QFile::remove(pathOf(uid));
                }
}

// A day field holds a date: an all-day event on, before or after a day whose
// midnight never comes opens on its days and is saved on them (a drop:
// EventDatesTest).
TEST_F(EventEditZoneTest, ADayWithoutMidnightStaysADate)
{
    // Pairs of a zone and a day in 2026 on which that zone skips midnight.
    const auto days = daysWithoutMidnight(2026);
    // The ones seen in the app must be among them.
    QStringList names;
    for (const auto& [id, day] : days)
        names << QString::fromLatin1(id) + QLatin1Char(' ') + day.toString(Qt::ISODate);
    // Also guards the loops below: with an empty list they would run no row and the test would
    // pass.
    for (const char* seen : {"America/Santiago 2026-09-06", "Africa/Cairo 2026-04-24", "America/Havana 2026-03-08",
                             "Asia/Beirut 2026-03-29"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(seen))) << seen;
    int row = 0;
    // Twelve rows for each zone and day: starting the day before, on it or after it, one or two
    // days long, untouched or moved.
    for (const auto& [id, gap] : days)
        for (const int offset : {-1, 0, 1})
            for (const int length : {1, 2})
                for (const char* how : {"Done untouched", "the date changed"}) {
                    // With the gap on 6 September, the starts are the 5th, 6th and 7th. They are
                    // stepped to the 6th, 7th and 6th, so two of the three land on the gap.
                    const QDate first = gap.addDays(offset);
                    // Onto the day without midnight, or off it.
                    const int by = offset == 1 ? -1 : 1;
                    // Compared as std::string because == on two char pointers would compare
                    // addresses, not text.
                    const bool untouched = how == std::string("Done untouched");
                    const std::string name = id.toStdString() + " " + first.toString(Qt::ISODate).toStdString() + ", "
                                             + std::to_string(length) + " day(s), " + how;
                    SCOPED_TRACE(name);
                    ZoneGuard zone(id.constData());
                    const QString uid = QStringLiteral("gap-%1").arg(++row);
                    // DTEND is the day after the last: two days from 5 September end with DTEND
                    // 20260907.
                    const QByteArray before = writeEvent(uid, "DTSTART;VALUE=DATE:" + dayText(first).toLatin1() +
                                                                  "\r\nDTEND;VALUE=DATE:" +
                                                                  dayText(first.addDays(length)).toLatin1() + "\r\n");
                    const std::optional<EventItem> shown = occurrence(uid, std::nullopt, first);
                    ASSERT_TRUE(shown);
                    {
                        // The scope ends the editor and its window before the file is looked at.
                        Screen screen(store);
                        screen.show(*shown);
                        EXPECT_EQ(screen.editor->startEdit()->date(), first);
                        // The field shows the last day itself, one before the file's exclusive
                        // DTEND: 6 September for two days from the 5th.
                        EXPECT_EQ(screen.editor->endEdit()->date(), first.addDays(length - 1));
                        if (!untouched)
                            screen.stepDay(screen.editor->startEdit(), by);
                        screen.done();
                        EXPECT_EQ(screen.error.toStdString(), "");
                        EXPECT_EQ(screen.ended, Action::Saved);
                    }
                    if (untouched) {
                        EXPECT_EQ(fileOf(uid).toStdString(), before.toStdString());
                    } else {
                        const QDate want = first.addDays(by);
                        // The whole list is compared, so an added LOCATION, EXDATE or
                        // RECURRENCE-ID line would fail as well.
                        EXPECT_EQ(datesOf(uid).join(QLatin1Char(' ')).toStdString(),
                                  ("DTEND;VALUE=DATE:" + dayText(want.addDays(length)) + " DTSTART;VALUE=DATE:"
                                   + dayText(want)).toStdString());
                    }
                    QFile::remove(pathOf(uid));
                }
}

// Moving an all-day event's start in the editor keeps its number of days,
// across either daylight-saving change (Berlin) and where there is none.
TEST_F(EventEditZoneTest, AnAllDayEventKeepsItsDaysWhereverItsStartGoes)
{
    // In 2026 Berlin changes its clocks on 29 March and 25 October, and the dates below lie around
    // those days.
    ZoneGuard zone("Europe/Berlin");
    struct Move {
        const char* name;
        QDate from, to;
        bool byMonth;   // one step of the month, or day by day
    };
    // Around a change, equal numbers of days differ in seconds: two days from 28 March last 47
    // hours, two from 24 October last 49. The day-by-day rows pass through such starts one step at
    // a time, so an error in any step would carry on to the end. The June and July rows have no
    // change and serve as the comparison.
    const Move moves[] = {
        {"across the spring change, forward", QDate(2026, 3, 20), QDate(2026, 4, 20), true},
        {"across the spring change, back", QDate(2026, 4, 20), QDate(2026, 3, 20), true},
        {"across the autumn change, forward", QDate(2026, 10, 20), QDate(2026, 11, 20), true},
        {"across the autumn change, back", QDate(2026, 11, 20), QDate(2026, 10, 20), true},
        {"no change, forward", QDate(2026, 6, 10), QDate(2026, 7, 10), true},
        {"no change, back", QDate(2026, 7, 10), QDate(2026, 6, 10), true},
        {"day by day across the spring change, forward", QDate(2026, 3, 26), QDate(2026, 3, 31), false},
        {"day by day across the spring change, back", QDate(2026, 3, 31), QDate(2026, 3, 26), false},
        {"day by day across the autumn change, forward", QDate(2026, 10, 22), QDate(2026, 10, 27), false},
        {"day by day across the autumn change, back", QDate(2026, 10, 27), QDate(2026, 10, 22), false},
    };
    int row = 0;
    for (const Move& m : moves)
        for (const int length : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(length) + " day(s), " + m.name);
            const QString uid = QStringLiteral("days-%1").arg(++row);
            writeEvent(uid, "DTSTART;VALUE=DATE:" + dayText(m.from).toLatin1() + "\r\nDTEND;VALUE=DATE:" +
                                dayText(m.from.addDays(length)).toLatin1() + "\r\n");
            const std::optional<EventItem> shown = occurrence(uid, std::nullopt, m.from);
            ASSERT_TRUE(shown);
            Screen screen(store);
            screen.show(*shown);
            // Month moves keep the day of the month and stay within a year, so the month
            // difference is enough: 4 - 3 = 1 step up, 10 - 11 = -1 for one down. Day moves use
            // the signed distance, such as -5 from 27 to 22 October.
            if (m.byMonth)
                screen.stepMonth(screen.editor->startEdit(), m.to.month() - m.from.month());
            else
                screen.stepDay(screen.editor->startEdit(), int(m.from.daysTo(m.to)));
            // The end field must follow before Done is pressed: three days moved to 20 April show
            // the 22nd here, and the file then has DTEND 20260423.
            EXPECT_EQ(screen.editor->endEdit()->date(), m.to.addDays(length - 1));
            screen.done();
            EXPECT_EQ(screen.error.toStdString(), "");
            EXPECT_EQ(datesOf(uid).join(QLatin1Char(' ')).toStdString(),
                      ("DTEND;VALUE=DATE:" + dayText(m.to.addDays(length)) + " DTSTART;VALUE=DATE:" + dayText(m.to))
                          .toStdString());
            QFile::remove(pathOf(uid));
        }
}

// The same rule in the editor's state: a new start for an all-day event moves
// its days, not its seconds.
TEST_F(EventEditZoneTest, TheStateMovesAnAllDayStartByDays)
{
    // The same zone as in the screen test, so each move below but the last two crosses a change of
    // the clocks.
    ZoneGuard zone("Europe/Berlin");
    const std::pair<QDate, QDate> moves[] = {
        {QDate(2026, 3, 20), QDate(2026, 4, 20)}, {QDate(2026, 4, 20), QDate(2026, 3, 20)},
        {QDate(2026, 10, 20), QDate(2026, 11, 20)}, {QDate(2026, 11, 20), QDate(2026, 10, 20)},
        {QDate(2026, 6, 10), QDate(2026, 7, 10)}, {QDate(2026, 7, 10), QDate(2026, 6, 10)},
    };
    int row = 0;
    for (const auto& [from, to] : moves)
        for (const int length : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(length) + " day(s), " + from.toString(Qt::ISODate).toStdString() + " to "
                         + to.toString(Qt::ISODate).toStdString());
            const QString uid = QStringLiteral("state-days-%1").arg(++row);
            writeEvent(uid, "DTSTART;VALUE=DATE:" + dayText(from).toLatin1() + "\r\nDTEND;VALUE=DATE:" +
                                dayText(from.addDays(length)).toLatin1() + "\r\n");
            const std::optional<EventItem> shown = occurrence(uid, std::nullopt, from);
            ASSERT_TRUE(shown);
            EventEditState s(store);
            s.open(*shown);
            // The state is given an instant, not a date. From 20 March to 20 April that instant
            // moves by 31 days less one hour, yet the saved dates must be exactly 31 days on.
            s.setStart(double(to.startOfDay().toSecsSinceEpoch()));
            const EventEdit::SaveResult saved = s.save();
            EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
            // Reads the file rather than the state, so the dates are checked as they were saved.
            EXPECT_EQ(datesOf(uid).join(QLatin1Char(' ')).toStdString(),
                      ("DTEND;VALUE=DATE:" + dayText(to.addDays(length)) + " DTSTART;VALUE=DATE:" + dayText(to))
                          .toStdString());
            QFile::remove(pathOf(uid));
        }
}

} // namespace
