/*
 * Exercises the event editor on two levels against a real EventStore in a temporary folder:
 * EventEditState, which holds the fields and saves or removes, and EventEditor, the widget built
 * on it. Data goes in through setters or widgets, is written by save, onDone or onDelete, and is
 * then read back through the store or straight from the .ics file. The editor reports its outcome
 * through the finished callback, so that must be set before onDone or onDelete is called. Files
 * written by hand reach the store through store->reset(), because folder watching is off.
 */
#include "calendar/eventedit/EventEditor.h"

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace {

using namespace CalendarStore;
using EventEdit::Action;
using EventEdit::EventEditState;
using EventEdit::Repeat;

class EventEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed at 10:00 local time on 12 December 2026, so the run date cannot affect the tests.
        Clock::setFixed(at(12, 10, 0));
        UserDefaults::standard().open();
        EventStore::resetAuthorization();
        root = home.file(QStringLiteral("Calendars"));
        EventStore::Options o;
        o.rootFolder = root;
        // The tests write calendar files themselves and reload with reset(), so no watcher may
        // reload at a moment of its own.
        o.watchFolders = false;
        store = std::make_shared<EventStore>(o);
        QSemaphore done;
        store->requestAccessToEntityType(EntityType::Event, [&](bool, const QString&) { done.release(); });
        // Blocks for up to 10 seconds until the callback has run. The callback only signals; its
        // granted flag is not looked at.
        ASSERT_TRUE(done.tryAcquire(1, 10000));
        // A second, read-only calendar.
        QDir(root).mkpath(QStringLiteral("holidays"));
        // The empty file is itself the mark: its presence makes the folder a read-only calendar,
        // and a later test removes it to write there.
        QFile ro(QDir(root).filePath(QStringLiteral("holidays/readonly")));
        ASSERT_TRUE(ro.open(QIODevice::WriteOnly));
        ro.close();
        QFile name(QDir(root).filePath(QStringLiteral("holidays/displayname")));
        ASSERT_TRUE(name.open(QIODevice::WriteOnly));
        name.write("Holidays");
        name.close();
        // Makes the store load the folder just created; its earlier view does not have this
        // calendar.
        store->reset();
    }
    void TearDown() override
    {
        store.reset();
        EventStore::resetAuthorization();
        Clock::reset();
    }
    // Seconds since the epoch for a local time in December 2026; day must be 1 to 31, as the month
    // is fixed.
    static double at(int day, int hour, int minute)
    {
        return double(QDateTime(QDate(2026, 12, day), QTime(hour, minute)).toSecsSinceEpoch());
    }

    // Declared before the store so that it is destroyed after it. It also exists before SetUp
    // runs, so it is in place when the defaults are opened.
    TempHome home;
    QString root;
    std::shared_ptr<EventStore> store;
};

TEST_F(EventEditTest, NewEventSavesEveryField)
{
    EventEditState s(store);
    s.startNew(at(14, 15, 0), at(14, 16, 0), QStringLiteral("Lunch"), QString());
    EXPECT_TRUE(s.isNew());
    EXPECT_FALSE(s.isReadOnly());
    s.setLocation(QStringLiteral("Cafe"));
    s.setNotes(QStringLiteral("table by the window"));
    s.setRepeat(Repeat::Weekly);
    s.setAlarmMinutes(15);
    // The start moves from 15:00 to 12:00, so the end has to go from 16:00 to 13:00.
    s.setStart(at(14, 12, 0));   // keeps the hour's length
    EXPECT_EQ(s.event().endDate, at(14, 13, 0));
    EXPECT_TRUE(s.isModified());
    const EventEdit::SaveResult saved = s.save();
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();

    const auto e = store->eventWithIdentifier(s.event().eventIdentifier);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title, QStringLiteral("Lunch"));
    EXPECT_EQ(e->location, QStringLiteral("Cafe"));
    EXPECT_EQ(e->notes, QStringLiteral("table by the window"));
    EXPECT_EQ(e->startDate, at(14, 12, 0));
    EXPECT_EQ(e->endDate, at(14, 13, 0));
    ASSERT_EQ(e->recurrenceRules.size(), 1);
    EXPECT_EQ(e->recurrenceRules.first().frequency, RecurrenceRule::Weekly);
    ASSERT_EQ(e->alarms.size(), 1);
    // Offsets are in seconds relative to the start, negative for before it: 15 minutes is -(15 *
    // 60) = -900.
    EXPECT_EQ(e->alarms.first().relativeOffset, -900);

    // A second state reads the stored event back: the offset becomes 15 minutes again, and loading
    // alone must not count as a modification.
    EventEditState again(store);
    again.open(*e);
    EXPECT_EQ(again.alarmMinutes(), 15);
    EXPECT_EQ(again.repeat(), Repeat::Weekly);
    EXPECT_FALSE(again.isModified());
}

TEST_F(EventEditTest, OnlyWritableCalendarsAndNoEndBeforeTheStart)
{
    EventEditState s(store);
    s.startNew(at(14, 15, 0), at(14, 16, 0), QString(), QString());
    QStringList ids;
    for (const CalendarInfo& c : s.writableCalendars())
        ids << c.calendarIdentifier;
    EXPECT_FALSE(ids.contains(QStringLiteral("holidays")));
    EXPECT_FALSE(s.setCalendar(QStringLiteral("holidays")));
    // 14:00 lies before the 15:00 start, so the call is refused and the end stays at 16:00.
    EXPECT_FALSE(s.setEnd(at(14, 14, 0)));
    EXPECT_EQ(s.event().endDate, at(14, 16, 0));
}

TEST_F(EventEditTest, AReadOnlyCalendarOpensReadOnly)
{
    // Written before the calendar became read-only.
    QFile::remove(QDir(root).filePath(QStringLiteral("holidays/readonly")));
    // Reloads without the mark, so that the save below is accepted.
    store->reset();
    EventItem e = store->newEvent();
    e.calendarIdentifier = QStringLiteral("holidays");
    e.title = QStringLiteral("New Year");
    e.startDate = at(31, 0, 0);
    e.endDate = at(31, 23, 59);
    ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent));
    QFile ro(QDir(root).filePath(QStringLiteral("holidays/readonly")));
    ASSERT_TRUE(ro.open(QIODevice::WriteOnly));
    ro.close();
    // From here the store sees the calendar as read-only again, with the event already in it.
    store->reset();

    EventEdit::EventEditor editor(store);
    editor.open(*store->eventWithIdentifier(e.eventIdentifier));
    EXPECT_TRUE(editor.state().isReadOnly());
    EXPECT_FALSE(editor.titleEdit()->isEnabled());
    EXPECT_TRUE(editor.deleteButton()->isHidden());
    EXPECT_TRUE(editor.leftItem().isNone());
    QString error;
    // Called directly on the state, past the disabled controls: the refusal must not depend on the
    // widgets.
    EXPECT_FALSE(editor.state().save().saved());
    EXPECT_FALSE(editor.state().remove(&error));
    // Starts as a value the test does not expect, so Cancelled can only have come from the
    // callback.
    Action got = Action::Saved;
    editor.finished = [&](Action a, const EventItem&) { got = a; };
    editor.onDone();
    EXPECT_EQ(got, Action::Cancelled);
}

TEST_F(EventEditTest, EditorScreenSavesAndDeletes)
{
    EventEdit::EventEditor* editor = new EventEdit::EventEditor(store);
    NavController nav(editor);
    nav.resize(EventEdit::EventEditor::kWidth, EventEdit::EventEditor::kHeight + NavController::kBarHeight);
    editor->startNew(at(14, 15, 0), at(14, 16, 0), QStringLiteral("Standup"), QString());
    editor->locationEdit()->setText(QStringLiteral("Room 4"));
    // The index is the enum's value, so the rows of this box must keep the order of Repeat. The
    // alarm box is searched by its item data, the minutes, and may be reordered.
    editor->repeatBox()->setCurrentIndex(int(Repeat::Daily));
    editor->alarmBox()->setCurrentIndex(editor->alarmBox()->findData(30));
    editor->notesEdit()->setPlainText(QStringLiteral("Bring the numbers"));
    nav.show();

    const QString out = testOutputDir(QStringLiteral("eventedit"));
    nav.grab().save(out + QStringLiteral("/event_editor_new.png"));

    // Empty until the callback runs, which tells "never finished" from any action.
    std::optional<Action> got;
    EventItem saved;
    editor->finished = [&](Action a, const EventItem& e) { got = a; saved = e; };
    editor->onDone();
    ASSERT_EQ(got, Action::Saved);
    const auto e = store->eventWithIdentifier(saved.eventIdentifier);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->location, QStringLiteral("Room 4"));
    EXPECT_EQ(e->alarms.first().relativeOffset, -1800);

    EventEdit::EventEditor* again = new EventEdit::EventEditor(store);
    NavController nav2(again);
    nav2.resize(nav.size());
    again->open(*e);
    nav2.show();
    EXPECT_FALSE(again->deleteButton()->isHidden());
    nav2.grab().save(out + QStringLiteral("/event_editor_edit.png"));
    std::optional<Action> gone;
    again->finished = [&](Action a, const EventItem&) { gone = a; };
    again->onDelete();
    EXPECT_EQ(gone, Action::Deleted);
    // A daily event loses this occurrence; the next day's stays.
    const auto today = store->eventsMatchingPredicate(EventStore::predicateForEvents(at(14, 0, 0), at(14, 23, 0), {}));
    EXPECT_TRUE(today.isEmpty());
    // The event starts at 15:00, so a window from 0:00 to 23:00 takes in exactly one occurrence of
    // the daily rule.
    const auto next = store->eventsMatchingPredicate(EventStore::predicateForEvents(at(15, 0, 0), at(15, 23, 0), {}));
    EXPECT_EQ(next.size(), 1);
}

// Done on an event the user did not touch keeps its file as it was: no
// exception for an occurrence, no rewrite of the series.
TEST_F(EventEditTest, DoneUntouchedLeavesTheFileAsItWas)
{
    // Each row is pasted into the file as raw text, so times and a non-empty rule must end in
    // \r\n.
    struct Case {
        const char* name;
        const char* times;   // DTSTART/DTEND lines
        const char* rule;    // an RRULE line or ""
        int day;             // the December day whose occurrence is opened
    };
    // The later occurrences lie whole weeks after the first: 4 + 21 = 25 December and 8 + 14 = 22
    // December. All-day DTEND is exclusive, so 28 to 31 December covers three days.
    const Case cases[] = {
        {"one day, all day", "DTSTART;VALUE=DATE:20261215\r\nDTEND;VALUE=DATE:20261216\r\n", "", 15},
        {"three days, all day", "DTSTART;VALUE=DATE:20261228\r\nDTEND;VALUE=DATE:20261231\r\n", "", 28},
        {"weekly all day, the first", "DTSTART;VALUE=DATE:20261204\r\nDTEND;VALUE=DATE:20261205\r\n",
         "RRULE:FREQ=WEEKLY\r\n", 4},
        {"weekly all day, a later one", "DTSTART;VALUE=DATE:20261204\r\nDTEND;VALUE=DATE:20261205\r\n",
         "RRULE:FREQ=WEEKLY\r\n", 25},
        {"timed", "DTSTART:20261222T050000Z\r\nDTEND:20261222T063000Z\r\n", "", 22},
        {"weekly timed, the first", "DTSTART:20261208T050000Z\r\nDTEND:20261208T063000Z\r\n",
         "RRULE:FREQ=WEEKLY\r\n", 8},
        {"weekly timed, a later one", "DTSTART:20261208T050000Z\r\nDTEND:20261208T063000Z\r\n",
         "RRULE:FREQ=WEEKLY\r\n", 22},
    };
    // If several calendars are writable, the last one listed is used.
    QString calendarDir;
    for (const CalendarInfo& c : store->calendarsForEntityType(EntityType::Event))
        if (c.allowsContentModifications)
            calendarDir = QDir(root).filePath(c.calendarIdentifier);
    ASSERT_FALSE(calendarDir.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c refers into the array, so the pointer difference is the row's index and gives each row
        // its own UID.
        const QString uid = QStringLiteral("untouched-%1").arg(&c - cases);
        const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Untouched//EN\r\nBEGIN:VEVENT\r\nUID:" +
                                uid.toUtf8() + "\r\nDTSTAMP:20261101T000000Z\r\n" + c.times + c.rule +
                                "SUMMARY:Untouched\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString path = QDir(calendarDir).filePath(uid + QStringLiteral(".ics"));
        {
            // The inner scope closes the file, and so flushes it, before the store reads it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        store->reset();
        std::optional<EventItem> shown;
        for (const EventItem& e : store->eventsMatchingPredicate(
                 EventStore::predicateForEvents(at(c.day, 0, 0), at(c.day, 23, 59), {})))
            if (e.eventIdentifier == uid)
                shown = e;
        ASSERT_TRUE(shown);

        auto* editor = new EventEdit::EventEditor(store);
        NavController nav(editor);
        editor->open(*shown);
        std::optional<Action> got;
        editor->finished = [&](Action a, const EventItem&) { got = a; };
        editor->onDone();
        // Only asks that Done finished the editor; which action it reports is left open.
        EXPECT_TRUE(got.has_value());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, so even a rewrite with the same meaning fails, for example one
        // with a new DTSTAMP.
        EXPECT_EQ(f.readAll().toStdString(), text.toStdString());
        QFile::remove(path);
    }
}

} // namespace
