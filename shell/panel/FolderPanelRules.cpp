/*
 * Works out the folder panel's geometry and display rules from arguments alone, keeping no state
 * between calls. layoutPages is the centre: it fills pages by weight and stacks them one page
 * height apart in a single tall content area. currentPage and dividerAlphas read a scroll offset
 * in those same coordinates, and frames gives the page area that same height. tileCounts and
 * todayBadge place texts from widths the caller measures.
 */
#include "shell/panel/FolderPanelRules.h"
#include "model/ModelConstants.h"

#include <algorithm>
#include <cmath>

namespace FolderPanelRules {

int pageCapacity(bool vertical) { return vertical ? 24 : 16; }
int pageHeight(bool vertical) { return vertical ? 640 : 440; }
int folderWeight(int type) { return type == -2 ? 1 : 2; }

// A portrait page holds 24 units, so twelve ordinary folders at 2 each fill it and the thirteenth
// opens page 1. The twelfth tile starts at 6 + 11 * 50 = 556 and ends at 638, inside the 640 of
// the page; a change to capacity, step or tile height must keep that fit.
PageLayout layoutPages(const QList<PageFolder>& folders, bool vertical)
{
    PageLayout out;
    const int cap = pageCapacity(vertical);
    const int h = pageHeight(vertical);
    int page = 0;
    int sum = 0;
    int y = kFirstTileY;
    bool firstOnPage = true;
    for (const PageFolder& f : folders) {
        const int w = folderWeight(f.type);
        // Tested before adding, so a folder that doesn't fit moves whole to the next page: at 23
        // of 24 a spacer still fits, a tile does not.
        if (sum + w > cap) {
            ++page;
            sum = 0;
            y = kFirstTileY;
            firstOnPage = true;
        }
        sum += w;
        // A spacer takes half a tile's weight and half its step, and makes no tile. firstOnPage is
        // left alone, so a tile after a leading spacer still counts as the first.
        if (f.type == -2) {
            y += kSpacerGap;
            continue;
        }
        // The page's offset is part of y: the third tile of page 1 in portrait lies at 6 + 100 +
        // 640 = 746.
        out.tiles.append({f.idx, page, QRect(kTileX, y + page * h, kTileWidth, kTileHeight), firstOnPage});
        firstOnPage = false;
        y += kTileStep;
    }
    // No folders at all still give one page.
    out.numberOfPages = page + 1;
    return out;
}

int pageCount(const QList<PageFolder>& folders, bool vertical)
{
    return layoutPages(folders, vertical).numberOfPages;
}

int currentPage(double y, double h)
{
    if (h <= 0)
        return 0;
    // The page changes at its midpoint: with h 640, offset 319 is page 0 and 320 is page 1. An
    // offset pulled past either end can give -1 or a page after the last, so the caller must
    // clamp.
    return int(std::floor((y - h / 2) / h)) + 1;
}

DividerAlphas dividerAlphas(double y, int page, int numberOfPages, bool vertical)
{
    // The distance from the page's resting place, in whole points, reaches full alpha at 10:
    // offset 645 on page 1 in portrait gives 0.5. The two tests below hide the outer divider when
    // the first or last page is pulled beyond its end.
    const double d = std::trunc(std::fabs(y - double(pageHeight(vertical)) * page));
    const double a = std::min(1.0, d / 10.0);
    DividerAlphas out{a, a};
    if (page <= 0 && y < 0)
        out.top = 0;
    if (page >= numberOfPages - 1 && y > double(pageHeight(vertical)) * page)
        out.bottom = 0;
    return out;
}

bool touchChoosesTileAbove(double y, bool isFirstOfPage) { return y < kTopStrip && !isFirstOfPage; }

bool showsKey(bool lock, const QString& passcode) { return lock && passcode.size() == 4; }

QString countText(int itemcount) { return itemcount == -1 ? QString() : QString::number(itemcount); }

bool showsCounts(int type, bool lock, const QString& passcode)
{
    return !showsKey(lock, passcode) && type != -3;
}

bool showsBadge(int overdueCount) { return overdueCount >= 1; }

TileCounts tileCounts(const QString& countText, const QString& overdueText, bool badge, const TextWidth& measure)
{
    constexpr double countRight = 268 + 18;
    constexpr double titleX = 92;
    TileCounts t;
    // With a count of 18 or less and a circle, the count starts at 268, the badge at 268 - 4 - 19
    // = 245, and the title keeps 245 + 2 - 92 = 155. An overdue number 20 wide at size 9 makes a
    // pill of 28 starting at 236, and the title shrinks to 146.
    const double cw = std::max(18.0, std::ceil(measure(countText, 12)));
    t.count = QRectF(countRight - cw, 26, cw, 30);
    double left = t.count.left();
    if (badge) {
        double ow = measure(overdueText, 13);
        if (ow > 15) {
            t.overdueFontSize = 9;
            ow = measure(overdueText, 9);
        }
        t.pill = ow > 15;
        const double bw = t.pill ? std::ceil(ow) + 8 : 19;
        t.badge = QRectF(t.count.left() - 4 - bw, 32, bw, 19);
        t.overdue = QRectF(t.badge.left() + 2, 26, bw - 4, 30);
        left = t.badge.left();
    }
    // The title may run 2 points under the badge's rim, as it does beside a circle.
    t.titleWidth = std::clamp(left + 2 - titleX, 0.0, 155.0);
    return t;
}

TodayBadge todayBadge(double w, double tw, double cw, double aw)
{
    // Kept off the button's edges, and between the badge and the arrow.
    constexpr double kInset = 4;
    constexpr double kArrowGap = 4;
    TodayBadge b;
    b.titleRect = QRectF(std::max(kInset, w / 2 - 8 - tw / 2 - cw), 6, tw, 30);
    const double base = w / 2 - 3 + tw / 2;
    if (cw <= 12) {
        b.circles = {QRectF(base - 8, 6, 18, 18)};
        b.countRect = QRectF(base - 8, 8, 18, 18);
        b.arrowX = base - 8 + 33;
    } else {
        b.pill = true;
        b.circles = {QRectF(base - cw / 2 - 7, 6, 18, 18), QRectF(base + cw / 2 - 17, 6, 18, 18)};
        // The middle starts at the left circle's centre and ends one point past the right one's,
        // so the three shapes join without a gap.
        b.middle = QRectF(base - cw / 2 + 2, 6, cw - 9, 18);
        b.countRect = QRectF(base - cw / 2 - 3, 8, cw, 18);
        // The arrow sits a fixed way after the pill's start: a wide pill
        // would run under it, so it goes after the pill's end then.
        b.arrowX = std::max(base - cw / 2 - 8 + 33, b.circles.last().right() + kArrowGap);
        // What would leave the button moves left, the badge with it, up to the title.
        const double over = std::min(b.arrowX + aw - (w - kInset),
                                     b.circles.first().left() - (b.titleRect.right() + kInset));
        // Zero or less means that the arrow already fits or that there is no room beside the
        // title, and nothing moves. All parts shift by the same amount, so the number stays
        // centred in its pill.
        if (over > 0) {
            for (QRectF& c : b.circles)
                c.translate(-over, 0);
            b.middle.translate(-over, 0);
            b.countRect.translate(-over, 0);
            b.arrowX -= over;
        }
    }
    return b;
}

int addMenuMask(int filter, double platformVersion, bool remindersGranted, bool calendarGranted)
{
    return kindMenuMask(filter, platformVersion, remindersGranted, calendarGranted);
}

Frames frames(bool vertical)
{
    Frames f;
    if (vertical) {
        // The page area's height repeats pageHeight for this orientation; the two must change
        // together, since the tiles are laid out by pageHeight.
        f.todayButton = QRect(22, 32, 132, 30);
        f.smallCalendar = QRect(22, 66, 132, 104);
        f.buttonGroup = QRect(174, 32, 134, 139);
        f.allNoteBar = QRect(10, 194, 304, 65);
        f.pageArea = QRect(0, 264, 340, 640);
        f.pageControl = QRect(0, 918, 330, 20);
        f.setupButton = QRect(12, 949, 40, 40);
        f.syncButton = QRect(50, 949, 40, 40);
        f.syncLabel = QRect(93, 953, 160, 34);
        f.editFoldersButton = QRect(274, 949, 40, 40);
    } else {
        f.todayButton = QRect(22, 22, 132, 30);
        f.smallCalendar = QRect(22, 56, 132, 104);
        f.buttonGroup = QRect(168, 22, 134, 139);
        f.allNoteBar = QRect(10, 180, 304, 65);
        f.pageArea = QRect(0, 250, 340, 440);
        f.pageControl = QRect(0, 690, 310, 20);
        f.setupButton = QRect(12, 703, 40, 40);
        f.syncButton = QRect(50, 703, 40, 40);
        f.syncLabel = QRect(93, 707, 160, 34);
        f.editFoldersButton = QRect(271, 703, 40, 40);
    }
    const QRect& p = f.pageArea;
    f.dividerTop = QRect(p.x() + 12, p.y(), 300, 5);
    // Starts 4 points above the area's lower edge and is 5 high, so it reaches one point below it.
    f.dividerBottom = QRect(p.x() + 12, p.y() + p.height() - 4, 300, 5);
    return f;
}

} // namespace FolderPanelRules
