/*
 * Stateless calculations that turn orientation, scroll offset and editor state into frames, pages
 * and an alpha; callers pass in whatever must carry over, such as the current page. pageOffset
 * maps a page to its offset and checkPosMode maps back, so their numbers must change together.
 */
#include "shell/main/MainLayout.h"

#include <cmath>
#include <cstdlib>

namespace MainLayout {

int pageOffset(int page, bool portrait)
{
    static constexpr int kPortrait[] = {0, 254, 768, 768};
    static constexpr int kLandscape[] = {0, 251, 506, 640};
    if (page < 0 || page > 3)
        return -1;
    return portrait ? kPortrait[page] : kLandscape[page];
}

Frames resetScrollView(bool portrait, bool editorOpen)
{
    Frames f;
    if (portrait) {
        f.scroll = QRect(0, 0, 768, 1024);
        // Content width less viewport width is the scroll range: 1022 - 768 = 254 reaches the list
        // page, 1538 - 768 = 770 the editor at 768. In landscape 1530 - 1024 = 506 is the editor
        // page.
        f.content = editorOpen ? QSize(1538, 1004) : QSize(1022, 1004);
        f.list = QRect(329, y12, 446, 1020);
        if (editorOpen)
            f.editor = QRect(760, y12, 784, 1020);
    } else {
        f.scroll = QRect(0, 0, 1024, 768);
        f.content = editorOpen ? QSize(1530, 748) : QSize(1024, 748);
        f.list = QRect(324, y12, 446, 764);
        f.fade = QRect(0, y20, 1024, 748);
        if (editorOpen)
            f.editor = QRect(754, y12, 784, 764);
    }
    return f;
}

Pinned lockPos(bool portrait, double x0d)
{
    // Adding the offset cancels the scrolling: at 254 the folder panel sits at 258, still 4 from
    // the screen's edge.
    const int x0 = int(std::lround(x0d));
    Pinned p;
    p.folder = QRect(x0 + 4, y20, 324, portrait ? 1004 : 748);
    p.recent = portrait ? QRect(x0 + 520, y20, 246, 1004) : QRect(x0 + 772, y20, 246, 748);
    p.fade = QRect(x0, 0, 1024, 768);
    return p;
}

bool takesPage(int page, bool editorShown)
{
    if (page < 0 || page > 3)
        return false;
    return editorShown || (page != EditorPage && page != TypingPage);
}

int checkPosMode(double offset, bool portrait, bool editorOpen, int current)
{
    const int o = int(std::lround(offset));
    // A fractional offset is between pages: 253.6 rounds to 254 but keeps the current page.
    if (o != offset)
        return current;
    if (portrait) {
        if (o == 0) return 0;
        if (o == 254) return 1;
        if (o == 768) return 2;
        return current;
    }
    if (o == 0) return 0;
    if (o == 251) return 1;
    if (o == 506) return 2;
    // With the editor open the typing offset is the editor's page (2): a new
    // note goes there straight from the folders or the list page, and a turn
    // of the window brings back the page named here.
    if (o == 640) return editorOpen ? 2 : 3;
    return current;
}

double overscrollAlpha(double offset)
{
    const int o = int(offset);                 // toward zero
    const int a = std::abs(o);
    if (a > 200)
        return 0.0;
    // Integer division gives steps of 0.01: a pull of 50 gives 0.75, 51 gives 0.74, and 200 gives
    // 0.
    const int q = (200 - a) / 2;
    return q / 100.0;
}

int closingEditorX(double offset, double beginX, double beginScrollX)
{
    // The editor moves two units per unit scrolled. From beginX 754 and beginScrollX -20, offset
    // -20 gives 746 and offset -60 gives 666.
    const int m = int(2 * beginScrollX);       // toward zero
    return int(2 * offset + beginX + std::abs(m) - 8);
}

std::optional<ListMove> listFrameWhileScrolling(bool portrait, double offset, int editorX)
{
    const int o = int(std::lround(offset));
    if (portrait) {
        if (offset >= 254)
            return ListMove{QRect(o + 75, y12, 446, 1020), false};
        return ListMove{QRect(editorX - 430, y12, 446, 1020), false};
    }
    if (offset >= 251)
        return ListMove{QRect(o + 74, y12, 446, 764), false};
    if (offset > 0)
        return std::nullopt;
    // Only offsets of 0 or less get here; a pull past the edge moves the list at once, and exactly
    // 0 animates.
    return ListMove{QRect(o + 326, y12, 446, 764), offset == 0};
}

std::optional<KeyboardSize> keyboardSizeFromEndFrame(const QRect& r)
{
    // A height of 1024 means the keyboard lies sideways, so 352 by 1024 is stored as height 352,
    // width 1024. This test wins when both match.
    if (r.height() == 1024)
        return KeyboardSize{double(r.width()), 1024};
    if (r.width() == 768)
        return KeyboardSize{double(r.height()), 768};
    return std::nullopt;
}

} // namespace MainLayout
