// A note made with the list's + in the running app: with the list's month
// calendar on a day it is made at a time of that day (now for today, 09:00
// for another day), never at the midnight the calendar's day starts with;
// with the calendar closed it is made now. A to-do or an anniversary made for
// a day, by the + or by the day's menu, is due (and rings) at such a time too.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/monthlayout/MonthPageMetrics.h"
#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/core/Clock.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

constexpr int kMyNotes = 1;   // the first folder of a new store

// The day the tests run on unless they pin their own, whatever the real date:
// the app reads it from the clock, pinned at its noon before the app starts,
// so that a run crossing midnight or a month's end still picks the days meant.
const QDate kToday(2031, 3, 12);

class NewNoteDate : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    void type(const QString& text)
    {
        for (QChar c : text) {
            const Qt::Key key = c == QLatin1Char('\n') ? Qt::Key_Return
                                : c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode())
                                                       : Qt::Key_Space;
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), key,
                                c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }
    // Opens the list's calendar with its button; the day's cell in the window.
    QPoint dayInWindow(const QDate& day)
    {
        if (!list()->isCalendarOpen())
            tap(list()->calendarButton());
        if (!QTest::qWaitFor([&] { return list()->isCalendarOpen(); }, kEventuallyMs))
            return {};
        auto* calendar = list()->findChild<CalendarView*>();
        MonthCalendarSubView* page = calendar ? calendar->monthView()->currentPageView() : nullptr;
        const int cell = page ? page->grid().cellOfDate(day) : -1;
        if (cell < 0)
            return {};
        return page->mapTo(top(), page->metrics().cellRect(cell).center().toPoint());
    }
    // Opens the list's calendar with its button and clicks the day's cell.
    void pickDay(const QDate& day)
    {
        const QPoint cell = dayInWindow(day);
        ASSERT_FALSE(cell.isNull());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, cell);
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(list()->selectedCalendarDate().has_value() && !list()->isLoading());
        ASSERT_EQ(QDateTime::fromSecsSinceEpoch(qint64(*list()->selectedCalendarDate())).date(), day);
    }
    // Holds the day's cell until its menu shows, then presses the menu's row.
    void pressDaysMenuRow(const QDate& day, int row)
    {
        const QPoint cell = dayInWindow(day);
        ASSERT_FALSE(cell.isNull());
        QTest::mousePress(top()->windowHandle(), Qt::LeftButton, {}, cell);
        ASSERT_EVENTUALLY(shownPopover() != nullptr);   // held past the long press
        QTest::mouseRelease(top()->windowHandle(), Qt::LeftButton, {}, cell);
        auto* menu = qobject_cast<PopupMenuCtrl*>(shownPopover()->content());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->menuType(), 16);
        tap(menu->button(row));
    }
};

double at(const QDate& day, int hour) { return double(QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch()); }

} // namespace

TEST_F(NewNoteDate, APlusOnTheListsCalendarDayMakesTheNoteAtATimeOfThatDay)
{
    const QDate today = kToday;
    const QDate otherDay(today.year(), today.month(), 15);
    struct Case {
        const char* name;
        std::optional<QDate> picked;   // none: the calendar stays closed
        bool atNine;                   // 09:00 of the day, else now
    };
    const Case cases[] = {
        {"today", today, false},
        {"another day", otherDay, true},
        {"calendar closed", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main()->showFolder(kMyNotes);
        ASSERT_EVENTUALLY(list()->folderIdx() == kMyNotes && !list()->isLoading());
        if (c.picked)
            pickDay(*c.picked);
        if (HasFatalFailure())
            return;
        const double before = double(qint64(Clock::now()));
        tap(list()->addButton());
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && !editor()->session().isEditMode &&
                          editor()->body()->hasFocus());
        type(QStringLiteral("Dated %1\nwords").arg(QString::fromLatin1(c.name)));
        shot(QStringLiteral("new-note-date-%1").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving() && editor()->session().isEditMode);
        const double after = Clock::now();
        const std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(editor()->memoData()->idx());
        ASSERT_TRUE(stored);
        if (c.atNine) {
            EXPECT_EQ(stored->createdate(), at(*c.picked, 9));
        } else {
            EXPECT_GE(stored->createdate(), before);
            EXPECT_LE(stored->createdate(), after);
        }
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        if (list()->isCalendarOpen()) {
            tap(list()->calendarButton());
            ASSERT_EVENTUALLY(!list()->isCalendarOpen());
        }
    }
}

// Made for a day of the list's calendar, a to-do is due at the next whole hour
// when the day is today, else at 09:00 of it, and an anniversary at 09:00 of
// the day: never at the midnight the day starts with, which would make a new
// to-do overdue the moment it is made. Its alarm rings by that due date.
TEST_F(NewNoteDate, AToDoOrAnAnniversaryMadeForADayIsDueAtATimeOfThatDay)
{
    const QDate today(2026, 6, 10);
    const QDate otherDay(2026, 6, 20);
    Clock::setFixed(double(QDateTime(today, QTime(12, 20)).toSecsSinceEpoch()));
    gFunction->resetToday();
    struct ClockBack {
        ~ClockBack()
        {
            Clock::reset();
            gFunction->resetToday();
        }
    } clockBack;
    // Folders whose + makes a to-do and an anniversary.
    const int errands = gDBAccess->insertFolderWithTitle(QStringLiteral("Errands"), {}, {}, 1, 1, false, 0, 16, 0,
                                                         0, 1, 0, true, 1, 1, 0x1111);
    const int birthdays = gDBAccess->insertFolderWithTitle(QStringLiteral("Birthdays"), {}, {}, 1, 1, false, 0, 16, 0,
                                                           0, 1, 0, true, 3, 1, 0x1111);
    ASSERT_GT(errands, 0);
    ASSERT_GT(birthdays, 0);

    constexpr int kAnniversaryRow = 2, kToDoRow = 3;   // rows of the day's menu
    struct Case {
        const char* name;
        int folder;
        int menuRow;   // -1: the list's + with the day picked
        int kind;
        QDate day;
        QDateTime due;
        QDateTime alarm;
    };
    const Case cases[] = {
        {"+ on today, to-do", errands, -1, 1, today, {today, QTime(13, 0)}, {today, QTime(13, 0)}},
        {"+ on another day, to-do", errands, -1, 1, otherDay, {otherDay, QTime(9, 0)}, {otherDay, QTime(9, 0)}},
        // An anniversary rings at 11:00 the day before (the one before its
        // next occurrence when that has passed).
        {"+ on today, anniversary", birthdays, -1, 3, today, {today, QTime(9, 0)}, {QDate(2027, 6, 9), QTime(11, 0)}},
        {"+ on another day, anniversary", birthdays, -1, 3, otherDay, {otherDay, QTime(9, 0)},
         {QDate(2026, 6, 19), QTime(11, 0)}},
        {"day's menu on today, to-do", kMyNotes, kToDoRow, 1, today, {today, QTime(13, 0)}, {today, QTime(13, 0)}},
        {"day's menu on another day, to-do", kMyNotes, kToDoRow, 1, otherDay, {otherDay, QTime(9, 0)},
         {otherDay, QTime(9, 0)}},
        {"day's menu on another day, anniversary", kMyNotes, kAnniversaryRow, 3, otherDay, {otherDay, QTime(9, 0)},
         {QDate(2026, 6, 19), QTime(11, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main()->showFolder(c.folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == c.folder && !list()->isLoading());
        if (c.menuRow < 0) {
            pickDay(c.day);
            if (HasFatalFailure())
                return;
            tap(list()->addButton());
        } else {
            pressDaysMenuRow(c.day, c.menuRow);
            if (HasFatalFailure())
                return;
        }
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && !editor()->session().isEditMode &&
                          editor()->memoData()->notetype() == c.kind);
        // An anniversary begins with its options: put away, then its title.
        if (shownPopover())
            pressEscape();
        ASSERT_EVENTUALLY(shownPopover() == nullptr);
        if (!editor()->titleField()->hasFocus())
            tap(editor()->titleField());
        ASSERT_EVENTUALLY(editor()->titleField()->hasFocus());
        type(QStringLiteral("Due %1").arg(&c - cases));
        shot(QStringLiteral("new-dated-item-%1").arg(&c - cases));
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving() && editor()->session().isEditMode);
        const int idx = editor()->memoData()->idx();
        const std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->notetype(), c.kind);
        EXPECT_EQ(stored->nodate(), 0);
        const auto text = [](double t) { return QDateTime::fromSecsSinceEpoch(qint64(t)).toString(Qt::ISODate); };
        EXPECT_EQ(text(stored->duedate().value_or(0)), c.due.toString(Qt::ISODate));
        QString rings = QStringLiteral("never");
        for (const LocalNotification& n : NotificationScheduler::shared().scheduledLocalNotifications())
            if (n.todoEvent() == QString::number(idx))
                rings = text(n.fireDate());
        EXPECT_EQ(rings, c.alarm.toString(Qt::ISODate));
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        tap(list()->calendarButton());
        ASSERT_EVENTUALLY(!list()->isCalendarOpen());
    }
}
