// A day picked in the open month calendar while the folder's items change, in
// both orientations: a line typed in the quick-entry bar, a listed note
// dragged onto another folder's tile and one dragged onto another day of the
// month. The calendar reloads its marks each time, and the day stays picked
// there while the list stays filtered to it: the two never disagree.

#include "Eventually.h"
#include "MonthOnList.h"

#include "calendar/month/MonthCalendarSubView.h"
#include "list/drag/ListDrag.h"
#include "list/quick/QuickNoteView.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

class PickedDayKept : public InBothOrientations<MonthOnList> {
protected:
    void SetUp() override
    {
        InBothOrientations<MonthOnList>::SetUp();
        if (HasFatalFailure())
            return;
        picked = dayOfThisMonth(2);
        otherDay = dayOfThisMonth(9);
        ASSERT_GT(addDatedItem(0, QStringLiteral("Harbor lesson"), harbor, picked), 0);
        ferry = addDatedItem(0, QStringLiteral("Ferry times"), harbor, picked);
        ASSERT_GT(ferry, 0);
        ASSERT_GT(addDatedItem(0, QStringLiteral("Tide table"), harbor, otherDay), 0);
        refreshTiles();
    }

    QWidget* viewport() const { return list()->table()->viewport(); }
    bool settled() const { return list()->folderIdx() == harbor && !list()->isLoading(); }
    // The day the list is filtered to, and the day the calendar shows picked.
    std::optional<QDate> listDay() const
    {
        const std::optional<double> d = list()->selectedCalendarDate();
        if (!d)
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(qint64(*d)).date();
    }
    std::optional<QDate> calendarDay() const
    {
        MonthCalendarSubView* p = page();
        if (!p || p->selectedDayPos() < 0)
            return std::nullopt;
        return p->selectedDay();
    }

    // Types the line into the quick-entry bar on the window and presses Return.
    void typeQuickLine(const QString& ascii)
    {
        ASSERT_TRUE(list()->quickEntry() && list()->quickEntry()->bar());
        QLineEdit* field = list()->quickEntry()->bar()->textField();
        tap(field);
        ASSERT_TRUE(field->hasFocus());
        for (QChar c : ascii)
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QTest::keyClick(top()->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The listed note's row in the window, scrolled into view.
    std::optional<QPoint> rowOf(const QString& title)
    {
        NoteTable* table = list()->table();
        for (int s = 0; s < table->sectionCount(); ++s)
            for (int r = 0; r < table->rowCount(s); ++r)
                for (const Data_Note* item : table->rowItems({s, r})) {
                    if (item->title() != title)
                        continue;
                    table->scrollToRow({s, r}, true);
                    QCoreApplication::processEvents();
                    const QPoint at = table->rectForRow({s, r}).center() - QPoint(0, table->contentOffset());
                    return viewport()->mapTo(top(), at);
                }
        return std::nullopt;
    }
    // Press on the row and hold until the drag starts, move in steps, release
    // over the target: the mouse on the window, as a user drags.
    void drag(const QString& title, QWidget* target, QPoint targetPoint)
    {
        const std::optional<QPoint> from = rowOf(title);
        ASSERT_TRUE(from.has_value()) << title.toStdString();
        dragRowTo(*from, target, targetPoint);
    }

    QDate picked;
    QDate otherDay;
    int ferry = -1;
};

} // namespace

TEST_P(PickedDayKept, TheCalendarKeepsTheDayTheListIsFilteredTo)
{
    main()->showFolder(harbor);
    ASSERT_EVENTUALLY(settled());
    tap(list()->calendarButton());
    ASSERT_EVENTUALLY(list()->isCalendarOpen() && page() && marksOn(picked).contains(QStringLiteral("Ferry times")));
    pickDay(picked);
    ASSERT_EVENTUALLY(settled() && lists(QStringLiteral("Harbor lesson")) && !lists(QStringLiteral("Tide table")));
    ASSERT_EQ(listDay(), picked);
    ASSERT_EQ(calendarDay(), picked);

    struct Case {
        const char* how;
        std::function<void()> change;    // what the user does
        std::function<bool()> reloaded;  // the list and the month show the change
    };
    const Case cases[] = {
        {"a line typed in the quick-entry bar",
         [this] { typeQuickLine(QStringLiteral("Rope")); },
         [this] { return lists(QStringLiteral("Rope")) && marksOn(picked).contains(QStringLiteral("Rope")); }},
        {"a listed note dropped on another folder's tile",
         [this] {
             FolderItem* tile = folders()->itemForFolder(invoices);
             ASSERT_TRUE(tile && tile->isVisible());
             drag(QStringLiteral("Ferry times"), tile, tile->rect().center());
         },
         [this] {
             return gDBAccess->getNoteWithIdx(ferry)->folderidx() == invoices &&
                    !lists(QStringLiteral("Ferry times")) && !marksOn(picked).contains(QStringLiteral("Ferry times"));
         }},
        {"a listed note dropped on another day of the month",
         [this] {
             MonthCalendarSubView* p = page();
             ASSERT_TRUE(p);
             const std::optional<QPoint> cell = dayCentre(otherDay);
             ASSERT_TRUE(cell.has_value());
             drag(QStringLiteral("Harbor lesson"), p, *cell);
         },
         [this] {
             return !lists(QStringLiteral("Harbor lesson")) &&
                    marksOn(otherDay).contains(QStringLiteral("Harbor lesson"));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.change();
        ASSERT_EVENTUALLY(settled() && c.reloaded());
        shot(QStringLiteral("picked-day-kept-%1").arg(++n));
        // The list is still filtered to the picked day, and the calendar
        // still shows that day picked.
        EXPECT_EQ(listDay(), picked);
        EXPECT_EQ(calendarDay(), picked);
        EXPECT_FALSE(lists(QStringLiteral("Tide table")));
    }
}

VQ_IN_BOTH_ORIENTATIONS(PickedDayKept);
