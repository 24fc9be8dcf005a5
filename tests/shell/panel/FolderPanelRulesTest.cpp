/*
 * Pins down the arithmetic behind the folder panel: how folders fill pages, where tiles lie, which
 * page a scroll offset shows, and how counts, badges and the add menu follow from plain values.
 * The functions are called directly with numbers, mostly from tables of cases, without building a
 * panel. Page heights of 640 (portrait) and 440 (landscape) run through the layout, divider and
 * frame tests, so a change to one must be matched in the others. Text widths come from a function
 * passed in, which keeps the results independent of installed fonts.
 */
#include "shell/panel/FolderPanelRules.h"

#include <gtest/gtest.h>

using namespace FolderPanelRules;

namespace {

// Ids run from 1 to n, so the tile at position i belongs to folder i + 1. Zero gives an empty
// list.
QList<PageFolder> ordinary(int n)
{
    QList<PageFolder> out;
    for (int i = 1; i <= n; ++i)
        out.append({i, 0});
    return out;
}

struct PageCase {
    int folders;
    bool vertical;
    int pages;
    int onFirstPage;
    int onLastPage;
};

} // namespace

TEST(FolderPanelRules, PagesAndTilesPerPage)
{
    // A portrait page takes 12 ordinary folders, a landscape page 8. So 100 folders make 8 full
    // pages and 4 over (9 pages), or 12 full and 4 over (13). No folders still give one page.
    const PageCase cases[] = {
        {0, true, 1, 0, 0},     {0, false, 1, 0, 0},    {1, true, 1, 1, 1},     {1, false, 1, 1, 1},
        {12, true, 1, 12, 12},  {12, false, 2, 8, 4},   {13, true, 2, 12, 1},   {13, false, 2, 8, 5},
        {24, true, 2, 12, 12},  {24, false, 3, 8, 8},   {25, true, 3, 12, 1},   {25, false, 4, 8, 1},
        {100, true, 9, 12, 4},  {100, false, 13, 8, 4}, {9, false, 2, 8, 1},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folders << " folders, vertical " << c.vertical);
        const PageLayout l = layoutPages(ordinary(c.folders), c.vertical);
        EXPECT_EQ(l.numberOfPages, c.pages);
        // pageCount() must agree with the full layout for the same folders.
        EXPECT_EQ(pageCount(ordinary(c.folders), c.vertical), c.pages);
        EXPECT_EQ(l.tiles.size(), c.folders);
        int first = 0, last = 0;
        for (const TilePlace& t : l.tiles) {
            // Each comparison adds 1 or 0. On a single page a tile counts in both sums, hence 12
            // and 12 for 12 portrait folders.
            first += t.page == 0;
            last += t.page == c.pages - 1;
        }
        EXPECT_EQ(first, c.onFirstPage);
        EXPECT_EQ(last, c.onLastPage);
    }
}

TEST(FolderPanelRules, TilePositions)
{
    struct Case {
        int folders;
        bool vertical;
        int tile;
        QRect frame;
        int page;
        bool first;
    };
    // The top is 6, plus 50 for each row and a page height for each page. Portrait tile 97 is 8 *
    // 12 + 1, so page 8, row 1, at 6 + 50 + 5120 = 5176. Frames are 82 high but only 50 apart, so
    // neighbours overlap by 32.
    const Case cases[] = {
        {1, true, 0, QRect(10, 6, 318, 82), 0, true},
        {12, true, 11, QRect(10, 6 + 11 * 50, 318, 82), 0, false},
        {13, true, 12, QRect(10, 6 + 640, 318, 82), 1, true},
        {13, false, 8, QRect(10, 6 + 440, 318, 82), 1, true},
        {25, true, 24, QRect(10, 6 + 2 * 640, 318, 82), 2, true},
        {100, false, 99, QRect(10, 6 + 3 * 50 + 12 * 440, 318, 82), 12, false},
        {100, true, 97, QRect(10, 6 + 1 * 50 + 8 * 640, 318, 82), 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folders << " folders, tile " << c.tile);
        const PageLayout l = layoutPages(ordinary(c.folders), c.vertical);
        // Stops the test before a short list would be indexed past its end.
        ASSERT_LT(c.tile, l.tiles.size());
        EXPECT_EQ(l.tiles[c.tile].frame, c.frame);
        EXPECT_EQ(l.tiles[c.tile].page, c.page);
        EXPECT_EQ(l.tiles[c.tile].isFirstOfPage, c.first);
        EXPECT_EQ(l.tiles[c.tile].folderIdx, c.tile + 1);
    }
}

TEST(FolderPanelRules, SpacerFoldersWeighHalfAndLeaveAGap)
{
    // Portrait: 11 ordinary (22 units) + two spacers (2 units) fill one page;
    // the next ordinary folder starts page 2.
    QList<PageFolder> f = ordinary(11);
    // The next insert counts this spacer too, so its position 7 lies before folder 7. The gaps
    // therefore follow folders 3 and 6.
    f.insert(3, {100, -2});
    f.insert(7, {101, -2});
    f.append({50, 0});
    const PageLayout l = layoutPages(f, true);
    EXPECT_EQ(l.numberOfPages, 2);
    // Spacers take room but get no tile: 14 entries leave 12 tiles.
    ASSERT_EQ(l.tiles.size(), 12);
    EXPECT_EQ(l.tiles[2].frame.y(), 6 + 2 * 50);
    EXPECT_EQ(l.tiles[3].frame.y(), 6 + 3 * 50 + 25);          // after the first gap
    EXPECT_EQ(l.tiles[6].frame.y(), 6 + 6 * 50 + 50);          // after both gaps
    EXPECT_EQ(l.tiles[11].page, 1);
    EXPECT_TRUE(l.tiles[11].isFirstOfPage);

    // Landscape: a spacer that would overflow starts the next page itself.
    QList<PageFolder> g = ordinary(8);
    // Eight folders use all 16 units of a landscape page, so the spacer's one unit goes to page 2.
    // Folder 9 then lies 25 lower, at 471, and still counts as the first of its page.
    g.append({200, -2});
    g.append({9, 0});
    const PageLayout m = layoutPages(g, false);
    EXPECT_EQ(m.numberOfPages, 2);
    EXPECT_EQ(m.tiles.last().frame.y(), 440 + 6 + 25);
    EXPECT_TRUE(m.tiles.last().isFirstOfPage);

    // Weights.
    EXPECT_EQ(folderWeight(-2), 1);
    EXPECT_EQ(folderWeight(0), 2);
    EXPECT_EQ(folderWeight(-3), 2);
    EXPECT_EQ(folderWeight(-4), 2);
}

TEST(FolderPanelRules, CurrentPageAndDividers)
{
    // The nearest page wins and a half counts upwards. An offset pulled above the top stays on
    // page 0.
    EXPECT_EQ(currentPage(0, 440), 0);
    EXPECT_EQ(currentPage(219, 440), 0);
    EXPECT_EQ(currentPage(220, 440), 1);
    EXPECT_EQ(currentPage(880, 440), 2);
    EXPECT_EQ(currentPage(-100, 640), 0);

    struct Case {
        double y;
        int page, pages;
        double top, bottom;
    };
    // The fade grows with the distance from the page's resting offset and is full at 10 points.
    // Offset 437 is 3 short of page 1 at 440, which gives 0.3.
    const Case cases[] = {
        {0, 0, 3, 0, 0},        // resting on a page: hidden
        {5, 0, 3, 0.5, 0.5},    // halfway through the fade
        {30, 0, 3, 1, 1},
        {-20, 0, 3, 0, 1},      // pulled past the top: no top divider
        {880 + 20, 2, 3, 1, 0}, // past the last page: no bottom divider
        {440 - 3, 1, 3, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const DividerAlphas a = dividerAlphas(c.y, c.page, c.pages, false);
        EXPECT_DOUBLE_EQ(a.top, c.top);
        EXPECT_DOUBLE_EQ(a.bottom, c.bottom);
    }
}

TEST(FolderPanelRules, TopStripChoosesTheTileAbove)
{
    struct Case {
        double y;
        bool first;
        bool above;
    };
    // The strip ends just before 18. The first tile of a page keeps touches there for itself.
    const Case cases[] = {{0, false, true},  {17.9, false, true}, {18, false, false},
                          {60, false, false}, {5, true, false},   {17, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(touchChoosesTileAbove(c.y, c.first), c.above) << c.y << " first " << c.first;
}

TEST(FolderPanelRules, KeyCountsAndBadge)
{
    struct Case {
        int type;
        bool lock;
        QString passcode;
        bool key, counts;
    };
    // A key needs both the lock and a passcode of exactly four characters; with "123" a locked
    // folder still shows its counts. The key hides the counts, and type -3 has none even when
    // unlocked.
    const Case cases[] = {
        {0, true, "1234", true, false},  {0, true, "123", false, true}, {0, true, "", false, true},
        {0, true, "12345", false, true}, {0, false, "1234", false, true}, {-3, false, "", false, false},
        {-4, false, "", false, true},    {-3, true, "1234", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.lock << " " << c.passcode.toStdString());
        EXPECT_EQ(showsKey(c.lock, c.passcode), c.key);
        EXPECT_EQ(showsCounts(c.type, c.lock, c.passcode), c.counts);
    }
    // A count of -1 gives empty text while 0 is written out, yet neither gets a badge.
    EXPECT_EQ(countText(-1), "");
    EXPECT_EQ(countText(0), "0");
    EXPECT_EQ(countText(123), "123");
    EXPECT_FALSE(showsBadge(0));
    EXPECT_FALSE(showsBadge(-1));
    EXPECT_TRUE(showsBadge(1));
}

namespace {
// Widths as a font of 0.6 em per character would give.
double sixTenthsEm(const QString& text, double size) { return text.size() * size * 0.6; }
} // namespace

TEST(FolderPanelRules, TileCountsWidenToTheirTexts)
{
    struct Case {
        const char* count;
        const char* overdue;
        bool badge;
        QRectF countRect, badgeRect;
        bool pill;
        double overdueSize, titleWidth;
    };
    // "12" (14.4) keeps the 18-point place; "14748" (36) widens it to the left.
    // "3" (7.8) and "47" at 13 (15.6, so 9: 10.8) fit the circle; "470" at 9
    // (16.2) makes a pill of 17 + 8.
    const Case cases[] = {
        {"12", "3", true, {268, 26, 18, 30}, {245, 32, 19, 19}, false, 13, 155},
        {"12", "0", false, {268, 26, 18, 30}, {}, false, 13, 155},
        {"12", "47", true, {268, 26, 18, 30}, {245, 32, 19, 19}, false, 9, 155},
        {"14748", "3", true, {250, 26, 36, 30}, {227, 32, 19, 19}, false, 13, 137},
        {"100000", "470", true, {242, 26, 44, 30}, {213, 32, 25, 19}, true, 9, 123},
        {"100000", "0", false, {242, 26, 44, 30}, {}, false, 13, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.overdue);
        // The count grows leftwards from a fixed right edge at 286: six digits need 43.2, rounded
        // up to 44, so they start at 242.
        const TileCounts t = tileCounts(c.count, c.overdue, c.badge, sixTenthsEm);
        EXPECT_EQ(t.count, c.countRect);
        EXPECT_GE(t.count.width(), sixTenthsEm(c.count, 12)) << "the count is never cut";
        EXPECT_LE(t.count.right(), kTileWidth - 14) << "inside the tile's picture";
        EXPECT_EQ(t.pill, c.pill);
        // The title yields to whatever stands leftmost. A badge at 227 instead of 245 takes 18
        // from 155 and leaves 137. Without a badge, a count at 242 leaves 152, while one at 268
        // leaves the full 155.
        EXPECT_DOUBLE_EQ(t.titleWidth, c.titleWidth);
        // Rows without a badge stop here, so their overdue size is not compared.
        if (!c.badge) {
            EXPECT_TRUE(t.badge.isEmpty());
            continue;
        }
        EXPECT_EQ(t.badge, c.badgeRect);
        EXPECT_DOUBLE_EQ(t.overdueFontSize, c.overdueSize);
        // The text is 4 narrower than the badge, so a circle of 19 offers 15: "47" at size 13
        // needs 15.6 and drops to 9. The extra 6 above and 5 below give it the count's top and
        // height.
        EXPECT_EQ(t.overdue, c.badgeRect.adjusted(2, -6, -2, 5));
        EXPECT_GE(t.overdue.width(), sixTenthsEm(c.overdue, c.overdueSize)) << "the number is never cut";
        EXPECT_LE(t.badge.right() + 4, t.count.left()) << "the badge keeps clear of the count";
    }
}

TEST(FolderPanelRules, TodayBadgeCircleOrPill)
{
    const TodayBadge circle = todayBadge(132, 44, 12, 14);
    // This is 85, and both badges are placed from it: the circle spans 77 to 95, the pill 68 to
    // 96.
    const double b = 132 / 2.0 - 3 + 22;
    EXPECT_FALSE(circle.pill);
    ASSERT_EQ(circle.circles.size(), 1);
    EXPECT_EQ(circle.circles[0], QRectF(b - 8, 6, 18, 18));
    EXPECT_EQ(circle.countRect, QRectF(b - 8, 8, 18, 18));
    EXPECT_DOUBLE_EQ(circle.arrowX, b - 8 + 33);
    EXPECT_EQ(circle.titleRect, QRectF(66 - 8 - 22 - 12, 6, 44, 30));

    const TodayBadge pill = todayBadge(132, 44, 20, 14);
    EXPECT_TRUE(pill.pill);
    ASSERT_EQ(pill.circles.size(), 2);
    EXPECT_EQ(pill.circles[0], QRectF(b - 10 - 7, 6, 18, 18));
    EXPECT_EQ(pill.circles[1], QRectF(b + 10 - 17, 6, 18, 18));
    // The middle runs from 77 to 88, covering the circles' centres at 77 and 87, so the two join
    // into one shape.
    EXPECT_EQ(pill.middle, QRectF(b - 10 + 2, 6, 11, 18));
    EXPECT_EQ(pill.countRect, QRectF(b - 10 - 3, 8, 20, 18));
    EXPECT_DOUBLE_EQ(pill.arrowX, b - 10 - 8 + 33);
}

// However wide the count (up to six digits), the title starts inside the
// button, the badge follows the title, the arrow follows the badge and ends
// inside the button, and the count sits inside the badge.
TEST(FolderPanelRules, TodayBadgeOfAWideCountKeepsTheTitleAndTheArrowClear)
{
    constexpr double kWidth = 132;
    constexpr double kArrow = 14;
    for (double tw : {44.0, 50.0, 58.0}) {
        for (double cw : {6.0, 12.0, 13.0, 20.0, 25.0, 31.0, 34.0, 38.0}) {
            const TodayBadge b = todayBadge(kWidth, tw, cw, kArrow);
            SCOPED_TRACE(testing::Message() << "title " << tw << ", count " << cw);
            // For a plain circle first and last are the same item, so these edges serve both
            // shapes.
            const double badgeLeft = b.circles.first().left();
            const double badgeRight = b.circles.last().right();
            EXPECT_GE(b.titleRect.left(), 0) << "the title's first letter is whole";
            EXPECT_LE(b.titleRect.right(), badgeLeft);
            EXPECT_GE(b.countRect.left(), badgeLeft);
            EXPECT_LE(b.countRect.right(), badgeRight);
            EXPECT_GE(b.arrowX, badgeRight) << "the arrow is drawn after the count";
            EXPECT_LE(b.arrowX + kArrow, kWidth);
        }
    }
}

TEST(FolderPanelRules, AddMenuMask)
{
    struct Case {
        int filter;
        double version;
        bool reminders, calendar;
        int mask;
    };
    // The last two kinds change bits on the way: events come in as 0x10000 and go out as 0x100000,
    // reminders come in as 0x1000000 and go out as 0x10000. The four lower bits pass unchanged and
    // need no access.
    const Case cases[] = {
        {0x1, 7, true, true, 0x1},
        {0x1111, 7, false, false, 0x1 | 0x10 | 0x100 | 0x1000},
        {0x1011111, 7, true, true, 0x1 | 0x10 | 0x100 | 0x1000 | 0x10000 | 0x100000},
        {0x1000000, 5, true, true, 0},           // reminders need version 6
        {0x10000, 5, false, true, 0x100000},     // events need version 5 and access
        {0x10000, 7, true, false, 0},
        {0, 7, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addMenuMask(c.filter, c.version, c.reminders, c.calendar), c.mask) << std::hex << c.filter;
}

TEST(FolderPanelRules, Frames)
{
    const Frames p = frames(true);
    EXPECT_EQ(p.pageArea, QRect(0, 264, 340, 640));
    EXPECT_EQ(p.dividerTop, QRect(12, 264, 300, 5));
    // The divider starts at 900 and is 5 high, so it covers the page's last 4 points and one
    // below.
    EXPECT_EQ(p.dividerBottom, QRect(12, 264 + 640 - 4, 300, 5));
    EXPECT_EQ(p.editFoldersButton, QRect(274, 949, 40, 40));
    const Frames l = frames(false);
    EXPECT_EQ(l.todayButton, QRect(22, 22, 132, 30));
    EXPECT_EQ(l.pageArea, QRect(0, 250, 340, 440));
    EXPECT_EQ(l.dividerBottom, QRect(12, 250 + 440 - 4, 300, 5));
    // The page control begins where the page area ends, at 250 + 440.
    EXPECT_EQ(l.pageControl, QRect(0, 690, 310, 20));
}
