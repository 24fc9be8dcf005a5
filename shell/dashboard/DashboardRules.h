#pragma once
// The dashboard's frames: the pads in both orientations, and the text pad
// raised above the keyboard in landscape.

#include "platform/ui/Orientation.h"

#include <QRect>

namespace DashboardRules {

struct Frames {
    QRect dashboard, textPad, drawPad;
};
bool isVertical(InterfaceOrientation o);
Frames frames(bool vertical);

// The text pad and its inner text view in landscape with the keyboard shown
// (keyboardHeight > 0) or hidden (0).
struct TextPadFrames {
    QRect pad, textView;
};
TextPadFrames landscapeTextPad(int keyboardHeight, double platformVersion);

} // namespace DashboardRules
