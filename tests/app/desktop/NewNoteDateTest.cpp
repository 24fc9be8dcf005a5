// A note made with the list's + in the running app: with the list's month
// calendar on a day it is made at a time of that day (now for today, 09:00
// for another day), never at the midnight the calendar's day starts with;
// with the calendar closed it is made now.

#include "AppFixture.h"
#include "Eventually.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/monthlayout/MonthPageMetrics.h"
#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/core/Clock.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QDateTime>
#include <QTest>
#include <QWindow>

namespace {

constexpr int kMyNotes = 1;   // the first folder of a new store

class NewNoteDate : public AppFixture {
protected:
    void click(QWidget* w, const QPoint& at)
    {
        ASSERT_TRUE(w && w->isVisible());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, w->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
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
    // Opens the list's calendar with its button and clicks the day's cell.
    void pickDay(const QDate& day)
    {
        tap(list()->calendarButton());
        ASSERT_EVENTUALLY(list()->isCalendarOpen());
        auto* calendar = list()->findChild<CalendarView*>();
        ASSERT_TRUE(calendar);
        MonthCalendarSubView* page = calendar->monthView()->currentPageView();
        ASSERT_TRUE(page);
        const int cell = page->grid().cellOfDate(day);
        ASSERT_GE(cell, 0);
        click(page, page->metrics().cellRect(cell).center().toPoint());
        ASSERT_EVENTUALLY(list()->selectedCalendarDate().has_value() && !list()->isLoading());
        ASSERT_EQ(QDateTime::fromSecsSinceEpoch(qint64(*list()->selectedCalendarDate())).date(), day);
    }
};

double at(const QDate& day, int hour) { return double(QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch()); }

} // namespace

TEST_F(NewNoteDate, APlusOnTheListsCalendarDayMakesTheNoteAtATimeOfThatDay)
{
    const QDate today = QDate::currentDate();
    const QDate otherDay(today.year(), today.month(), today.day() == 15 ? 16 : 15);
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
