#pragma once
// The geometry of the main screen, without widgets: the page offsets, the
// frames of the panels in both orientations, what the panels do while the
// content scrolls, which page an offset is, the editor's fading while a
// landscape drag closes it, and the keyboard size. Frames are (x, y, w, h) in
// the scroll view's content coordinates; the status bar lies over the content.

#include <QRect>
#include <QSize>

#include <optional>

namespace MainLayout {

inline constexpr int y20 = 20;   // under the status bar
inline constexpr int y12 = 12;

enum Page { FoldersPage = 0, ListPage = 1, EditorPage = 2, TypingPage = 3 };

// The scroll offset of a page (0..3); -1 for another page.
int pageOffset(int page, bool portrait);

struct Frames {
    QRect scroll;
    QSize content;
    QRect list;
    std::optional<QRect> editor;   // only with the editor open
    std::optional<QRect> fade;     // set by the landscape layout only
};
// The frames the layout sets for an orientation (offset 0).
Frames resetScrollView(bool portrait, bool editorOpen);

// The panels that stay in place on screen at horizontal offset x0.
struct Pinned {
    QRect folder;
    QRect recent;
    QRect fade;
};
Pinned lockPos(bool portrait, double x0);

// Whether a request to show a page is taken: the editor's pages (2 and 3)
// only while the editor is shown. Once its close began, a late report of the
// editor (its keyboard going down after the close) must not scroll the
// screen to where the editor was.
bool takesPage(int page, bool editorShown);

// The page an offset shows, or `current` when it is none of them. With the
// editor open, landscape's typing offset (640) is the editor's page (2).
int checkPosMode(double offset, bool portrait, bool editorOpen, int current);

// The editor's alpha while a landscape drag pulls past the left edge.
double overscrollAlpha(double offset);
// The editor's x while such a drag closes it.
int closingEditorX(double offset, double editorCloseBeginX, double editorCloseMainScrollBeginX);

// Where the list goes while the content scrolls with the editor open; none:
// it stays (landscape offsets strictly between 0 and 251). animated: the
// 0.25 s slide back at offset exactly 0.
struct ListMove {
    QRect frame;
    bool animated = false;
};
std::optional<ListMove> listFrameWhileScrolling(bool portrait, double offset, int editorX);

// The stored keyboard size (height, width) after a will-show end frame in the
// device's portrait coordinates; none when the frame fits neither rule.
struct KeyboardSize {
    double height;
    double width;
};
std::optional<KeyboardSize> keyboardSizeFromEndFrame(const QRect& endFrame);

// Opening and closing slides of the editor in portrait.
inline constexpr int kEditorSlideFromX = 1526;
inline constexpr int kEditorSlideToX = 758;
inline constexpr int kEditorCloseToX = 1516;

} // namespace MainLayout
