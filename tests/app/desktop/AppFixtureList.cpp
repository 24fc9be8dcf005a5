// The fixture's presses on the note list: a Today tab, a row dragged. Apart
// from AppFixture.cpp, whose settings tables name their own table index.

#include "AppFixture.h"

#include "Eventually.h"

#include "list/drag/ListDrag.h"
#include "list/model/TodoTabs.h"
#include "list/rows/TileRow.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/TodoMenuView.h"
#include "toolkit/controls/SegmentControl.h"

#include <QTest>
#include <QWindow>

// Presses and drags on the note list go in as mouse events, and the waits between them watch the
// list's own state instead of a fixed delay. listItemPlace turns a title into a point of the
// top-level window, the coordinates dragRowTo expects in `from`.
void AppFixture::clickTodayTab(int tab)
{
    ASSERT_TRUE(list()->todoMenu());
    SegmentControl* tabs = list()->todoMenu()->segment();
    const bool other = TodoTabs::currentTab() != tab;
    // Read before the click, so that a load finishing quickly still counts as a rise.
    const int shown = list()->completionCount();
    // The middle of one of five equal segments: tab 2 gives 2.5 / 5, half the width.
    clickAt(tabs, QPoint(int(tabs->width() * (tab + 0.5) / 5), tabs->height() / 2));
    // A tab already current need not load again, so the higher count is asked for only when the
    // tab changes.
    ASSERT_EVENTUALLY(TodoTabs::currentTab() == tab && (!other || list()->completionCount() > shown) &&
                      !list()->isLoading());
}

void AppFixture::dragRowTo(const QPoint& from, QWidget* target, const QPoint& targetPoint)
{
    QWindow* w = top()->windowHandle();
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Moving before the table holds the row would not start the drag from a held row.
    ASSERT_EVENTUALLY(list()->table()->holdsRow());
    const QPoint start = from + QPoint(6, 0);
    QTest::mouseMove(w, start);
    ASSERT_EVENTUALLY(list()->drag()->isDragging());
    const QPoint to = target->mapTo(top(), targetPoint);
    // Eighths of the way from `start`; the last, 8/8, lands exactly on `to`, where the button is
    // released.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(w, start + (to - start) * i / 8);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

std::optional<QPoint> AppFixture::listItemPlace(const QString& title)
{
    NoteTable* table = list()->table();
    // With duplicate titles the first match in section, row and item order wins.
    for (int s = 0; s < table->sectionCount(); ++s)
        for (int r = 0; r < table->rowCount(s); ++r) {
            const QList<const Data_Note*> items = table->rowItems({s, r});
            for (int k = 0; k < items.size(); ++k) {
                if (items[k]->title() != title)
                    continue;
                table->scrollToRow({s, r}, true);
                QCoreApplication::processEvents();
                const QRect row = table->rectForRow({s, r});
                QPointF p = QRectF(row).center();
                // In modes 0 and 5 a row holds several tiles, so `k` picks the tile; otherwise the
                // row's centre serves.
                if (table->viewMode() == 0 || table->viewMode() == 5)
                    p = QPointF(row.topLeft()) + TileRow::tileOrigin(k, table->viewMode() == 5) +
                        QPointF(TileRow::kTileW / 2, TileRow::kTileH / 2);
                // Row rectangles ignore scrolling: a centre at y 900 with offset 700 lies at 200
                // in the viewport. The offset is therefore read after the scroll.
                return table->viewport()->mapTo(top(), QPoint(int(p.x()), int(p.y()) - table->contentOffset()));
            }
        }
    return std::nullopt;
}
