/*
 * Drives a real FolderView over a store of test folders and checks its paging, when its tiles are
 * made, selection and locks, the codes it reports, counts announced by other threads, and how
 * large numbers are drawn. A typical test adds folders and then builds the panel, which loads the
 * folder list before the tiles; taps and buttons end as pairs of code and number in the recording
 * delegate. Work that the panel queues shows only after settle() has run the event loop. The
 * drawing checks render a tile to an image and measure ink by column. The last test puts the panel
 * inside a MainView and follows a tap through to the list.
 */
#include "PanelTestSupport.h"
#include "Eventually.h"

#include "platform/core/NotificationCenter.h"
#include "shell/main/MainView.h"
#include "tests/support/placeholders/Placeholders.h"
#include "shell/panel/FolderView.h"
#include "tests/support/placeholders/FolderListEditorStandIn.h"
#include "shell/panel/ShellPanels.h"
#include "shell/panel/TilePager.h"
#include "shell/panel/PageDots.h"
#include "shell/panel/TodayButton.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/SegmentControl.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <thread>

namespace {

namespace {
// Stand-ins everywhere except the shell's own panels.
MainChildFactory shellWithPlaceholders()
{
    // Placeholders go in first, so that the shell's panels then replace their own entries and
    // leave the rest.
    MainChildFactory f = placeholderChildren();
    installShellPanels(f);
    return f;
}
} // namespace

class FolderViewTest : public PanelTest {
protected:
    // Builds a loaded panel that is not shown. The folders must be in the store before this call,
    // and a setting that the tiles depend on must be set before it too.
    std::unique_ptr<FolderView> makePanel(bool vertical)
    {
        auto v = std::make_unique<FolderView>(vertical);
        v->resize(340, vertical ? 1004 : 748);
        v->setDelegate(&rec);
        v->loadFolderList();
        v->loadFolderItems(true);
        settle();
        return v;
    }
    // Returns the ids in the order of insertion, which the tests also take as the layout order.
    // Themes run through 0 to 17 and icons through 0 to 19, so folder 18 has theme 0 and icon 18.
    QList<int> addFolders(int n)
    {
        QList<int> ids;
        for (int i = 1; i <= n; ++i)
            ids << addFolder(QStringLiteral("Folder %1").arg(i), 0, false, i % 18, i % 20);
        return ids;
    }
    // A fixture member, so it outlives the panels that tests hold locally. It gathers the reports
    // of every panel given to it, which is why tests clear it between cases.
    RecordingDelegate rec;
};

TEST_F(FolderViewTest, HundredFoldersPageInBothOrientations)
{
    const QList<int> ids = addFolders(100);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        auto v = makePanel(vertical);
        // Nine pages mean 12 tiles on a page (8 full pages and 4 tiles left), thirteen mean 8 (12
        // full pages and 4 left).
        EXPECT_EQ(v->numberOfPages(), vertical ? 9 : 13);
        ASSERT_EQ(v->folderItems().size(), 100);
        EXPECT_EQ(v->pageControl()->numberOfPages(), v->numberOfPages());
        EXPECT_EQ(v->pager()->geometry(), vertical ? QRect(0, 264, 340, 640) : QRect(0, 250, 340, 440));
        EXPECT_EQ(v->folderItems()[0]->folderData().idx(), ids[0]);
        png(v.get(), vertical ? "panel_portrait_first_page" : "panel_landscape_first_page");

        // The wheel turns one page per notch.
        v->pager()->wheelBy(1);
        settle();
        EXPECT_EQ(v->currentPage(), 1);
        // The offset is the page number times the pager's height, so page 1 starts at 640 or 440.
        EXPECT_DOUBLE_EQ(v->pager()->contentOffset(), vertical ? 640 : 440);
        // An angle delta of -120 is one notch of a standard wheel, turned towards the user; it
        // must go one page forward, as wheelBy(1) did.
        QWheelEvent down(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v->pager(), &down);
        settle();
        EXPECT_EQ(v->currentPage(), 2);
        // Pages count from 0, so the last of 13 is page 12.
        v->setPage(v->numberOfPages() - 1, false);
        settle();
        EXPECT_EQ(v->currentPage(), v->numberOfPages() - 1);
        EXPECT_EQ(v->pageControl()->currentPage(), v->numberOfPages() - 1);
        png(v.get(), vertical ? "panel_portrait_last_page" : "panel_landscape_last_page");
        // A rebuild keeps the page.
        v->loadFolderItems(true);
        EXPECT_EQ(v->currentPage(), v->numberOfPages() - 1);
    }
}

// Before its first frame the panel makes only the tiles of the page it shows;
// the others follow that frame, in layout order, a chosen one selected.
TEST_F(FolderViewTest, TilesOfTheOtherPagesAreMadeAfterTheFirstFrame)
{
    // Forty folders fill five landscape pages of 8, which leaves plenty of tiles outside the first
    // page.
    const QList<int> ids = addFolders(40);
    QWidget window;
    window.resize(1024, 768);
    // The window owns the panel and deletes it at the end of the test.
    auto* v = new FolderView(false, &window);
    v->setGeometry(0, 0, 340, 748);
    v->setDelegate(&rec);
    v->loadFolderList();
    v->loadFolderItems(true);
    // Counts the child widgets directly: asking through itemForFolder() would itself make the
    // missing tiles and spoil the check.
    const qsizetype made = v->findChildren<FolderItem*>().size();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, ids.size());
    v->setSelectFolderItem(ids.last());   // on the last page: made selected
    EXPECT_EQ(v->selectedItemIdx(), ids.last());

    window.show();
    // Waits for the first frame and the tiles that follow it; show() alone does not promise that
    // either has happened.
    ASSERT_EVENTUALLY_EQ(v->findChildren<FolderItem*>().size(), ids.size());
    QList<int> order;
    // By now folderItems() has nothing left to make, so this reads the order in which the late
    // tiles were put in.
    for (FolderItem* tile : v->folderItems())
        order << tile->folderData().idx();
    EXPECT_EQ(order, ids);
    EXPECT_EQ(v->itemForFolder(ids.last())->selectionAlpha(), 1.0);
    EXPECT_EQ(v->itemForFolder(ids.first())->selectionAlpha(), 0.0);

    // Once drawn, a rebuild makes every tile at once.
    v->loadFolderItems(true);
    EXPECT_EQ(v->findChildren<FolderItem*>().size(), ids.size());
}

// Asked for before the first frame, the tiles are all there.
TEST_F(FolderViewTest, TilesAskedForBeforeTheFirstFrameAreAllMade)
{
    const QList<int> ids = addFolders(40);
    FolderView v(false);
    v.resize(340, 748);
    v.loadFolderList();
    v.loadFolderItems(true);
    // The panel is never shown here, so no frame can have made this tile of the last page; the
    // question itself has to.
    ASSERT_NE(v.itemForFolder(ids.last()), nullptr);
    EXPECT_EQ(v.folderItems().size(), ids.size());
    EXPECT_EQ(v.folderItems().last()->folderData().idx(), ids.last());
}

TEST_F(FolderViewTest, DragPagesAndIsNoTap)
{
    addFolders(30);
    auto v = makePanel(false);
    v->show();
    FolderItem* tile = v->folderItems()[2];
    const QPoint at(100, 40);
    QTest::mousePress(tile, Qt::LeftButton, {}, at);
    // The drag goes 240 pixels up, from 40 to -200 in the tile's own coordinates, on a page 440
    // high. A move has no button as its cause but carries the held left button, as Qt sends it
    // during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, -200), tile->mapToGlobal(QPointF(100, -200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &move);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(100, -200));
    settle();
    EXPECT_EQ(v->currentPage(), 1);
    // The release ends the drag and must not choose the tile it began on.
    EXPECT_TRUE(rec.folder.isEmpty());
}

TEST_F(FolderViewTest, ChoosingTilesLockedFoldersAndTheTopStrip)
{
    const int a = addFolder("Plain");
    const int b = addFolder("Locked", 0, true);
    const int c = addFolder("Third");
    struct Case {
        QString passcode;
        int expectCode;
    };
    // The lock counts only with the four-character passcode: the locked folder then reports code
    // 1, while with "123" or none it reports 0 like a plain one.
    for (const Case& k : {Case{"1234", 1}, Case{"123", 0}, Case{"", 0}}) {
        SCOPED_TRACE(k.passcode.toStdString());
        gSettings.OPT_PASSCODELOCK = k.passcode;
        rec.folder.clear();
        // A new panel for each passcode, so that no tile is still selected from the case before,
        // which would swallow the first tap.
        auto v = makePanel(true);
        v->itemForFolder(b)->touchEndedAt(QPointF(100, 40));
        ASSERT_EQ(rec.folder.size(), 1);
        EXPECT_EQ(rec.folder[0], qMakePair(k.expectCode, b));
        // The key and the counts exclude each other: a folder that is locked for now does not show
        // how much it holds.
        EXPECT_EQ(v->itemForFolder(b)->keyVisible(), k.expectCode == 1);
        EXPECT_EQ(v->itemForFolder(b)->countsVisible(), k.expectCode != 1);
        // Again: nothing.
        v->itemForFolder(b)->touchEndedAt(QPointF(100, 40));
        EXPECT_EQ(rec.folder.size(), 1);
        // The top strip of the third tile chooses the second: already selected, nothing.
        v->itemForFolder(c)->touchEndedAt(QPointF(100, 5));
        EXPECT_EQ(rec.folder.size(), 1);
        // The first tile's top strip is its own.
        v->itemForFolder(a)->touchEndedAt(QPointF(100, 5));
        EXPECT_EQ(rec.folder.last(), qMakePair(0, a));
        EXPECT_EQ(v->selectedItemIdx(), a);
        EXPECT_DOUBLE_EQ(v->itemForFolder(a)->selectionAlpha(), 1.0);
        EXPECT_DOUBLE_EQ(v->itemForFolder(b)->selectionAlpha(), 0.0);
        if (k.expectCode == 1) {
            // The steps above left the first tile selected; this selects the locked one again for
            // its picture.
            v->setSelectFolderItem(b);
            png(v->itemForFolder(b), "tile_locked");
        }
    }
}

TEST_F(FolderViewTest, ButtonsReportTheirCodes)
{
    addFolders(2);
    auto v = makePanel(false);
    // One tap and the exact reports it must cause, in order; an empty list means that nothing may
    // be sent.
    struct Case {
        std::function<void(FolderView&)> tap;
        QList<QPair<int, int>> sent;
    };
    // OnToday() and OnCalendar() send two reports each, {0, -2} and then 14 with 0 or 1.
    // OnAllNote() and segmentAction(0) follow each other and both send {0, 0}, so a repeated
    // choice is not swallowed here as it is on a tile. Editor answers 2, 3, 4 and 7 become codes
    // 3, 8, 7 and 7 and keep their second number; answer 0 and the menu's -1 send nothing.
    const Case cases[] = {
        {[](FolderView& f) { f.OnToday(); }, {{0, -2}, {14, 0}}},
        {[](FolderView& f) { f.OnCalendar(); }, {{0, -2}, {14, 1}}},
        {[](FolderView& f) { f.OnAllNote(); }, {{0, 0}}},
        {[](FolderView& f) { f.segmentAction(0); }, {{0, 0}}},
        {[](FolderView& f) { f.segmentAction(1); }, {{0, -1}}},
        {[](FolderView& f) { f.quickMemoButton()->click(); }, {{4, 0}}},
        {[](FolderView& f) { f.addButton()->click(); }, {{17, 0}}},
        {[](FolderView& f) { f.searchButton()->click(); }, {{20, 0}}},
        {[](FolderView& f) { f.OnAddCamera(); }, {{18, 0}}},
        {[](FolderView& f) { f.setupButton()->click(); }, {{13, 0}}},
        {[](FolderView& f) { f.syncButton()->click(); }, {{15, 0}}},
        {[](FolderView& f) { f.Response_EditFolderList(2, 5); }, {{3, 5}}},
        {[](FolderView& f) { f.Response_EditFolderList(3, 6); }, {{8, 6}}},
        {[](FolderView& f) { f.Response_EditFolderList(4, 0); }, {{7, 0}}},
        {[](FolderView& f) { f.Response_EditFolderList(7, 0); }, {{7, 0}}},
        {[](FolderView& f) { f.Response_EditFolderList(0, 0); }, {}},
        {[](FolderView& f) { f.Response_PopupMenuCtrl(11, 3); }, {{19, 3}}},
        {[](FolderView& f) { f.Response_PopupMenuCtrl(11, -1); }, {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        // All cases share one panel and one recorder, so earlier reports must go before the next
        // tap.
        rec.folder.clear();
        c.tap(*v);
        EXPECT_EQ(rec.folder, c.sent);
    }
    // The camera button follows the device's camera.
    EXPECT_FALSE(v->cameraButton()->isEnabled());
    EXPECT_EQ(v->selectedItemIdx(), 0);
}

TEST_F(FolderViewTest, EditFoldersOpensTheStandInAndLongTapTheKindMenu)
{
    QWidget window;
    window.resize(1024, 768);
    auto* v = new FolderView(false, &window);
    v->setDelegate(&rec);
    v->loadFolderItems(true);
    window.show();
    // Without a maker (the app's assembly sets one) the button opens nothing.
    v->OnEditFolderList();
    EXPECT_FALSE(v->popover());
    // The maker is static and so shared by all panels; the guard below clears it even when an
    // ASSERT leaves the test early.
    FolderView::setFolderListEditorMaker([](std::function<void(int, int)> answer) -> QWidget* {
        return new FolderListEditorStandIn(std::move(answer));
    });
    const auto restore = qScopeGuard([] { FolderView::setFolderListEditorMaker({}); });
    v->OnEditFolderList();
    ASSERT_TRUE(v->popover());
    // Answer 0 closes the popover and, as the table of codes shows, reports nothing.
    v->Response_EditFolderList(0, 0);
    settle();
    EXPECT_FALSE(v->popover());
    v->buttonDidLongTap(1);
    settle();
    ASSERT_TRUE(v->popover());
    auto* menu = qobject_cast<PopupMenuCtrl*>(v->popover()->content());
    ASSERT_TRUE(menu);
    // Type 11 is the number that Response_PopupMenuCtrl() gets back with the choice, to be
    // reported as code 19.
    EXPECT_EQ(menu->menuType(), 11);
}

TEST_F(FolderViewTest, CountNoticesFromWorkersArriveQueued)
{
    const int f = addFolder("Counted");
    addNote(0, f, "one");
    addNote(0, 0, "loose");
    auto v = makePanel(true);
    // The store holds only two notes, so 123 and 7 can come from nowhere but these cached numbers:
    // the notice makes the panel read them, not count again.
    gSettings.allNoteCount = 123;
    gNoFolderNoteCount = 7;
    bool workerDone = false;
    std::thread worker([&] {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE"));
        workerDone = true;   // never waits for the screen
    });
    // Joined before the event loop runs: if posting waited for the main thread, this would hang.
    // The join also orders the write of workerDone before the read, so a plain bool is enough.
    worker.join();
    EXPECT_TRUE(workerDone);
    settle();
    EXPECT_EQ(v->counts()->titles(), (QStringList{"123", "7"}));

    // A tile's late count: only with its idx; a notice without object is ignored.
    FolderItem* tile = v->itemForFolder(f);
    ASSERT_TRUE(tile);
    // A count of -1 leaves the text empty instead of showing a number.
    tile->folderRef()->setItemcount(-1);
    tile->refreshNoteCount();
    EXPECT_EQ(tile->countText(), "");
    // Changing the folder's data alone does not touch the text. The notice without an object must
    // leave it empty, and the one that carries f brings the 42.
    tile->folderRef()->setItemcount(42);
    std::thread([] { NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_FOLDERCOUNTCHANGE")); })
        .join();
    settle();
    EXPECT_EQ(tile->countText(), "");
    std::thread([f] { NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_FOLDERCOUNTCHANGE"), f); })
        .join();
    settle();
    EXPECT_EQ(tile->countText(), "42");

    // The Today count.
    gDBAccess->setTodayCount(1, 5);
    std::thread([] { NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_CHANGE_TODAYCOUNT"), 1); })
        .join();
    settle();
    EXPECT_EQ(v->todayButton()->todayCount(), 5);
}

TEST_F(FolderViewTest, TileCountsBadgeAndMirrors)
{
    const int plain = addFolder("Plain");
    const int calendar = addFolder("Calendar", -3);
    auto v = makePanel(false);
    FolderItem* t = v->itemForFolder(plain);
    ASSERT_TRUE(t);
    struct Case {
        int count, overdue;
        QString countText;
        bool badge;
    };
    // Count and badge are independent: 0 overdue hides the badge although its text is still "0",
    // and a count of -1 empties the count while 1 overdue keeps the badge.
    for (const Case& c : {Case{0, 0, "0", false}, Case{12, 3, "12", true}, Case{-1, 1, "", true}}) {
        t->folderRef()->setItemcount(c.count);
        t->folderRef()->setOverdueCount(c.overdue);
        t->refreshNoteCount();
        EXPECT_EQ(t->countText(), c.countText);
        EXPECT_EQ(t->badgeVisible(), c.badge);
        EXPECT_EQ(t->overdueText(), QString::number(c.overdue));
    }
    // A folder of type -3 need not have a tile; if it has one, that shows neither counts nor
    // badge.
    if (FolderItem* m = v->itemForFolder(calendar)) {
        EXPECT_FALSE(m->countsVisible());
        EXPECT_FALSE(m->badgeVisible());
    }
    // The last case left -1 and 1 behind, so the picture needs its own numbers.
    t->folderRef()->setItemcount(12);
    t->folderRef()->setOverdueCount(3);
    t->refreshNoteCount();
    png(t, "tile_with_badge");
}

namespace {

// The tile as the panel draws it, at its real size, on a dark backdrop.
QImage drawn(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(QColor(70, 62, 56));
    QPainter p(&img);
    // DrawChildren without the window background lets the fill show through clear parts, so two
    // images differ only where the tile itself does.
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The columns from first to last where the pixels of `a` and `b` differ in the band.
QPair<int, int> changedColumns(const QImage& a, const QImage& b, int top, int bottom)
{
    int first = -1, last = -1;
    for (int x = 0; x < a.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                // Leaves only the inner loop: one changed pixel settles the column.
                break;
            }
    return {first, last};
}

// The columns from first to last of the white pixels inside the red badge
// (its rim left out); {-1, -1} when there is no badge.
QPair<int, int> whiteInsideRed(const QImage& img)
{
    // Starts null, and joining a null rectangle with a pixel gives that pixel, so it grows into
    // the box around all red pixels. Any other red in the tile would stretch it, hence the need
    // for a picture without red.
    QRect red;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                red |= QRect(x, y, 1, 1);
        }
    if (red.isEmpty())
        return {-1, -1};
    int first = -1, last = -1;
    // Two pixels off each side: a box over columns 280 to 303 is searched from 282 to 301.
    const QRect inner = red.adjusted(2, 2, -2, -2);
    for (int x = inner.left(); x <= inner.right(); ++x)
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

// The width of the text's ink in the default font of that size, drawn whole.
int inkWidth(const QString& text, double size)
{
    const QFont f = FunctionAppearance::defaultFontWithSize(size);
    QImage img(200, 40, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QPointF(20, 28), text);
    p.end();
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) > 200) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// Counts of a large home: the item count and the overdue number are drawn
// whole, inside the tile's picture, and the count clear of the badge.
TEST_F(FolderViewTest, LargeCountsAreDrawnWholeInsideTheTile)
{
    const int folder = addFolder("Archive", 0, false, 1);   // a blue picture: the only red is the badge
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "portrait" : "landscape");
        auto v = makePanel(vertical);
        FolderItem* t = v->itemForFolder(folder);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->size(), QSize(318, 82));
        for (int count : {470, 14748, 100000}) {
            SCOPED_TRACE(count);
            // With no overdue notes there is no badge, and -1 blanks the count, so the count is
            // all that differs between the two images.
            t->folderRef()->setOverdueCount(0);
            t->folderRef()->setItemcount(-1);
            t->refreshNoteCount();
            const QImage without = drawn(t);
            t->folderRef()->setItemcount(count);
            t->refreshNoteCount();
            const QImage with = drawn(t);
            // Looks at rows 26 to 55 only, the band in which the count is expected.
            const auto [first, last] = changedColumns(without, with, 26, 56);
            ASSERT_GE(first, 0) << "the count is drawn";
            // A number that was cut off or shortened would cover fewer columns than the same
            // digits drawn freely at size 12.
            EXPECT_GE(last - first + 1, inkWidth(QString::number(count), 12)) << "drawn whole";
            EXPECT_LT(last, 304) << "inside the tile's picture";
            EXPECT_GE(first, 92 + 17) << "right of the title's start";
        }
        for (int overdue : {470, 4700}) {
            SCOPED_TRACE(overdue);
            // The widest count stays beside the badge, so both have to find room in one tile.
            t->folderRef()->setItemcount(100000);
            t->folderRef()->setOverdueCount(overdue);
            t->refreshNoteCount();
            const QImage img = drawn(t);
            // Measures the digits by their white inside the red; a badge too narrow for 4700 would
            // cut them below the free width at size 9.
            const auto [first, last] = whiteInsideRed(img);
            ASSERT_GE(first, 0) << "the badge shows its number";
            EXPECT_GE(last - first + 1, inkWidth(QString::number(overdue), 9)) << "drawn whole";
            png(t, QStringLiteral("tile_large_counts_%1_%2").arg(overdue).arg(vertical ? "portrait" : "landscape"));
        }
    }
}

TEST_F(FolderViewTest, TodayButtonCounts)
{
    TodayButton b;
    b.resize(132, 30);
    for (int count : {0, 7, 123}) {
        b.setTodayCount(count);
        // The number stays in plain digits, including 0 and three places.
        EXPECT_EQ(b.strTodayCount(), QString::number(count));
        png(&b, QStringLiteral("today_button_%1").arg(count));
    }
}

TEST_F(FolderViewTest, MainScreenSendsTheListTheChosenFolder)
{
    const QList<int> ids = addFolders(100);
    // The log is shared and outlives a test, so calls from earlier ones must go before the search
    // below.
    PlaceholderLog::clear();
    QWidget root;
    root.resize(1024, 768);
    auto* main = new MainView(shellWithPlaceholders(), InterfaceOrientation::LandscapeRight, &root);
    root.show();
    // The folders reach the panel through this call; the test loads nothing into it directly.
    main->folderPanel()->refreshAllFoldeInfo();
    settle();
    // Null if the factory had put a placeholder here instead of the real panel.
    auto* panel = dynamic_cast<FolderView*>(main->folderPanel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->numberOfPages(), 13);
    panel->pager()->wheelBy(1);
    settle();
    // With 8 tiles on a landscape page, index 9 falls on page 1 (9 / 8), the page that the wheel
    // has just brought up.
    FolderItem* tile = panel->itemForFolder(ids[9]);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->pageIdx(), 1);
    tile->touchEndedAt(QPointF(100, 40));
    settle();
    // The log entry of the list shows that the tap went from the panel through the main view, with
    // the folder's own id.
    EXPECT_TRUE(PlaceholderLog::calls().join('\n').contains(QStringLiteral("list.changeFolder(%1)").arg(ids[9])))
        << PlaceholderLog::calls().join('\n').toStdString();
    root.grab().save(testOutputDir(QStringLiteral("shell")) + "/main_with_panel.png");
}

} // namespace
