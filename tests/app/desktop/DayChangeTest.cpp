// A window left open while the day changes shows the new day without a touch:
// past midnight, with the clock set back, and with the zone moved east past
// midnight, the Today list's date, the panel's small calendar, the Today
// button, the Today and Tomorrow tabs' badges, the folder tile's overdue
// badge and the list's Overdue and Today groups all turn to the day, their
// numbers those the store counts, and a daily to-do gets its occurrence of
// the new day.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"
#include "ZoneGuard.h"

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
#include <QLabel>
#include <QTimeZone>

namespace {

constexpr int kMyNotes = 1;
constexpr int kAllTab = 0;
// Wednesday; the clocks of New York went forward on the 9th, London's have not.
const QDate kDay(2031, 3, 12);
const char* const kNewYork = "America/New_York";
const char* const kLondon = "Europe/London";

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

VQ_IN_BOTH_ORIENTATIONS(DayChange);
