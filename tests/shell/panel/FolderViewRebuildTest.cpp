// A rebuild of the folder panel keeps its tiles, pager and page dots: after
// any change of the folders it must show exactly what a new panel shows.

#include "PanelTestSupport.h"
#include "Eventually.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/PageDots.h"
#include "shell/panel/TilePager.h"
#include "store/DBAccess.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A folder's stored row changed by f.
void changeFolder(int idx, const std::function<void(Data_Folder&)>& f)
{
    auto folder = gDBAccess->getFolderWithIdx(idx);
    ASSERT_TRUE(folder);
    f(*folder);
    ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(*folder));
}

void deleteFolder(int idx)
{
    auto folder = gDBAccess->getFolderWithIdx(idx);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(folder.get(), false));
}

// Everything a panel shows of its pages and tiles, one line each; the tiles
// page by page, each page's in the order they are stacked (they overlap).
std::string shown(FolderView& v)
{
    QStringList lines;
    lines << QStringLiteral("pages %1, dots %2 at %3, page %4, offset %5")
                 .arg(v.numberOfPages())
                 .arg(v.pageControl()->numberOfPages())
                 .arg(v.pageControl()->currentPage())
                 .arg(v.currentPage())
                 .arg(v.pager()->contentOffset());
    QList<FolderItem*> stacked;
    for (QObject* child : v.pager()->content()->children())
        if (auto* tile = qobject_cast<FolderItem*>(child); tile && !tile->isHidden())
            stacked << tile;
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](FolderItem* a, FolderItem* b) { return a->pageIdx() < b->pageIdx(); });
    for (FolderItem* t : stacked) {
        const QRect r = t->geometry();
        lines << QStringLiteral("%1 '%2' page %3%4 at %5,%6 %7x%8 count '%9' overdue '%10' key %11 counts %12 "
                                "badge %13 selected %14 drop %15")
                     .arg(t->folderData().idx())
                     .arg(t->folderData().title())
                     .arg(t->pageIdx())
                     .arg(t->isFirstOfPage() ? " first" : "")
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(t->countText(), t->overdueText())
                     .arg(t->keyVisible())
                     .arg(t->countsVisible())
                     .arg(t->badgeVisible())
                     .arg(t->selectionAlpha())
                     .arg(t->dropAlpha());
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

QImage picture(QWidget& v)
{
    QImage img(v.size(), QImage::Format_ARGB32);
    img.fill(QColor(70, 62, 56));
    QPainter p(&img);
    v.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

class FolderViewRebuildTest : public PanelTest {
protected:
    void TearDown() override
    {
        gSettings.OPT_PASSCODELOCK.clear();
        gSettings.animateTransitions = false;
        PanelTest::TearDown();
    }

    // A panel in a window of its own; drawn: its first frame is drawn
    // (every tile made at each rebuild), else it never is.
    std::unique_ptr<QWidget> makePanel(bool drawn, FolderView** panel)
    {
        auto window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        auto* v = new FolderView(false, window.get());
        v->setGeometry(0, 0, 340, 748);
        v->setDelegate(&rec);
        v->loadFolderList();
        v->loadFolderItems(true);
        if (drawn) {
            window->show();
            qsizetype tiles = 0;   // spacers (-2) have none
            for (const auto& f : gDBAccess->getFolderList().mid(1))
                tiles += f && f->type() != -2 ? 1 : 0;
            EXPECT_TRUE(QTest::qWaitFor([&] { return v->findChildren<FolderItem*>().size() == tiles; }));
        }
        *panel = v;
        return window;
    }

    RecordingDelegate rec;
};

struct Layout {
    const char* name;
    int folders;   // plain folders "F1"... made first, in ids
    // What the user did on the old tiles (selection, highlights, page).
    std::function<void(FolderView&, const QList<int>& ids)> before;
    // The folders' change; ids follows it (panel order).
    std::function<void(QList<int>& ids)> change;
    int selected;  // the position in ids a new panel shows selected, -1 none
    int page;      // the page shown after the rebuild
};

// Every layout in both a drawn and a never drawn panel: before the first
// frame only the shown page's tiles are there, kept tiles or not.
TEST_F(FolderViewRebuildTest, ARebuiltPanelShowsWhatANewPanelShows)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    auto select = [](int pos) {
        return [pos](FolderView& v, const QList<int>& ids) {
            v.itemForFolder(ids[pos])->touchEndedAt(QPointF(100, 40));
        };
    };
    const Layout layouts[] = {
        {"the same folders, read again, a note added", 6, select(2),
         [this](QList<int>& ids) { addNote(0, ids[4], QStringLiteral("new")); }, 2, 0},
        {"a folder locked, another's theme and icon changed", 6, select(1),
         [](QList<int>& ids) {
             changeFolder(ids[1], [](Data_Folder& f) { f.setLock(true); });
             changeFolder(ids[3], [](Data_Folder& f) {
                 f.setThemeidx(7);
                 f.setIconidx(3);
             });
         },
         1, 0},
        {"folders removed: the selected tile's widget shows another folder", 20, select(3),
         [](QList<int>& ids) {
             for (int pos : {3, 2, 0}) {
                 deleteFolder(ids[pos]);
                 ids.removeAt(pos);
             }
         },
         -1, 0},
        {"folders removed from the page shown: back to the first", 20,
         [](FolderView& v, const QList<int>&) { v.setPage(2, false); },
         [](QList<int>& ids) {
             while (ids.size() > 9) {
                 deleteFolder(ids.last());
                 ids.removeLast();
             }
         },
         -1, 0},
        {"folders added on a later page", 5, [](FolderView& v, const QList<int>&) { v.setPage(0, false); },
         [this](QList<int>& ids) {
             for (int i = 0; i < 15; ++i)
                 ids << addFolder(QStringLiteral("New %1").arg(i), 0, false, i % 18, i % 20);
         },
         -1, 0},
        {"the last folder moved first, the page kept", 20,
         [](FolderView& v, const QList<int>& ids) {
             v.setPage(1, false);
             v.itemForFolder(ids[9])->touchEndedAt(QPointF(100, 40));
         },
         [](QList<int>& ids) {
             const int from = gDBAccess->getFolderWithIdx(ids.last())->orderidx();
             const int to = gDBAccess->getFolderWithIdx(ids.first())->orderidx();
             ASSERT_TRUE(gDBAccess->changeOrderFolderFromOrderIdx(from, to));
             ids.prepend(ids.takeLast());
         },
         10, 1},
        {"folders become spacers: tiles move up and to other pages", 20, select(5),
         [](QList<int>& ids) {
             for (int pos : {1, 2, 4})
                 changeFolder(ids[pos], [](Data_Folder& f) { f.setType(-2); });
         },
         5, 0},
        {"drop highlights and a page turn under way", 20,
         [](FolderView& v, const QList<int>& ids) {
             v.itemForFolder(ids[1])->setDrag(1);
             v.itemForFolder(ids[2])->UpdateItemSelect(true);
             ViewAnimation::setEnabled(true);
             gSettings.animateTransitions = true;
             v.itemForFolder(ids[3])->setDrag(2);   // the drop animation
             v.itemForFolder(ids[2])->UpdateItemSelect(false);
             v.setPage(2, true);
         },
         [](QList<int>&) {}, -1, 0},
    };
    for (bool drawn : {false, true}) {
        for (const Layout& l : layouts) {
            SCOPED_TRACE(testing::Message() << l.name << (drawn ? ", drawn" : ", never drawn"));
            ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM notefolder")));
            gDBAccess->reloadFolderList();
            QList<int> ids;
            for (int i = 1; i <= l.folders; ++i)
                ids << addFolder(QStringLiteral("F%1").arg(i), 0, false, i % 18, i % 20);
            addNote(0, ids[0], QStringLiteral("one"));

            FolderView* rebuilt = nullptr;
            const auto rebuiltWindow = makePanel(drawn, &rebuilt);
            rebuilt->folderItems();   // the old layout's tiles, all of them
            l.before(*rebuilt, ids);
            l.change(ids);
            rebuilt->refreshAllFoldeInfo();
            // Past the end of what was under way (a panel never drawn waits
            // for nothing: it would make all its tiles after a while).
            ViewAnimation::setEnabled(false);
            if (drawn)
                QTest::qWait(500);

            FolderView* fresh = nullptr;
            const auto freshWindow = makePanel(drawn, &fresh);
            if (l.selected >= 0)
                fresh->setSelectFolderItem(ids[l.selected]);
            if (l.page > 0)
                fresh->setPage(l.page, false);

            EXPECT_EQ(shown(*rebuilt), shown(*fresh));
            // All the tiles: the spare ones gone.
            EXPECT_EQ(rebuilt->folderItems().size(), fresh->folderItems().size());
            EXPECT_EQ(shown(*rebuilt), shown(*fresh));
            EXPECT_EQ(rebuilt->findChildren<FolderItem*>().size(), fresh->findChildren<FolderItem*>().size());
            EXPECT_EQ(rebuilt->currentPage(), l.page);
            // The dots lie over the top edge of the setup button, as new ones did.
            EXPECT_EQ(rebuilt->childAt(QPoint(30, 705)), rebuilt->pageControl());
            if (picture(*rebuilt) != picture(*fresh)) {
                ADD_FAILURE() << "the panels look different";
                png(rebuilt, QStringLiteral("rebuilt_%1").arg(QLatin1String(l.name)));
                png(fresh, QStringLiteral("new_%1").arg(QLatin1String(l.name)));
            }
        }
    }
}

// The old tiles, the pager and the dots are kept: a press on them before a
// rebuild must end as it did when they were new ones, with nothing.
TEST_F(FolderViewRebuildTest, APressUnderWayWhenThePanelRebuildsChoosesAndTurnsNothing)
{
    for (int i = 1; i <= 20; ++i)
        addFolder(QStringLiteral("F%1").arg(i));
    struct Case {
        const char* name;
        std::function<QPoint(FolderView&)> at;   // in the panel
        int dragBy;
        bool onDots;
    };
    auto onTile = [](FolderView& v) { return v.folderItems()[2]->mapTo(&v, QPoint(100, 40)); };
    const Case cases[] = {
        {"a tile", onTile, 0, false},
        {"a tile dragged", onTile, -100, false},
        {"the dots right of the current one",
         [](FolderView& v) { return v.pageControl()->mapTo(&v, QPoint(v.pageControl()->width() - 5, 10)); }, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.folder.clear();
        FolderView* v = nullptr;
        const auto window = makePanel(true, &v);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QPoint at = c.at(*v);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        const QPoint to = at + QPoint(0, c.dragBy);
        if (c.dragBy != 0)
            QTest::mouseMove(window->windowHandle(), to);
        v->loadFolderItems(true);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
        settle();
        EXPECT_TRUE(rec.folder.isEmpty());
        EXPECT_EQ(v->currentPage(), 0);
        EXPECT_EQ(v->pager()->contentOffset(), 0.0);

        // The next click is one as ever.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        settle();
        EXPECT_EQ(rec.folder.size(), c.onDots ? 0 : 1);
        EXPECT_EQ(v->currentPage(), c.onDots ? 1 : 0);
    }
}

} // namespace
