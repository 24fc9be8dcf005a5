// Another program changes an item's file while the store holds it: in place
// (same inode, even the same size), by a rename over it, by an append, by
// moving the item to a new file, or by removing it. Whether that comes before
// a drop, before Done, while the editor is open or at a zone change, the
// store shows the other program's version and a save keeps both programs'
// changes, or is refused with a reason; an item removed elsewhere is never
// written back.

#include "CalendarFixture.h"
#include "ZoneGuard.h"

#include "platform/core/NotificationCenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <atomic>
#include <functional>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

enum class Change { InPlace, ByRename, Append, NewFile, Removal };
enum class When { BeforeDrop, BeforeDone, EditorOpen, AtZoneChange };
enum class Kind { Event, Reminder };

struct Row {
    Change change;
    When when;
    Kind kind;
};

const char* name(Change c)
{
    switch (c) {
    case Change::InPlace: return "InPlace";
    case Change::ByRename: return "ByRename";
    case Change::Append: return "Append";
    case Change::NewFile: return "NewFile";
    case Change::Removal: return "Removal";
    }
    return "";
}

const char* name(When w)
{
    switch (w) {
    case When::BeforeDrop: return "BeforeDrop";
    case When::BeforeDone: return "BeforeDone";
    case When::EditorOpen: return "EditorOpen";
    case When::AtZoneChange: return "AtZoneChange";
    }
    return "";
}

const char* name(Kind k) { return k == Kind::Event ? "Event" : "Reminder"; }


constexpr auto kUid = "talk@example.com";

QByteArray itemIcs(Kind kind, const QByteArray& title, const QByteArray& extra = {})
{
    const QByteArray times = kind == Kind::Event
        ? QByteArray("DTSTART:20261215T010000Z\r\nDTEND:20261215T020000Z\r\n")
        : QByteArray("DUE;VALUE=DATE:20261215\r\nSTATUS:NEEDS-ACTION\r\n");
    const QByteArray component = kind == Kind::Event ? "VEVENT" : "VTODO";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand written//Fixture//EN\r\nBEGIN:" + component +
           "\r\nUID:" + QByteArray(kUid) + "\r\nDTSTAMP:20261101T000000Z\r\n" + times + "SUMMARY:" + title +
           "\r\n" + extra + "END:" + component + "\r\nEND:VCALENDAR\r\n";
}

// What the other program leaves: the title and description the store must
// show and keep afterwards.
struct Theirs {
    QString title;
    QString notes;
};

Theirs theirs(Change c)
{
    switch (c) {
    case Change::InPlace: return {QStringLiteral("Tale"), {}};
    case Change::ByRename: return {QStringLiteral("Keynote"), QStringLiteral("Bring slides")};
    case Change::Append: return {QStringLiteral("Talk"), QStringLiteral("Bring slides")};
    case Change::NewFile: return {QStringLiteral("Keynote"), {}};
    case Change::Removal: return {};
    }
    return {};
}

using Param = std::tuple<Change, When, Kind>;

class ForeignChange : public StoreTest, public ::testing::WithParamInterface<Param> {
protected:
    Row row() const { return Row{std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam())}; }
    QString folder() const { return path(row().kind == Kind::Event ? QStringLiteral("work") : QStringLiteral("todo")); }
    QString file() const { return folder() + QStringLiteral("/talk.ics"); }

    // What another program does to the file.
    void change()
    {
        const Row row = this->row();
        const QByteArray before = readAll(file());
        switch (row.change) {
        case Change::InPlace: {
            // Same inode, same size: only its times say it changed.
            QFile f(file());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray text = before;
            text.replace("SUMMARY:Talk", "SUMMARY:Tale");
            ASSERT_EQ(f.write(text), text.size());
            break;
        }
        case Change::ByRename:
            writeFile(folder() + QStringLiteral("/.talk.tmp"),
                      itemIcs(row.kind, "Keynote", "DESCRIPTION:Bring slides\r\n"));
            ASSERT_EQ(::rename(QFile::encodeName(folder() + QStringLiteral("/.talk.tmp")).constData(),
                               QFile::encodeName(file()).constData()), 0);
            break;
        case Change::Append: {
            // Lines added at the end of the item, the bytes before it untouched.
            const QByteArray end = row.kind == Kind::Event ? "END:VEVENT" : "END:VTODO";
            QFile f(file());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(before.indexOf(end)));
            f.write("DESCRIPTION:Bring slides\r\n" + end + "\r\nEND:VCALENDAR\r\n");
            break;
        }
        case Change::NewFile:
            writeFile(folder() + QStringLiteral("/talk-moved.ics"), itemIcs(row.kind, "Keynote"));
            ASSERT_TRUE(QFile::remove(file()));
            break;
        case Change::Removal:
            ASSERT_TRUE(QFile::remove(file()));
            break;
        }
    }

    // The files under the root that hold the item.
    QStringList filesHolding() const
    {
        QStringList out;
        QDirIterator it(root, {QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (readAll(f).contains(kUid))
                out << f.mid(root.size() + 1);
        }
        return out;
    }

    // The item's title as the screens show it: in the month and the lists.
    QString shownTitle(EventStore& store)
    {
        if (row().kind == Kind::Event) {
            for (const EventItem& e : store.eventsMatchingPredicate(
                     EventStore::predicateForEvents(local(2026, 12, 1), local(2027, 1, 1), std::nullopt)))
                if (e.eventIdentifier == QLatin1String(kUid))
                    return e.title;
        } else {
            for (const ReminderItem& r : fetch(store, EventStore::predicateForReminders(std::nullopt)))
                if (r.calendarItemIdentifier == QLatin1String(kUid))
                    return r.title;
        }
        return QStringLiteral("(not shown)");
    }
};

// The user's side: opened (found by its identifier, as the drop and the
// editor find it), changed, saved. Drop: two days later; Done: a location
// typed into the event, a priority picked for the reminder.
struct Mine {
    std::optional<EventItem> event;
    std::optional<ReminderItem> reminder;
    bool found() const { return event || reminder; }
};

} // namespace

TEST_P(ForeignChange, TheFileKeepsBothProgramsChangesOrTheUserIsTold)
{
    const Row row = this->row();
    ZoneGuard zone("Asia/Seoul");
    writeFile(file(), itemIcs(row.kind, "Talk"));
    auto store = openStore();
    ASSERT_EQ(shownTitle(*store).toStdString(), "Talk");

    const auto open = [&] {
        Mine m;
        if (row.kind == Kind::Event)
            m.event = store->eventWithIdentifier(QString::fromLatin1(kUid));
        else
            m.reminder = store->calendarItemWithIdentifier(QString::fromLatin1(kUid));
        return m;
    };
    const bool drop = row.when == When::BeforeDrop;
    const auto save = [&](Mine& m, QString* error) {
        if (m.event) {
            if (drop) {
                m.event->startDate += 2 * 86400;
                m.event->endDate += 2 * 86400;
            } else {
                m.event->location = QStringLiteral("Room 7");
            }
            return store->saveEvent(*m.event, Span::ThisEvent, error);
        }
        if (drop)
            m.reminder->dueDateComponents.day += 2;
        else
            m.reminder->priority = 1;
        return store->saveReminder(*m.reminder, true, error);
    };

    Mine mine;
    switch (row.when) {
    case When::BeforeDrop:
    case When::BeforeDone:
        ASSERT_NO_FATAL_FAILURE(change());
        mine = open();
        if (mine.event) {
            EXPECT_EQ(mine.event->title, theirs(row.change).title) << "what the drop or the editor starts from";
        }
        if (mine.reminder) {
            EXPECT_EQ(mine.reminder->title, theirs(row.change).title) << "what the drop or the editor starts from";
        }
        break;
    case When::EditorOpen:
        mine = open();
        ASSERT_NO_FATAL_FAILURE(change());
        break;
    case When::AtZoneChange:
        mine = open();
        ASSERT_NO_FATAL_FAILURE(change());
        ZoneGuard::set("Europe/London");
        EXPECT_EQ(shownTitle(*store).toStdString(),
                  row.change == Change::Removal ? "(not shown)" : theirs(row.change).title.toStdString())
            << "shown after the zone change";
        break;
    }

    QString error;
    if (row.change == Change::Removal) {
        // Found: refused and told. Not found: nothing to drop or open.
        if (mine.found()) {
            EXPECT_FALSE(save(mine, &error));
            EXPECT_FALSE(error.isEmpty());
        }
        EXPECT_EQ(filesHolding().join(QLatin1Char(' ')).toStdString(), "") << "written back";
        EXPECT_EQ(shownTitle(*store).toStdString(), "(not shown)");
        return;
    }
    ASSERT_TRUE(mine.found());
    ASSERT_TRUE(save(mine, &error)) << error.toStdString();

    const QStringList holding = filesHolding();
    ASSERT_EQ(holding.size(), 1) << holding.join(QLatin1Char(' ')).toStdString();
    const QByteArray text = readAll(root + QLatin1Char('/') + holding.first());
    const Theirs t = theirs(row.change);
    EXPECT_TRUE(text.contains("SUMMARY:" + t.title.toUtf8())) << text.toStdString();
    if (!t.notes.isEmpty()) {
        EXPECT_TRUE(text.contains("DESCRIPTION:" + t.notes.toUtf8())) << text.toStdString();
    }
    const QByteArray ours = row.kind == Kind::Event
        ? (drop ? QByteArray("DTSTART:20261217T010000Z") : QByteArray("LOCATION:Room 7"))
        : (drop ? QByteArray("DUE;VALUE=DATE:20261217") : QByteArray("PRIORITY:1"));
    EXPECT_TRUE(text.contains(ours)) << text.toStdString();
    EXPECT_EQ(shownTitle(*store).toStdString(), t.title.toStdString());
}

std::string rowName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(name(std::get<0>(info.param))) + "_" + name(std::get<1>(info.param)) + "_"
        + name(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignChange,
                         ::testing::Combine(::testing::Values(Change::InPlace, Change::ByRename, Change::Append,
                                                              Change::NewFile, Change::Removal),
                                            ::testing::Values(When::BeforeDrop, When::BeforeDone, When::EditorOpen,
                                                              When::AtZoneChange),
                                            ::testing::Values(Kind::Event, Kind::Reminder)),
                         rowName);

// Without anything opened or saved: the store notices the change by itself
// and tells the screens, which then show the other program's version.
class ForeignChangeSeen : public ForeignChange {};

TEST_P(ForeignChangeSeen, TheScreensAreToldAndShowIt)
{
    const Row row = this->row();
    writeFile(file(), itemIcs(row.kind, "Talk"));
    auto store = openStore(true);
    ASSERT_EQ(shownTitle(*store).toStdString(), "Talk");
    QTest::qWait(600);   // the watch has settled
    std::atomic<int> notices{0};
    int tag = 0;
    NotificationCenter::defaultCenter().addObserver(&tag, QString::fromLatin1(EventStore::kChangedNotification),
                                                    [&](const Notification&) { ++notices; });
    ASSERT_NO_FATAL_FAILURE(change());
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.load() > 0; }, 5000)) << "no change notice";
    EXPECT_EQ(shownTitle(*store).toStdString(),
              row.change == Change::Removal ? "(not shown)" : theirs(row.change).title.toStdString());
    NotificationCenter::defaultCenter().removeObserver(&tag);

    // And a second change in place of the same file is seen too.
    if (row.change != Change::Removal) {
        notices = 0;
        const QString now = QStringList(filesHolding()).value(0);
        QByteArray text = readAll(root + QLatin1Char('/') + now);
        text.replace("SUMMARY:" + theirs(row.change).title.toUtf8(), "SUMMARY:Again");
        NotificationCenter::defaultCenter().addObserver(&tag, QString::fromLatin1(EventStore::kChangedNotification),
                                                        [&](const Notification&) { ++notices; });
        writeFile(root + QLatin1Char('/') + now, text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return notices.load() > 0; }, 5000)) << "no notice of the second change";
        EXPECT_EQ(shownTitle(*store).toStdString(), "Again");
        NotificationCenter::defaultCenter().removeObserver(&tag);
    }
}

INSTANTIATE_TEST_SUITE_P(Watch, ForeignChangeSeen,
                         ::testing::Combine(::testing::Values(Change::InPlace, Change::ByRename, Change::Append,
                                                              Change::NewFile, Change::Removal),
                                            ::testing::Values(When::BeforeDone),
                                            ::testing::Values(Kind::Event, Kind::Reminder)),
                         rowName);
