#include "settings/passcode/PasscodeTitle.h"

namespace PasscodeTitle {

QRect frame(bool cancelShown)
{
    if (!cancelShown)
        return kLine;
    constexpr int kGap = 10;   // more than a space between the title and "Cancel"
    const int inset = kLine.right() - kCancel.left() + 1 + kGap;
    return kLine.adjusted(inset, 0, -inset, 0);
}

int fontSize(const std::function<double(int size)>& widthAt, int frameWidth)
{
    int size = kFontSize;
    while (size > kSmallestFontSize && widthAt(size) > frameWidth)
        --size;
    return size;
}

} // namespace PasscodeTitle
