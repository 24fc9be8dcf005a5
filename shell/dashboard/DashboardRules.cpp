#include "shell/dashboard/DashboardRules.h"

#include <cmath>
#include <cstdlib>

namespace DashboardRules {

bool isVertical(InterfaceOrientation o) { return Orientation::isPortrait(o); }

Frames frames(bool vertical)
{
    if (vertical)
        return {QRect(0, 0, 768, 1024), QRect(154, 40, 460, 460), QRect(154, 510, 460, 460)};
    return {QRect(0, 0, 1024, 768), QRect(58, 160, 460, 460), QRect(534, 160, 460, 460)};
}

TextPadFrames landscapeTextPad(int keyboardHeight, double platformVersion)
{
    if (keyboardHeight <= 0)
        return {QRect(58, 160, 460, 460), QRect(23, 23, 414, 374)};
    int y = 768 - keyboardHeight - 460 - 5;
    if (platformVersion >= 7)
        y += 20;
    // When the pad rises above the screen, its text moves down inside it by
    // as much, so the text stays on screen.
    const int lifted = std::abs(y);
    return {QRect(58, y, 460, 460), QRect(23, lifted + 8, 414, y + 388)};
}

} // namespace DashboardRules
