// Dragging a note out of the list in the running app, with the mouse as a
// user drags it: held still a moment, moved, released. The note lands on
// the day or Today tab under the pointer, the drag image stays under the
// pointer, and a click never leaves a drag behind.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/month/PagingScroller.h"
#include "list/drag/DragItem.h"
#include "list/drag/ListDrag.h"
#include "list/model/TodoTabs.h"
#include "list/rows/TileRow.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/TodoMenuView.h"
#include "platform/core/Clock.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/controls/SegmentControl.h"

#include <QDateTime>
#include <QLabel>
#include <QTest>

namespace {

double at(const QDate& day, int hour, int minute)
{
    return double(QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch());
}

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight still drops on the days and tabs it means.
const QDate kToday(2031, 3, 12);

class DragDrop : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    NoteTable* table() const { return list()->table(); }
    QWidget* viewport() const { return table()->viewport(); }
    CalendarView* calendar() const { return list()->findChild<CalendarView*>(); }

    int addNote(const QString& title, int kind, double createdate, std::optional<double> due = std::nullopt)
    {
        Data_Note note;
        note.setTitle(title);
        note.setFolderidx(0);
        note.setNoteType(kind);
        note.setCreatedate(createdate);
        note.setRegdate(Clock::now());
        if (due) {
            note.setDuedate(*due);
            note.setNodate(0);
        }
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, title, title);
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->idx() : -1;
    }
    bool loaded(int folder) const { return list()->folderIdx() == folder && !list()->isLoading(); }
    // Shows the folder afresh so that notes written to the store show.
    void showFolder(int folder)
    {
        main()->showFolder(folder == -1 ? 0 : -1);
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(loaded(folder));
    }

    // The note's place in the table's viewport, scrolled into view: the
    // middle of its row, or of its tile.
    std::optional<QPoint> placeOf(const QString& title)
    {
        for (int s = 0; s < table()->sectionCount(); ++s)
            for (int r = 0; r < table()->rowCount(s); ++r) {
                const QList<const Data_Note*> items = table()->rowItems({s, r});
                for (int k = 0; k < items.size(); ++k) {
                    if (items[k]->title() != title)
                        continue;
                    table()->scrollToRow({s, r}, true);
                    QCoreApplication::processEvents();
                    const QRect row = table()->rectForRow({s, r});
                    QPointF at = QRectF(row).center();
                    if (table()->viewMode() == 0 || table()->viewMode() == 5)
                        at = QPointF(row.topLeft()) + TileRow::tileOrigin(k, table()->viewMode() == 5) +
                             QPointF(TileRow::kTileW / 2, TileRow::kTileH / 2);
                    return QPoint(int(at.x()), int(at.y()) - table()->contentOffset());
                }
            }
        return std::nullopt;
    }
    // A point of another widget in the viewport's coordinates.
    QPoint inViewport(QWidget* w, QPointF p) const
    {
        return viewport()->mapFrom(window(), w->mapTo(window(), p.toPoint()));
    }
    // The card is a child of the top-level window, which may hold the
    // interface below its menu bar: compared on the screen.
    QPoint onScreen(QPoint viewportPos) const { return viewport()->mapToGlobal(viewportPos); }
    static QPoint cardCentre(const DragItem* card) { return card->mapToGlobal(QRectF(card->rect()).center().toPoint()); }

    // Press and hold until the drag starts, as a user does.
    void pressAndHold(QPoint at)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at);
        ASSERT_EVENTUALLY(table()->holdsRow());
        QTest::mouseMove(viewport(), at + QPoint(6, 0));
        ASSERT_EVENTUALLY(list()->drag()->isDragging());
    }
    // Moves in steps, as the window system reports a moving mouse.
    void moveTo(QPoint from, QPoint to)
    {
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(viewport(), from + (to - from) * i / 8);
    }
    void release(QPoint at) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at); }
    QDate storedCreateDay(int idx) const
    {
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        return n && n->createdate() ? QDateTime::fromSecsSinceEpoch(qint64(*n->createdate())).date() : QDate();
    }
};

} // namespace

// Released over a day of the month calendar, the note lands on that day,
// in both orientations and on a month paged to.
TEST_F(DragDrop, TheNoteLandsOnTheDayUnderThePointer)
{
    struct Case {
        const char* name;
        InterfaceOrientation orientation;
        int pages;      // months paged from this one
        int dayOfMonth;
    };
    const Case cases[] = {
        {"landscape, this month, the 16th", InterfaceOrientation::LandscapeRight, 0, 16},
        {"portrait, this month, the 16th", InterfaceOrientation::Portrait, 0, 16},
        {"landscape, this month, the 1st", InterfaceOrientation::LandscapeRight, 0, 1},
        {"landscape, next month, the 27th", InterfaceOrientation::LandscapeRight, 1, 27},
        {"portrait, next month, the 3rd", InterfaceOrientation::Portrait, 1, 3},
        {"portrait, last month, the 22nd", InterfaceOrientation::Portrait, -1, 22},
    };
    const QDate today = kToday;
    const int idx = addNote(QStringLiteral("parcel"), 0, at(today.addDays(-40), 12, 0));
    ASSERT_GT(idx, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->mainWindow()->rotateTo(c.orientation);
        showFolder(0);
        if (!list()->isCalendarOpen())
            list()->topBar()->OnCalendar();
        ASSERT_TRUE(calendar());
        MonthCalendarScrollView* pager = calendar()->monthView();
        ASSERT_EVENTUALLY(!pager->scroller()->isAnimating());
        const int start = pager->currentPage();
        for (int i = 0; i != c.pages; i += c.pages > 0 ? 1 : -1) {
            const int before = pager->currentPage();
            wheel(pager->currentPageView(), pager->currentPageView()->rect().center(),
                  QPoint(0, c.pages > 0 ? -120 : 120));
            ASSERT_EVENTUALLY(pager->currentPage() != before && !pager->scroller()->isAnimating());
        }
        ASSERT_EQ(pager->currentPage(), start + c.pages);
        ASSERT_EVENTUALLY(loaded(0));
        const QDate month = today.addMonths(c.pages);
        const QDate day(month.year(), month.month(), c.dayOfMonth);
        MonthCalendarSubView* page = pager->currentPageView();
        const int cell = page->grid().cellOfDate(day);
        ASSERT_GE(cell, 0);

        const std::optional<QPoint> from = placeOf(QStringLiteral("parcel"));
        ASSERT_TRUE(from.has_value());
        // Towards the cell's left edge: the whole cell is the day's.
        const QRectF cellRect = page->metrics().cellRect(cell);
        const QPoint to = inViewport(page, QPointF(cellRect.left() + 3, cellRect.center().y()));
        pressAndHold(*from);
        moveTo(*from + QPoint(6, 0), to);
        shot(QStringLiteral("drag-over-day-%1").arg(c.orientation == InterfaceOrientation::Portrait ? "portrait"
                                                                                                     : "landscape"));
        release(to);
        ASSERT_EVENTUALLY(storedCreateDay(idx) == day);
        EXPECT_FALSE(list()->drag()->isDragging());
        list()->topBar()->OnCalendar();   // closed for the next case
        ASSERT_FALSE(list()->isCalendarOpen());
    }
}

// Moved sideways onto a folder of the folder panel, the drag stays a drag
// (the main screen does not page) and the note goes into that folder.
TEST_F(DragDrop, TheNoteGoesIntoTheFolderUnderThePointer)
{
    const QDate today = kToday;
    const int idx = addNote(QStringLiteral("parcel"), 0, at(today.addDays(-40), 12, 0));
    ASSERT_GT(idx, 0);
    auto* panel = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_TRUE(panel);
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(o == InterfaceOrientation::Portrait ? "portrait" : "landscape");
        app->mainWindow()->rotateTo(o);
        showFolder(0);
        ASSERT_FALSE(panel->folderItems().isEmpty());
        FolderItem* tile = panel->folderItems().first();
        const int folder = tile->folderData().idx();
        const std::optional<QPoint> from = placeOf(QStringLiteral("parcel"));
        ASSERT_TRUE(from.has_value());
        const QPointF mainOffset = main()->scrollView()->contentOffset();
        const QPoint to = inViewport(tile, QRectF(tile->rect()).center());
        pressAndHold(*from);
        moveTo(*from + QPoint(6, 0), to);
        EXPECT_TRUE(list()->drag()->isDragging());
        EXPECT_EQ(main()->scrollView()->contentOffset(), mainOffset);
        EXPECT_EQ(tile->dropAlpha(), 1.0);
        release(to);
        ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(idx)->folderidx() == folder);
        EXPECT_FALSE(list()->drag()->isDragging());
        // Back out of the folder for the next round.
        Data_Note n = *gDBAccess->getNoteWithIdx(idx);
        n.setFolderidx(0);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, false));
    }
}

// Over a Today tab the tab lights up; released there, the to-do takes that
// tab's day and keeps its time.
TEST_F(DragDrop, ATodayTabLightsUnderThePointerAndTheDropGivesItsDay)
{
    struct Case {
        const char* name;
        InterfaceOrientation orientation;
        int tab;
        int dayFromToday;   // the due day the drop gives
    };
    const Case cases[] = {
        {"landscape, onto Today", InterfaceOrientation::LandscapeRight, 1, 0},
        {"portrait, onto Tomorrow", InterfaceOrientation::Portrait, 2, 1},
        {"portrait, onto Today", InterfaceOrientation::Portrait, 1, 0},
    };
    const QDate today = kToday;
    const int idx =
        addNote(QStringLiteral("return the books"), 1, at(today.addDays(-3), 9, 0), at(today.addDays(2), 15, 30));
    ASSERT_GT(idx, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->mainWindow()->rotateTo(c.orientation);
        showFolder(-2);
        ASSERT_TRUE(list()->todoMenu());
        list()->todoMenu()->setSelectTab(0);
        ASSERT_EVENTUALLY(TodoTabs::currentTab() == 0 && loaded(-2));
        const std::optional<QPoint> from = placeOf(QStringLiteral("return the books"));
        ASSERT_TRUE(from.has_value());
        SegmentControl* tabs = list()->todoMenu()->segment();
        const QPoint to = inViewport(tabs, QPointF(tabs->width() * (c.tab + 0.5) / 5, tabs->height() / 2.0));
        pressAndHold(*from);
        moveTo(*from + QPoint(6, 0), to);
        EXPECT_EQ(list()->todoMenu()->overedTabIdx(), c.tab);
        EXPECT_EQ(tabs->overIdx(), c.tab);
        shot(QStringLiteral("drag-over-tab-%1").arg(c.orientation == InterfaceOrientation::Portrait ? "portrait"
                                                                                                     : "landscape"));
        release(to);
        const double due = at(today.addDays(c.dayFromToday), 15, 30);
        ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(idx)->duedate() == due);
        EXPECT_EQ(list()->todoMenu()->overedTabIdx(), -1);
        // The trash shown during the drag goes with it.
        EXPECT_FALSE(list()->trashImage()->isVisible());
        EXPECT_FALSE(list()->openTrashImage()->isVisible());
        EXPECT_FALSE(list()->drag()->isDragging());
    }
}

// The card follows the pointer by the point it was picked up at, over the
// list, the calendar and the folder panel, full size or shrunk.
TEST_F(DragDrop, TheDragImageStaysUnderThePointer)
{
    const QDate today = kToday;
    addNote(QStringLiteral("parcel"), 0, at(today.addDays(-40), 12, 0));
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(o == InterfaceOrientation::Portrait ? "portrait" : "landscape");
        app->mainWindow()->rotateTo(o);
        showFolder(0);
        if (!list()->isCalendarOpen())
            list()->topBar()->OnCalendar();
        const std::optional<QPoint> from = placeOf(QStringLiteral("parcel"));
        ASSERT_TRUE(from.has_value());
        pressAndHold(*from);
        DragItem* card = list()->drag()->dragItem();
        ASSERT_TRUE(card);
        EXPECT_LE((cardCentre(card) - onScreen(*from + QPoint(6, 0))).manhattanLength(), 1);
        MonthCalendarSubView* page = calendar()->monthView()->currentPageView();
        const QPoint stops[] = {
            *from + QPoint(40, 30),                                            // over the list
            inViewport(page, page->metrics().cellRect(10).center()),           // over a day: shrunk
            QPoint(viewport()->width() / 2, viewport()->height() - 20),        // back over the list
        };
        QPoint last = *from + QPoint(6, 0);
        for (const QPoint& p : stops) {
            moveTo(last, p);
            last = p;
            EXPECT_LE((cardCentre(card) - onScreen(p)).manhattanLength(), 1) << p.x() << "," << p.y();
        }
        shot(QStringLiteral("drag-card-%1").arg(o == InterfaceOrientation::Portrait ? "portrait" : "landscape"));
        QTest::keyClick(window(), Qt::Key_Escape);
        EXPECT_FALSE(list()->drag()->isDragging());
        release(last);
        list()->topBar()->OnCalendar();
    }
}

// A press held still and released drags nothing, and any drag ends when the
// button comes up, wherever the release goes.
TEST_F(DragDrop, AStillPressDragsNothingAndEveryDragEndsOnRelease)
{
    const QDate today = kToday;
    addNote(QStringLiteral("parcel"), 0, at(today.addDays(-40), 12, 0));
    showFolder(0);
    const std::optional<QPoint> from = placeOf(QStringLiteral("parcel"));
    ASSERT_TRUE(from.has_value());

    // Held well past the hold, not moved, released.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, *from);
    ASSERT_EVENTUALLY(table()->holdsRow());
    QTest::qWait(200);   // held on
    EXPECT_FALSE(list()->drag()->isDragging());
    EXPECT_FALSE(list()->drag()->dragItem());
    release(*from);
    EXPECT_FALSE(list()->drag()->isDragging());

    // A drag whose release reaches another widget than the row's table.
    pressAndHold(*from);
    moveTo(*from + QPoint(6, 0), *from + QPoint(60, 40));
    QWidget* elsewhere = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_TRUE(elsewhere);
    QTest::mouseRelease(elsewhere, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EVENTUALLY(!list()->drag()->isDragging());
    EXPECT_FALSE(list()->drag()->dragItem());
}

// Rows reloaded under a pressed pointer (a search closing, a filter cleared)
// leave that press without a row: it drags nothing and opens nothing.
TEST_F(DragDrop, APressOnRowsThatChangeUnderItDragsNothing)
{
    const QDate today = kToday;
    for (int i = 0; i < 6; ++i)
        addNote(QStringLiteral("note %1").arg(i), 0, at(today.addDays(-40 - i), 12, 0));
    showFolder(0);
    const std::optional<QPoint> from = placeOf(QStringLiteral("note 3"));
    ASSERT_TRUE(from.has_value());
    const int reloads = list()->completionCount();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, *from);
    list()->onReloadList(true, false);
    ASSERT_EVENTUALLY(list()->completionCount() > reloads && !list()->isLoading());
    QTest::qWait(2 * 200);
    moveTo(*from, *from + QPoint(60, 40));
    EXPECT_FALSE(list()->drag()->isDragging());
    EXPECT_FALSE(list()->drag()->draggedNote().has_value());
    release(*from + QPoint(60, 40));
    EXPECT_FALSE(list()->drag()->isDragging());
    EXPECT_TRUE(main()->isEditorHidden());
}
