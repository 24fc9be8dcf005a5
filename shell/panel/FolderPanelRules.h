#pragma once
// The folder panel's rules without widgets: how folders fill the vertical
// pages, where each tile goes, which page an offset shows, the divider fades,
// the tile's top-strip and key rules, count texts, the Today badge's shape,
// the add menu's kinds and the panel's frames in both orientations.

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>

namespace FolderPanelRules {

// A folder as the pages see it.
struct PageFolder {
    int idx = 0;
    int type = 0;
};

inline constexpr int kTileWidth = 318;
inline constexpr int kTileHeight = 82;
inline constexpr int kTileX = 10;
inline constexpr int kTileStep = 50;       // tiles overlap: 82 high, 50 apart
inline constexpr int kFirstTileY = 6;
inline constexpr int kSpacerGap = 25;      // a type -2 folder leaves this gap
inline constexpr int kTopStrip = 18;       // the part of a tile over the tile above

int pageCapacity(bool vertical);           // 24 portrait, 16 landscape (weight units)
int pageHeight(bool vertical);             // 640 portrait, 440 landscape
int folderWeight(int type);                // 1 for type -2, else 2

// One tile on a page.
struct TilePlace {
    int folderIdx = 0;
    int page = 0;
    QRect frame;                           // in the page area's content
    bool isFirstOfPage = false;
};

struct PageLayout {
    int numberOfPages = 1;
    QList<TilePlace> tiles;                // in panel order
};

// folders: the stored folders after the root, in panel order.
int pageCount(const QList<PageFolder>& folders, bool vertical);
PageLayout layoutPages(const QList<PageFolder>& folders, bool vertical);

// The page shown at offset y of a page area of height h.
int currentPage(double y, double h);
// Alpha of the dividers at offset y on page `page` (before the edge rules).
struct DividerAlphas {
    double top = 0;
    double bottom = 0;
};
DividerAlphas dividerAlphas(double y, int page, int numberOfPages, bool vertical);

// A touch at y inside a tile: true when it chooses the tile above instead.
bool touchChoosesTileAbove(double y, bool isFirstOfPage);
// A locked folder shows only its key while the passcode has 4 characters.
bool showsKey(bool lock, const QString& passcode);
// The item count text: empty while unknown (-1).
QString countText(int itemcount);
bool showsCounts(int type, bool lock, const QString& passcode);   // none for -3 or a key
bool showsBadge(int overdueCount);

// A tile's counts, placed by the widths of their texts as the font draws them
// (measure: the text's width in the default font of that size). The item count
// (size 12) ends where its 18-point place at x 268 ends and widens to the
// left; the overdue badge (a circle of 19 at y 32, or a pill for a wider
// number) keeps 4 points from it, its number at 13, or 9 when that is wider
// than 15; the title keeps its 155 points until the badge or the count needs
// them.
struct TileCounts {
    QRectF count;                          // the item count, centred
    QRectF badge;                          // the badge's shape; empty without one
    bool pill = false;
    QRectF overdue;                        // the overdue number, centred
    double overdueFontSize = 13;
    double titleWidth = 155;               // from x 92
};
using TextWidth = std::function<double(const QString& text, double fontSize)>;
TileCounts tileCounts(const QString& countText, const QString& overdueText, bool badge, const TextWidth& measure);

// The Today button's badge in a button of width w with the count text cw,
// title tw and arrow aw wide. However wide the count, the title starts
// inside the button and the arrow follows the badge, inside the button.
struct TodayBadge {
    bool pill = false;
    QRectF titleRect;
    QList<QRectF> circles;                 // one circle, or the pill's ends
    QRectF middle;                         // the pill's middle, empty for a circle
    QRectF countRect;
    double arrowX = 0;
};
TodayBadge todayBadge(double w, double tw, double cw, double aw);

// The kinds the add menu enables for a folder filter (mask bits of the menu).
int addMenuMask(int filter, double platformVersion, bool remindersGranted, bool calendarGranted);

// The panel's frames in one orientation.
struct Frames {
    QRect todayButton, smallCalendar, buttonGroup, allNoteBar, pageArea, pageControl;
    QRect setupButton, syncButton, syncLabel, editFoldersButton;
    QRect dividerTop, dividerBottom;
};
Frames frames(bool vertical);

} // namespace FolderPanelRules
