// The event editor open while another program changes or removes the event,
// and keeps rewriting other calendar files so that the version the editor
// read is long gone from the store's memory. The user types a title, a
// location, a note or nothing and presses Done: the store refuses, the editor
// then shows the other program's version with what the user typed on top,
// and the next Done saves it, whatever the other program writes meanwhile.
// An event removed elsewhere is told, and what the user typed is kept.

#include "calendar/eventedit/EventEditor.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "TempHome.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace CalendarStore;
using EventEdit::Action;

enum class Other { Title, Description, Dates, Removed, SeriesMoved };
enum class Typed { Title, Location, Note, Nothing };

const char* name(Other o)
{
    switch (o) {
    case Other::Title: return "TheirTitle";
    case Other::Description: return "TheirDescription";
    case Other::Dates: return "TheirDates";
    case Other::Removed: return "Removed";
    case Other::SeriesMoved: return "SeriesMovedAnHour";
    }
    return "";
}

const char* name(Typed t)
{
    switch (t) {
    case Typed::Title: return "MyTitle";
    case Typed::Location: return "MyLocation";
    case Typed::Note: return "MyNote";
    case Typed::Nothing: return "Nothing";
    }
    return "";
}

constexpr auto kUid = "talk@example.com";

bool series(Other o) { return o == Other::SeriesMoved; }

// The event as a file: 15 Dec 2026 09:00 UTC for an hour, or daily from the
// 10th at that hour.
QByteArray talkIcs(bool daily, const QByteArray& title, const QByteArray& notes, int hour)
{
    const QByteArray h = QByteArray::number(hour).rightJustified(2, '0');
    const QByteArray day = daily ? "10" : "15";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Writer//EN\r\nBEGIN:VEVENT\r\nUID:" + QByteArray(kUid) +
           "\r\nDTSTAMP:20261101T000000Z\r\nDTSTART:202612" + day + "T" + h + "0000Z\r\nDTEND:202612" + day + "T" +
           QByteArray::number(hour + 1).rightJustified(2, '0') + "0000Z\r\n" +
           (daily ? QByteArray("RRULE:FREQ=DAILY\r\n") : QByteArray()) + "SUMMARY:" + title +
           "\r\nDESCRIPTION:" + notes + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The fields as they stand after the other program: what is kept wherever
// the user typed nothing.
struct Fields {
    QString title;
    QString notes;
    QString location;
    int hour;   // UTC
};

Fields theirs(Other o)
{
    Fields f{QStringLiteral("Talk"), QStringLiteral("Agenda"), {}, 9};
    if (o == Other::Title)
        f.title = QStringLiteral("Keynote");
    if (o == Other::Description)
        f.notes = QStringLiteral("Bring slides");
    if (o == Other::Dates || o == Other::SeriesMoved)
        f.hour = 10;
    return f;
}

Fields expected(Other o, Typed t)
{
    Fields f = theirs(o);
    if (o == Other::Removed)
        f.hour = 9;   // the user's own event, as the editor showed it
    if (t == Typed::Title)
        f.title = QStringLiteral("Talk mine");
    if (t == Typed::Location)
        f.location = QStringLiteral("Room 7");
    if (t == Typed::Note)
        f.notes = QStringLiteral("Agenda and coffee");
    return f;
}

double utc(int day, int hour) { return double(QDateTime(QDate(2026, 12, day), QTime(hour, 0), Qt::UTC).toSecsSinceEpoch()); }

using Param = std::tuple<Other, Typed>;

class EventEditForeign : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        Clock::setFixed(utc(12, 10));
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
        const auto cal = store->defaultCalendarForNewEvents();
        ASSERT_TRUE(cal);
        dir = QDir(root).filePath(cal->calendarIdentifier);
    }
    void TearDown() override
    {
        store.reset();
        EventStore::resetAuthorization();
        Clock::reset();
    }

    QString file() const { return dir + QStringLiteral("/talk.ics"); }
    void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    // What the other program does to the event; the store reads it as its
    // watcher would.
    void change(Other o)
    {
        const Fields f = theirs(o);
        if (o == Other::Removed)
            ASSERT_TRUE(QFile::remove(file()));
        else
            ASSERT_NO_FATAL_FAILURE(write(file(), talkIcs(series(o), f.title.toUtf8(), f.notes.toUtf8(), f.hour)));
        EXPECT_EQ(store->eventWithIdentifier(QString::fromLatin1(kUid)).has_value(), o != Other::Removed);
    }

    // Another file of the calendar, which the other program keeps rewriting.
    void writeClock()
    {
        const QByteArray n = QByteArray::number(rewrites++);
        ASSERT_NO_FATAL_FAILURE(write(dir + QStringLiteral("/clock.ics"),
                                      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Writer//EN\r\n"
                                      "BEGIN:VEVENT\r\nUID:clock\r\nDTSTAMP:20261101T000000Z\r\n"
                                      "DTSTART:20261220T090000Z\r\nSUMMARY:Tick " + n +
                                          "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    }
    // Its rewrites, each read by the store as its watcher would.
    void keepRewriting(int times)
    {
        for (int i = 0; i < times; ++i) {
            ASSERT_NO_FATAL_FAILURE(writeClock());
            ASSERT_TRUE(store->eventWithIdentifier(QStringLiteral("clock")));
        }
    }

    // The event's occurrence on a day as the store shows it.
    std::optional<EventItem> shownOn(int day, const QString& uid) const
    {
        for (const EventItem& e : store->eventsMatchingPredicate(
                 EventStore::predicateForEvents(utc(day, 0), utc(day, 23), std::nullopt)))
            if (e.eventIdentifier == uid)
                return e;
        return std::nullopt;
    }

    // The files of the calendar that name the event's UID.
    QStringList filesNaming(const QString& uid) const
    {
        QStringList out;
        QDirIterator it(dir, {QStringLiteral("*.ics")}, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile in(f);
            if (in.open(QIODevice::ReadOnly) && in.readAll().contains("UID:" + uid.toUtf8()))
                out << QFileInfo(f).fileName();
        }
        return out;
    }

    TempHome home;
    QString root;
    QString dir;
    std::shared_ptr<EventStore> store;
    int rewrites = 0;
};

// The editor in its popover, pressed as a user presses.
struct Screen {
    explicit Screen(std::shared_ptr<EventStore> store)
        : editor(new EventEdit::EventEditor(std::move(store)))
        , nav(editor)
    {
        editor->finished = [this](Action a, const EventItem&) { ended = a; };
        editor->failed = [this](const QString& e) { told << e; };
    }
    bool show(const EventItem& e)
    {
        editor->open(e);
        nav.resize(EventEdit::EventEditor::kWidth, EventEdit::EventEditor::kHeight + NavController::kBarHeight);
        nav.show();
        nav.activateWindow();
        return QTest::qWaitForWindowExposed(&nav);
    }
    QWindow* window() { return nav.windowHandle(); }
    void press(QWidget* w, QPoint at = {})
    {
        QTest::mouseClick(window(), Qt::LeftButton, {}, w->mapTo(&nav, at.isNull() ? w->rect().center() : at));
    }
    void typeAtEnd(QWidget* field, const char* text)
    {
        press(field, QPoint(field->width() - 4, 10));
        QTest::keyClick(window(), Qt::Key_End, qobject_cast<QLineEdit*>(field) ? Qt::NoModifier : Qt::ControlModifier);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }
    void done() { press(nav.rightButton()); }

    EventEdit::EventEditor* editor;
    NavController nav;
    std::optional<Action> ended;
    QStringList told;
};

} // namespace

TEST_P(EventEditForeign, DoneAfterTheRefusalSavesTheirVersionWithWhatWasTyped)
{
    const auto [other, typed] = GetParam();
    const QString uid = QString::fromLatin1(kUid);
    ASSERT_NO_FATAL_FAILURE(write(file(), talkIcs(series(other), "Talk", "Agenda", 9)));
    ASSERT_NO_FATAL_FAILURE(writeClock());
    store->reset();
    const std::optional<EventItem> opened = shownOn(15, uid);
    ASSERT_TRUE(opened);

    Screen screen(store);
    ASSERT_TRUE(screen.show(*opened));
    switch (typed) {
    case Typed::Title: screen.typeAtEnd(screen.editor->titleEdit(), " mine"); break;
    case Typed::Location: screen.typeAtEnd(screen.editor->locationEdit(), "Room 7"); break;
    case Typed::Note: screen.typeAtEnd(screen.editor->notesEdit(), " and coffee"); break;
    case Typed::Nothing: break;
    }

    ASSERT_NO_FATAL_FAILURE(change(other));
    ASSERT_NO_FATAL_FAILURE(keepRewriting(80));
    screen.done();

    const bool nothing = typed == Typed::Nothing;
    if (nothing) {
        // Nothing of the user's to keep: the editor closes, the file is the other program's.
        if (other == Other::Removed) {
            EXPECT_EQ(screen.ended, Action::Cancelled);
            ASSERT_EQ(screen.told.size(), 1);
            EXPECT_EQ(screen.told.first(), LocalizedString(QStringLiteral("EE_REMOVED_ELSEWHERE_UNCHANGED")));
            EXPECT_EQ(filesNaming(uid).join(QLatin1Char(' ')).toStdString(), "") << "written back";
        } else {
            EXPECT_EQ(screen.ended, Action::Saved) << screen.told.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(screen.told.isEmpty()) << screen.told.join(QLatin1Char('|')).toStdString();
            const Fields t = theirs(other);
            QFile in(file());
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(in.readAll(), talkIcs(series(other), t.title.toUtf8(), t.notes.toUtf8(), t.hour))
                << "Done untouched wrote";
        }
        return;
    }

    // Refused once, told plainly, and the fields show what the next Done saves.
    ASSERT_FALSE(screen.ended) << "closed on the first Done";
    ASSERT_EQ(screen.told.size(), 1);
    const Fields want = expected(other, typed);
    if (other == Other::Removed) {
        EXPECT_EQ(screen.told.first(), LocalizedString(QStringLiteral("EE_REMOVED_ELSEWHERE")));
        EXPECT_TRUE(screen.editor->deleteButton()->isHidden()) << "a new event has nothing to delete";
    } else {
        EXPECT_EQ(screen.told.first(), LocalizedString(QStringLiteral("EE_CHANGED_ELSEWHERE")));
    }
    EXPECT_EQ(screen.editor->titleEdit()->text(), want.title);
    EXPECT_EQ(screen.editor->locationEdit()->text(), want.location);
    EXPECT_EQ(screen.editor->notesEdit()->toPlainText(), want.notes);

    // The other program goes on writing; the user presses Done again.
    ASSERT_NO_FATAL_FAILURE(keepRewriting(80));
    screen.done();
    ASSERT_EQ(screen.ended, Action::Saved) << screen.told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(screen.told.size(), 1) << screen.told.join(QLatin1Char('|')).toStdString();

    const QString savedUid = screen.editor->state().event().eventIdentifier;
    if (other == Other::Removed) {
        EXPECT_NE(savedUid, uid) << "a removed event is not brought back under its name";
        EXPECT_EQ(filesNaming(uid).join(QLatin1Char(' ')).toStdString(), "");
    }
    const std::optional<EventItem> saved = shownOn(15, savedUid);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, want.title);
    EXPECT_EQ(saved->notes, want.notes);
    EXPECT_EQ(saved->location, want.location);
    EXPECT_EQ(saved->startDate, utc(15, want.hour));
    EXPECT_EQ(saved->endDate, utc(15, want.hour + 1));
    if (series(other)) {
        // Only the occurrence opened took the user's words; the next day's is the other program's.
        const std::optional<EventItem> next = shownOn(16, uid);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->title, theirs(other).title);
        EXPECT_EQ(next->location, QString());
        EXPECT_EQ(next->startDate, utc(16, 10));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EventEditForeign,
                         ::testing::Combine(::testing::Values(Other::Title, Other::Description, Other::Dates,
                                                              Other::Removed, Other::SeriesMoved),
                                            ::testing::Values(Typed::Title, Typed::Location, Typed::Note,
                                                              Typed::Nothing)),
                         [](const auto& info) {
                             return std::string(name(std::get<0>(info.param))) + "_" + name(std::get<1>(info.param));
                         });
