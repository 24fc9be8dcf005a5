#include "platform/popover/NavBarLayout.h"

#include <gtest/gtest.h>

using NavBarLayout::frames;

namespace {
// A title of n characters, 0.6 em each.
std::function<double(int)> titleOf(int n)
{
    return [n](int size) { return n * size * 0.6; };
}
} // namespace

TEST(NavBarLayout, ItemsKeepTheirWidthsWhileTheTitleFits)
{
    struct Case {
        const char* what;
        int left, right, chars;
        QRect leftFrame, rightFrame, title;
        int size;
    };
    const Case cases[] = {
        // 14 characters: between items of 130 and 60 there are 126 for the text,
        // which they fill at 15 (126); not centred (320 - 2 * 130 = 60).
        {"back item and title both whole", 130, 60, 14, {0, 0, 130, 44}, {260, 0, 60, 44}, {130, 0, 130, 44}, 15},
        {"short items: centred in the bar", 60, 60, 8, {0, 0, 60, 44}, {260, 0, 60, 44}, {60, 0, 200, 44}, 17},
        {"no items", 0, 0, 8, {0, 0, 0, 44}, {320, 0, 0, 44}, {0, 0, 320, 44}, 17},
        // 40 characters fit nowhere: the items are held to 106 each, the title cut.
        {"too long a title", 130, 60, 40, {0, 0, 106, 44}, {260, 0, 60, 44}, {106, 0, 154, 44}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NavBarLayout::Frames f = frames(320, 44, c.left, c.right, titleOf(c.chars));
        EXPECT_EQ(f.left, c.leftFrame);
        EXPECT_EQ(f.right, c.rightFrame);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.titleSize, c.size);
        EXPECT_EQ(f.titleRoom, c.title.width() - 4);
    }
}
