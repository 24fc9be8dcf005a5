/*
 * Turns the editor's height, orientation, keyboard and editing state into one rectangle per
 * control, keeping nothing between calls. The body parent's height is found first. The keyboard
 * and key bar are taken off it to size the body, and the key bar and info panel are then placed
 * from the body's frame.
 */
#include "editor/screen/EditorLayout.h"

namespace EditorLayout {

int bodyParentHeight(bool portrait, bool keyboardUp)
{
    // The portrait page is 1020 - 16 = 1004 high and the body starts at 93, which leaves 911, or
    // 861 with the tool bar.
    return (portrait ? 911 : 655) - (keyboardUp ? 0 : kToolbarHeight);
}

Frames layout(const Input& in)
{
    Frames f;
    const int H = in.editorHeight;
    f.page = QRect(8, 8, 768, H - 16);
    f.back = QRect(8, 13, 60, 45);
    f.add = QRect(716, 13, 60, 45);
    f.done = QRect(693, 13, 83, 45);
    f.titleField = QRect(99, 12, 570, 30);
    f.titleBackdrop = QRect(99, 9, 570, 36);
    f.priority = QRect(346, 59, 76, 29);
    f.folderButton = QRect(30, 55, 300, 39);
    f.dateButton = QRect(438, 55, 300, 39);
    f.kindButton = QRect(648, 110, 109, 30);
    f.previous = QRect(48, H - 58, 60, 50);
    f.settings = QRect(272, H - 58, 60, 50);
    f.attach = QRect(332, H - 58, 60, 50);
    f.share = QRect(392, H - 58, 60, 50);
    f.lock = QRect(452, H - 58, 60, 50);
    f.next = QRect(686, H - 58, 60, 50);
    f.progressBackdrop = QRect(359, H / 2 - 15, 60, 60);
    f.indicator = QRect(374, H / 2, 30, 30);

    const int B = bodyParentHeight(in.portrait, in.keyboardUp);
    f.bodyParent = QRect(0, kBodyTop, 768, B);
    const int kb = in.keyboardUp ? in.keyboardHeight : 0;
    if (in.currentEditingControl == 1 && in.keyboardUp) {
        f.bodyInsets = QMargins();
        f.body = QRect(0, 0, 768, B - kb - in.keyBarHeight);
    } else {
        f.bodyInsets = QMargins(0, in.infoPanelHeight + in.tagHeight, 0, 2 * in.fontHeight);
        f.body = QRect(0, 0, 768, B - kb - in.keyBarHeight);
    }
    // QRect::bottom() is y + height - 1, hence the + 1: a body 571 high gives 8 + 93 + 570 + 1 =
    // 672.
    if (in.keyBarHeight > 0)
        f.keyBar = QRect(f.page.x(), f.page.y() + kBodyTop + f.body.bottom() + 1, 768, in.keyBarHeight);
    if (in.infoPanelHeight > 0)
        f.infoPanel = QRect(kTextInset, -in.infoPanelHeight, f.body.width() - 2 * kTextInset, in.infoPanelHeight);
    return f;
}

} // namespace EditorLayout
