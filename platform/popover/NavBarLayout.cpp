#include "platform/popover/NavBarLayout.h"

#include <algorithm>

namespace NavBarLayout {

namespace {
constexpr int kLargest = 17;
constexpr int kSmallest = 12;
constexpr int kMargin = 4;   // the title keeps this much clear of the items
} // namespace

Frames frames(int w, int h, int leftWidth, int rightWidth, const std::function<double(int size)>& titleWidth)
{
    // The largest size at which the title fits in room; 0 when none does.
    const auto sizeFor = [&](int room) {
        for (int size = kLargest; size >= kSmallest; --size)
            if (titleWidth(size) <= room - kMargin)
                return size;
        return 0;
    };
    Frames f;
    int lw = std::max(0, leftWidth);
    int rw = std::max(0, rightWidth);
    int size = sizeFor(w - lw - rw);
    if (size == 0) {
        lw = std::min(lw, w / 3);
        rw = std::min(rw, w / 3);
        size = sizeFor(w - lw - rw);
    }
    f.titleSize = size == 0 ? kSmallest : size;
    f.left = QRect(0, 0, lw, h);
    f.right = QRect(w - rw, 0, rw, h);
    const int side = std::max(lw, rw);
    if (size != 0 && titleWidth(size) <= w - 2 * side - kMargin)
        f.title = QRect(side, 0, std::max(0, w - 2 * side), h);   // centred in the bar
    else
        f.title = QRect(lw, 0, std::max(0, w - lw - rw), h);      // centred between the items
    f.titleRoom = std::max(0, f.title.width() - kMargin);
    return f;
}

} // namespace NavBarLayout
