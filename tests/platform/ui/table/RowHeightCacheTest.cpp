// Row offsets as prefix sums over estimated and measured heights.

#include "platform/ui/table/RowHeightCache.h"

#include <gtest/gtest.h>

TEST(RowHeightCache, OffsetsAndLookupsFollowMeasuredHeights)
{
    RowHeightCache c;
    c.reset(100000, 50);
    EXPECT_EQ(c.total(), 5000000);
    EXPECT_FALSE(c.isMeasured(7));
    // The return value is the change against the height counted so far: 80 - 50 here, 0 - 50 next.
    EXPECT_EQ(c.setHeight(7, 80), 30);
    EXPECT_EQ(c.setHeight(0, 0), -50);   // a header without height
    EXPECT_TRUE(c.isMeasured(7));
    EXPECT_EQ(c.total(), 5000000 - 20);
    // Row 0 has no height, so y 0 finds row 1. Row 7 covers 300 to 379, and positions outside the
    // list give its first or last row.
    struct Case {
        std::int64_t y;
        int row;
    } cases[] = {{-5, 0}, {0, 1}, {49, 1}, {50, 2}, {299, 6}, {300, 7}, {379, 7}, {380, 8}, {4999979, 99999}, {9000000000LL, 99999}};
    for (const Case& k : cases)
        EXPECT_EQ(c.indexAt(k.y), k.row) << k.y;
    EXPECT_EQ(c.offsetOf(8), 380);
    EXPECT_EQ(c.offsetOf(100000), c.total());
    RowHeightCache empty;
    empty.reset(0, 44);
    EXPECT_EQ(empty.indexAt(10), -1);
}
