#pragma once
// Where every control of the editor panel goes, and the body's frame and
// insets, for the orientation, the keyboard and the editing state. Pure
// geometry (points, editor coordinates unless said otherwise).

#include <QMargins>
#include <QRect>

namespace EditorLayout {

// The editor's size: the page (768 wide) with an 8-point margin around it.
inline constexpr int kEditorWidth = 784;
inline constexpr int kPortraitHeight = 1020;
inline constexpr int kLandscapeHeight = 764;
inline constexpr int kBodyTop = 93;          // body parent's y inside the page
inline constexpr int kToolbarHeight = 50;    // bottom tool bar, shown while the keyboard is down
inline constexpr int kTextInset = 20;        // the body's text container insets

struct Input {
    bool portrait = true;
    int editorHeight = kPortraitHeight;
    bool keyboardUp = false;          // isScreenKeyboard
    int keyboardHeight = 0;           // keyboardCY
    int currentEditingControl = 0;    // 1 while the body has the keyboard
    int tagHeight = 0;
    int infoPanelHeight = 0;
    int fontHeight = 19;
    int keyBarHeight = 0;             // the key bar docked under the body while it is edited
};

struct Frames {
    QRect page;
    QRect back, add, done, titleField, titleBackdrop, priority;
    QRect folderButton, dateButton, kindButton;   // kept where they were made
    QRect previous, settings, attach, share, lock, next;
    QRect progressBackdrop, indicator;
    QRect bodyParent;                 // inside the page
    QRect body;                       // inside the body parent
    QMargins bodyInsets;              // content insets of the body
    QRect infoPanel;                  // inside the body (it scrolls with the text); empty without a panel
    QRect keyBar;                     // right under the body, page wide; empty without the bar
};

// B: the body's height: 911 portrait, 655 landscape, 50 less with the tool bar.
int bodyParentHeight(bool portrait, bool keyboardUp);

Frames layout(const Input& in);

} // namespace EditorLayout
