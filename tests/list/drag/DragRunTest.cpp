// A drag run on a real store: the list in the Today folder and the folder
// panel beside it, joined as the main screen joins them. A to-do is dragged
// onto the "Tomorrow" tab, onto the trash and onto a folder tile.

#include "PanelTestSupport.h"
#include "Eventually.h"
#include "WriterGate.h"

#include "list/drag/DragItem.h"
#include "list/drag/DragPopup.h"
#include "list/drag/ListDrag.h"
#include "list/view/ListHost.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/TodoMenuView.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

// The main screen's part: drag reports go to the panel; a date drop refreshes it.
class RunHost : public ListHost {
public:
    void listResponse(int code, int info, double info2, double) override { codes.append({code, info, info2}); }
    void setCurrentFolderIdx(int) override {}
    void setNoteDataChanged(bool changed) override { noteDataChanged = changed; }
    int noFolderNoteCount() const override { return 0; }
    bool dragInfo(int noteIdx, int folderIdx, int info, double x, double y) override
    {
        if (info == 3) {
            panel->resetFolderInfoForDragNote(folderIdx);
            return true;
        }
        return panel->setDrag(noteIdx, folderIdx, info, float(x), float(y));
    }
    FolderView* panel = nullptr;
    bool noteDataChanged = false;
    struct Code { int code, info; double info2; };
    QList<Code> codes;
};

class DragRunTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Clock::setFixed(*gFunction->getDateFromDay(2026, 12, 12, 10, 0));
        gFunction->resetToday();
        gSettings.OPT_TODAYMODE = 0;
        folderA = addFolder(QStringLiteral("Errands"));
        folderB = addFolder(QStringLiteral("Garden"));
        screen = std::make_unique<QWidget>();
        screen->resize(360 + 446, 1004);
        panel = new FolderView(true, screen.get());
        panel->setGeometry(0, 0, 360, 1004);
        host.panel = panel;
        panel->loadFolderList();
        panel->loadFolderItems(true);
        list = new ListView(QRect(360, 0, 446, 1004), nullptr, &host, screen.get());
        screen->show();
    }
    void TearDown() override
    {
        screen.reset();
        Clock::reset();
        PanelTest::TearDown();
    }
    bool waitShown(int count)
    {
        QElapsedTimer t;
        t.start();
        while (list->completionCount() < count && t.elapsed() < 10000)
            QTest::qWait(5);
        QTest::qWait(100);
        return list->completionCount() >= count;
    }
    int addTodo(const QString& title, int folder, double due)
    {
        Data_Note n;
        n.setNoteType(1);
        n.setFolderidx(folder);
        n.setTitle(title);
        n.setNodate(0);
        n.setDuedate(due);
        n.setRegdate(Clock::now() - 3600);
        const auto stored = gDBAccess->insertNoteWithNoteData(n, title, title);
        return stored ? stored->idx() : -1;
    }
    // A plain note, stored an hour ago.
    std::optional<Data_Note> addPlain(const QString& title, int folder)
    {
        Data_Note n;
        n.setFolderidx(folder);
        n.setTitle(title);
        n.setRegdate(Clock::now() - 3600);
        return gDBAccess->insertNoteWithNoteData(n, title, title);
    }
    // The table content point for the pointer at (x, y) of the list panel,
    // where the drag image sits.
    QPointF tablePoint(double x, double y) const
    {
        return QPointF(x - list->table()->x(), y + list->table()->contentOffset() - list->table()->y());
    }
    // The table content point with the pointer over a point of a tile.
    QPointF pointForTile(const FolderItem* tile, QPoint at) const
    {
        const QPoint inList = list->mapFrom(screen.get(), tile->mapTo(screen.get(), at));
        return tablePoint(inList.x(), inList.y());
    }
    void png(const QString& name)
    {
        QCoreApplication::processEvents();
        QImage img(screen->size(), QImage::Format_ARGB32);
        img.fill(QColor(70, 62, 56));
        QPainter p(&img);
        screen->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.end();
        EXPECT_TRUE(img.save(testOutputDir(QStringLiteral("list")) + QLatin1Char('/') + name));
    }

    int folderA = 0, folderB = 0;
    RunHost host;
    std::unique_ptr<QWidget> screen;
    FolderView* panel = nullptr;
    ListView* list = nullptr;
};

TEST_F(DragRunTest, ATodoLandsOnTheTomorrowTabAndThenInAFolder)
{
    const double due = *gFunction->getDateFromDay(2026, 12, 12, 15, 30);
    const int idx = addTodo(QStringLiteral("Buy seeds"), folderA, due);
    ASSERT_GT(idx, 0);
    list->changeFolder(-2);
    ASSERT_TRUE(waitShown(1));
    ASSERT_TRUE(list->todoMenu());
    const Data_Note item = *gDBAccess->getNoteWithIdx(idx);
    ListDrag* drag = list->drag();

    // Hold, then over the "Tomorrow" tab: the hint bubble shows.
    const QRect bar = list->todoMenu()->geometry();
    const double tabX = bar.x() + 2 * 86 + 43;
    const double tabY = bar.y() + bar.height() / 2.0;
    drag->responseDragCell(1, tablePoint(200, 400), item);
    ASSERT_TRUE(drag->isDragging());
    ASSERT_TRUE(drag->dragItem());
    drag->responseDragCell(2, tablePoint(tabX, tabY), item);
    EXPECT_EQ(list->todoMenu()->overedTabIdx(), 2);
    ASSERT_TRUE(drag->dragPopup());
    EXPECT_TRUE(drag->dragPopup()->isShowPopup());
    EXPECT_FALSE(drag->dragTargetState());   // shrunk over a target
    png(QStringLiteral("drag_over_today_tab.png"));

    drag->responseDragCell(0, tablePoint(tabX, tabY), item);
    // The store writes on its worker; the list follows once it did.
    ASSERT_EVENTUALLY(host.noteDataChanged);
    const Data_Note tomorrow = *gDBAccess->getNoteWithIdx(idx);
    EXPECT_EQ(*tomorrow.duedate(), *gFunction->getDateFromDay(2026, 12, 13, 15, 30));
    EXPECT_EQ(tomorrow.folderidx(), folderA);
    EXPECT_TRUE(host.noteDataChanged);
    ASSERT_TRUE(waitShown(2));
    EXPECT_FALSE(drag->isDragging());

    // Over the trash (portrait): the trash opens; lifting asks; "Cancel" keeps it.
    ScriptedAlerts alerts;
    drag->responseDragCell(1, tablePoint(200, 400), tomorrow);
    drag->responseDragCell(2, tablePoint(400, 950), tomorrow);
    EXPECT_TRUE(drag->trashMachine().overTrash());
    EXPECT_TRUE(list->openTrashImage()->isVisible());
    png(QStringLiteral("drag_over_trash.png"));
    drag->responseDragCell(0, tablePoint(400, 950), tomorrow);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    alerts.answer(1);
    EXPECT_TRUE(gDBAccess->getNoteWithIdx(idx));
    EXPECT_FALSE(list->openTrashImage()->isVisible());
    drag->cancelDrag();

    // Onto the "Garden" tile of the folder panel.
    FolderItem* tile = panel->itemForFolder(folderB);
    ASSERT_TRUE(tile);
    const QPointF over = pointForTile(tile, tile->rect().center());
    drag->responseDragCell(1, tablePoint(200, 400), tomorrow);
    drag->responseDragCell(2, over, tomorrow);
    EXPECT_FALSE(drag->dragTargetState());
    EXPECT_EQ(tile->dropAlpha(), 1.0);
    png(QStringLiteral("drag_over_folder_tile.png"));
    drag->responseDragCell(0, over, tomorrow);
    writesSettled();
    const Data_Note moved = *gDBAccess->getNoteWithIdx(idx);
    EXPECT_EQ(moved.folderidx(), folderB);
    EXPECT_EQ(*moved.regdate(), Clock::now());
}

TEST_F(DragRunTest, EscapeCancelsADragAndPutsTheRowBack)
{
    const int idx = addTodo(QStringLiteral("Water plants"), folderA, *gFunction->getDateFromDay(2026, 12, 12, 18, 0));
    list->changeFolder(-2);
    ASSERT_TRUE(waitShown(1));
    const Data_Note item = *gDBAccess->getNoteWithIdx(idx);
    ListDrag* drag = list->drag();
    drag->responseDragCell(1, tablePoint(200, 400), item);
    drag->responseDragCell(2, tablePoint(400, 950), item);
    ASSERT_TRUE(drag->isDragging());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &esc);
    EXPECT_FALSE(drag->isDragging());
    EXPECT_FALSE(drag->draggedNote());
    EXPECT_FALSE(list->openTrashImage()->isVisible());
    // The lift that follows does nothing.
    drag->responseDragCell(0, tablePoint(400, 950), item);
    EXPECT_EQ(*gDBAccess->getNoteWithIdx(idx)->duedate(), *item.duedate());
    // The main screen pages again.
    ASSERT_FALSE(host.codes.isEmpty());
    EXPECT_EQ(host.codes.last().code, 9);
    EXPECT_EQ(host.codes.last().info, 0);
}

// "Options" from the later menu on a plain note: it is stored as a to-do
// first, then its options open; a refused write opens nothing and says so.
TEST_F(DragRunTest, OptionsOnAPlainNoteStoreTheToDoFirst)
{
    struct Case {
        const char* name;
        bool refuse;
    };
    for (const Case c : {Case{"stored", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.name);
        ScriptedAlerts alerts;
        host.codes.clear();
        const auto stored = addPlain(QStringLiteral("Call the plumber"), folderA);
        ASSERT_TRUE(stored);
        const int idx = stored->idx();
        if (c.refuse) {
            ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }
        auto optionsOpened = [&] {
            for (const RunHost::Code& code : host.codes)
                if (code.code == 0 && code.info == idx && code.info2 == 1.0)
                    return true;
            return false;
        };
        ListDrag* drag = list->drag();
        drag->responseDragCell(1, tablePoint(200, 400), *stored);
        {
            WriterGate busy;   // the screen does not wait for the store
            drag->changeTodoStatus(1, 6);
            EXPECT_FALSE(optionsOpened());
        }
        writesSettled();
        if (c.refuse) {
            ASSERT_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("store_write_failed")));
            EXPECT_FALSE(optionsOpened());
            EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->notetype(), 0);
            ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER refuse")));
        } else {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_TRUE(optionsOpened());
            EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->notetype(), 1);
        }
        drag->cancelDrag();
    }
}

// A plain note dropped on a folder tile and, before the store has the move,
// changed from the later menu (made a to-do for its options, given a date or
// a status): the change is made of the note as stored then, so the move is
// kept.
TEST_F(DragRunTest, LaterMenuChangeAfterAMoveStillOnItsWayKeepsTheMove)
{
    struct Case {
        const char* name;
        int row;   // of the later menu
        int status;
        bool dated;
        bool opensOptions;
    };
    const Case cases[] = {
        {"options", 6, 0, false, true},
        {"one day later", 0, 0, true, false},
        {"waiting", 5, -5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAlerts alerts;
        host.codes.clear();
        const auto stored = addPlain(QStringLiteral("Paint the fence"), folderA);
        ASSERT_TRUE(stored);
        const int idx = stored->idx();
        ListDrag* drag = list->drag();
        drag->responseDragCell(1, tablePoint(200, 400), *stored);
        {
            WriterGate busy;   // both wait behind a long write
            panel->dropNoteIdx(idx, folderB);
            drag->changeTodoStatus(1, c.row);
        }
        writesSettled();
        EXPECT_TRUE(alerts.isEmpty());
        const Data_Note after = *gDBAccess->getNoteWithIdx(idx);
        EXPECT_EQ(after.folderidx(), folderB);
        EXPECT_EQ(after.notetype(), 1);
        EXPECT_EQ(after.status(), c.status);
        if (c.dated) {
            ASSERT_TRUE(after.duedate());
            EXPECT_GT(*after.duedate(), Clock::now());
        }
        bool optionsOpened = false;
        for (const RunHost::Code& code : host.codes)
            optionsOpened = optionsOpened || (code.code == 0 && code.info == idx && code.info2 == 1.0);
        EXPECT_EQ(optionsOpened, c.opensOptions);
        drag->cancelDrag();
    }
}

TEST_F(DragRunTest, DeviceItemsAreRefusedByTheFolderPanel)
{
    ScriptedAlerts alerts;
    panel->dropNoteIdx(-5, folderB);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("37_25")));
}

} // namespace
