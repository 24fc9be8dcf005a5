// A window left open while the day changes shows the new day without a touch:
// past midnight, with the clock set back, and with the zone moved east past
// midnight, the Today list's date, the panel's small calendar, the Today
// button, the Today and Tomorrow tabs' badges, the folder tile's overdue
// badge and the list's Overdue and Today groups all turn to the day, their
// numbers those the store counts, and a daily to-do gets its occurrence of
// the new day. The open month calendar turns too: its mark of today moves to
// today and every item stays on its day as the zone counts it.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"
#include "ZoneGuard.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/month/MonthDatePicker.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/TodoMenuView.h"
#include "shell/main/MainView.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/TodayButton.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QLabel>
#include <QTimeZone>

namespace {

constexpr int kMyNotes = 1;
constexpr int kAllTab = 0;
// Wednesday; the clocks of New York went forward on the 9th, London's have not.
const QDate kDay(2031, 3, 12);
const char* const kNewYork = "America/New_York";
const char* const kLondon = "Europe/London";
const char* const kLosAngeles = "America/Los_Angeles";

double at(const QDate& day, const QTime& time, const char* zone = kNewYork)
{
    return double(QDateTime(day, time, QTimeZone(QByteArray(zone))).toSecsSinceEpoch());
}

QString joined(QStringList titles)
{
    titles.sort();
    return titles.join(QLatin1Char(','));
}

class DayChange : public InBothOrientations<AppFixture> {
protected:
    // Before the clock: the app starts at noon in New York.
    ZoneGuard zone{kNewYork};
    PinnedClock pinned{kDay};

    static void addTodo(const QString& title, double due, bool dailyAllDay = false)
    {
        Data_Note todo = typedItem(1, title, kMyNotes);
        todo.setNodate(0);
        todo.setDuedate(due);
        if (dailyAllDay) {
            todo.setExtraint1(1);
            todo.setRepeatmode(1);
            todo.setRepeatunit(0);
            todo.setRepeatcount(1);
        }
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(todo, title, title));
    }
    // The titles of the rows of the list's group titled by the key's text.
    QString group(const char* key) const
    {
        const ListSections& s = list()->sections();
        QStringList titles;
        for (int i = 0; i < s.sectionCount(); ++i)
            if (s.titles.value(i) == LocalizedString(QString::fromLatin1(key)))
                for (int r = 0; r < list()->table()->rowCount(i); ++r)
                    for (const Data_Note* item : list()->table()->rowItems({i, r}))
                        titles << item->title();
        return joined(titles);
    }
    QString tileBadge() const
    {
        FolderItem* tile = folders()->itemForFolder(kMyNotes);
        return !tile ? QStringLiteral("no tile") : tile->badgeVisible() ? tile->overdueText() : QStringLiteral("none");
    }
    // The numbers the screen shows, and those the store counts now.
    QString shownNumbers() const
    {
        TodoMenuView* tabs = list()->todoMenu();
        return QStringLiteral("TODAY %1, Today tab %2, Tomorrow tab %3, tile %4")
            .arg(folders()->todayButton()->todayCount())
            .arg(tabs ? tabs->countToday() : -1)
            .arg(tabs ? tabs->countTomorrow() : -1)
            .arg(tileBadge());
    }
    static QString storedNumbers()
    {
        const int today = gDBAccess->getNoteCountWithStatus(1);
        const int overdue = gDBAccess->getOverdueCountWithFoldeIdx(kMyNotes);
        return QStringLiteral("TODAY %1, Today tab %1, Tomorrow tab %2, tile %3")
            .arg(today)
            .arg(gDBAccess->getNoteCountWithStatus(2))
            .arg(overdue > 0 ? QString::number(overdue) : QStringLiteral("none"));
    }
    // The day the screen shows, the groups it lists and where the repeat is.
    QString shownDay() const
    {
        const auto* date = list()->findChild<QLabel*>(QStringLiteral("todayDate"));
        const MonthDatePicker* calendar = folders()->smallCalendar();
        return QStringLiteral("date %1, calendar's today %2, Overdue [%3], Today [%4], repeat due %5")
            .arg(date ? date->text() : QStringLiteral("none"))
            .arg(calendar->todayPosInMonth() - calendar->grid().firstStartPos + 1)
            .arg(group("22_04"), group("22_08"), repeatDue());
    }
    static QString repeatDue()
    {
        for (const Data_Note& n : gDBAccess->getNoteOfRepeatOpt())
            if (n.title() == QLatin1String("water the plants"))
                return QDateTime::fromSecsSinceEpoch(qint64(n.duedate().value_or(0)), QTimeZone(QByteArray(kNewYork)))
                    .toString(Qt::ISODate);
        return QStringLiteral("none");
    }
};

} // namespace

TEST_P(DayChange, TheOpenWindowTurnsToTheNewDayAndCountsIt)
{
    struct Case {
        const char* name;
        QDate day;   // the clock set to this day and time in New York
        QTime time;
        const char* zone;   // the zone then
        QDate shown;        // the day the screen should show
        const char* numbers;
        const char* overdue;
        const char* today;
        QDate repeatDue;   // the daily to-do's rule, at midnight in New York
    };
    const QDate next = kDay.addDays(1);
    const Case cases[] = {
        {"a clock set within the day", kDay, QTime(23, 59, 30), kNewYork, kDay,
         "TODAY 2, Today tab 2, Tomorrow tab 1, tile 2", "", "post the parcel,water the plants", kDay},
        {"past midnight", next, QTime(0, 0, 30), kNewYork, next, "TODAY 4, Today tab 4, Tomorrow tab 1, tile 4",
         "post the parcel,water the plants", "pay the printer,water the plants", next},
        {"the clock set back", kDay, QTime(23, 59, 30), kNewYork, kDay, "TODAY 2, Today tab 2, Tomorrow tab 2, tile 2",
         "", "post the parcel,water the plants", next},
        {"the zone moved east past midnight", kDay, QTime(23, 59, 30), kLondon, next,
         "TODAY 4, Today tab 4, Tomorrow tab 1, tile 4", "post the parcel,water the plants",
         "pay the printer,water the plants", next},
    };
    addTodo(QStringLiteral("water the plants"), at(kDay, QTime(0, 0)), true);
    addTodo(QStringLiteral("post the parcel"), at(kDay, QTime(18, 0)));
    addTodo(QStringLiteral("pay the printer"), at(kDay.addDays(1), QTime(10, 0)));
    addTodo(QStringLiteral("book the ferry"), at(kDay.addDays(2), QTime(10, 0)));
    // What the launch read before them is counted afresh, as after a change.
    folders()->refreshAllFoldeInfo();
    main()->showFolder(-2);
    ASSERT_EVENTUALLY(list()->folderIdx() == -2 && !list()->isLoading() && list()->todoMenu());
    clickTodayTab(kAllTab);
    // Its next look at the clock and the zone at once, not in a minute.
    app->dayChangeWatcher()->setLongestWait(20);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneGuard::set(c.zone);
        Clock::setFixed(at(c.day, c.time));
        // The date as the app writes it, once it writes in the zone.
        const auto day = [&c] {
            return QStringLiteral("date %1, calendar's today %2, Overdue [%3], Today [%4], repeat due %5")
                .arg(gFunction->getDateStrFromDate(at(c.shown, QTime(12, 0), c.zone), true))
                .arg(c.shown.day())
                .arg(QString::fromLatin1(c.overdue), QString::fromLatin1(c.today),
                     c.repeatDue.startOfDay(QTimeZone(QByteArray(kNewYork))).toString(Qt::ISODate));
        };
        ASSERT_EVENTUALLY_EQ(shownDay().toStdString(), day().toStdString());
        ASSERT_EVENTUALLY_EQ(shownNumbers().toStdString(), std::string(c.numbers));
        EXPECT_EQ(shownNumbers().toStdString(), storedNumbers().toStdString());
        shot(QStringLiteral("day-change-%1").arg(&c - cases));
    }
}

// The month calendar open over the list while the day or the zone changes:
// its mark of today and the days of its items, against the day the clock
// and the zone give and the items' stored dates counted in that zone.
TEST_P(DayChange, TheOpenMonthCalendarTurnsWithTheDayAndTheZone)
{
    struct Case {
        const char* name;
        QDate day;   // the clock set to this day and time in New York
        QTime time;
        const char* zone;   // the zone then
    };
    const QDate next = kDay.addDays(1);
    const Case cases[] = {
        {"past midnight", next, QTime(0, 0, 30), kNewYork},
        {"the clock set back", kDay, QTime(23, 59, 30), kNewYork},
        {"the zone moved east past midnight", kDay, QTime(23, 59, 30), kLondon},
        {"the zone moved west before midnight", next, QTime(0, 0, 30), kLosAngeles},
        {"the zone moved east again", next, QTime(0, 0, 30), kNewYork},
    };
    // Noon in New York stays on its day in every zone here; the late one
    // falls on the next day in London.
    const QList<std::pair<QString, double>> dated = {
        {QStringLiteral("bake for the fair"), at(QDate(2031, 3, 3), QTime(12, 0))},
        {QStringLiteral("call the plumber"), at(kDay, QTime(12, 0))},
        {QStringLiteral("late train"), at(QDate(2031, 3, 14), QTime(22, 30))},
        {QStringLiteral("pick up the frames"), at(QDate(2031, 3, 20), QTime(12, 0))},
    };
    QList<int> stored;
    for (const auto& [title, when] : dated) {
        Data_Note note = typedItem(0, title, 0);
        note.setCreatedate(when);
        note.setRegdate(when);
        const std::optional<Data_Note> added = gDBAccess->insertNoteWithNoteData(note, title, title);
        ASSERT_TRUE(added);
        stored << added->idx();
    }
    main()->showFolder(-1);
    main()->showFolder(0);
    ASSERT_EVENTUALLY(list()->folderIdx() == 0 && !list()->isLoading());
    tap(list()->calendarButton());
    const auto page = [this]() -> MonthCalendarSubView* {
        auto* calendar = list()->findChild<CalendarView*>();
        return calendar ? calendar->monthView()->currentPageView() : nullptr;
    };
    ASSERT_EVENTUALLY(page() != nullptr);
    app->dayChangeWatcher()->setLongestWait(20);

    QSet<QString> titlesStored;
    for (const auto& item : dated)
        titlesStored.insert(item.first);
    // Today's day and, per day of March, the titles of those notes it marks.
    const auto shown = [&page, &titlesStored] {
        const MonthCalendarSubView* p = page();
        if (!p)
            return QStringLiteral("no calendar");
        QStringList days;
        for (int day = 1; day <= 31; ++day) {
            const int cell = p->grid().cellOfDate(QDate(2031, 3, day));
            QStringList titles;
            for (const CalItem& piece : p->layout().weekArray(cell / 7))
                if (piece.drawBeginBlockX <= cell % 7 && cell % 7 <= piece.drawEndBlockX &&
                    titlesStored.contains(piece.itemTitle))
                    titles << piece.itemTitle;
            if (!titles.isEmpty())
                days << QStringLiteral("%1 [%2]").arg(day).arg(joined(titles));
        }
        return QStringLiteral("today %1; %2")
            .arg(p->grid().dateOfCell(p->todayPos()).toString(Qt::ISODate), days.join(QStringLiteral("; ")));
    };
    const auto expected = [&stored](const Case& c) {
        const QTimeZone zone{QByteArray(c.zone)};
        QMap<int, QStringList> byDay;
        for (int idx : stored) {
            const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
            if (!n || !n->createdate())
                return QStringLiteral("note %1 not stored").arg(idx);
            byDay[QDateTime::fromSecsSinceEpoch(qint64(*n->createdate()), zone).date().day()] << n->title();
        }
        QStringList days;
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
            days << QStringLiteral("%1 [%2]").arg(it.key()).arg(joined(it.value()));
        const QDate today = QDateTime::fromSecsSinceEpoch(qint64(at(c.day, c.time)), zone).date();
        return QStringLiteral("today %1; %2").arg(today.toString(Qt::ISODate), days.join(QStringLiteral("; ")));
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneGuard::set(c.zone);
        Clock::setFixed(at(c.day, c.time));
        ASSERT_EVENTUALLY_EQ(shown().toStdString(), expected(c).toStdString());
        shot(QStringLiteral("day-change-month-%1").arg(&c - cases));
    }
}

VQ_IN_BOTH_ORIENTATIONS(DayChange);
