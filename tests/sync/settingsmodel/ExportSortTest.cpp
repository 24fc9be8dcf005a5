/*
 * Feeds menu rows to exportSortAnswer with current orders 3 and 1, then passes the resulting
 * listOrder to exportSortButtonImage, so stored orders, popup key and button picture are checked
 * together.
 */
#include "sync/settingsmodel/ExportSort.h"
#include <gtest/gtest.h>

TEST(ExportSort, MenuRowsFollowTheStoresOrders)
{
    // Rows 5 and 6 keep order 3 and set order2 to 0 or 1. Row 9 matches no entry: both orders stay
    // as passed in and the key is empty.
    struct { int row; int order; int order2; const char* key; bool label; const char* image; } cases[] = {
        {0, 0, 1, "23_01", true, "icon_sort_date_e.png"},
        {1, 2, 1, "23_02", true, "icon_sort_date_c.png"},
        {2, 1, 1, "23_03", true, "icon_sort_name.png"},
        {3, 3, 1, "23_04", true, "icon_sort_duedate.png"},
        {4, 4, 1, "23_05", true, "icon_sort_priority.png"},
        {5, 3, 0, "37_01", false, "icon_sort_duedate.png"},
        {6, 3, 1, "37_02", false, "icon_sort_duedate.png"},
        {9, 3, 1, "", false, "icon_sort_duedate.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const ExportSortAnswer a = exportSortAnswer(3, 1, c.row);
        EXPECT_EQ(a.listOrder, c.order);
        EXPECT_EQ(a.listOrder2, c.order2);
        EXPECT_EQ(a.popupKey, c.key);
        EXPECT_EQ(a.withSortLabel, c.label);
        EXPECT_EQ(exportSortButtonImage(a.listOrder), c.image);
    }
    EXPECT_EQ(exportSortButtonImage(7), QString());
}
