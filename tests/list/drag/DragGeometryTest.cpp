#include "list/drag/DragGeometry.h"
#include "list/drag/TrashStates.h"

#include <gtest/gtest.h>

namespace {

TEST(DragGeometryTest, TrashZonesPerOrientation)
{
    struct C { double x, y; bool portrait, hit; };
    const C cases[] = {
        {400, 950, true, true},  {400, 950, false, false}, {400, 650, false, true}, {400, 650, true, false},
        {337, 950, true, false}, {338, 950, true, true},   {519, 979, true, true},  {520, 950, true, false},
        {371, 631, false, true}, {522, 700, false, false}, {450, 720, false, false},
    };
    for (const C& c : cases)
        EXPECT_EQ(DragGeometry::overTrash(c.x, c.y, c.portrait), c.hit) << c.x << "," << c.y << " p" << c.portrait;
}

TEST(DragGeometryTest, TargetsAreAskedAboutThePointer)
{
    // The Today bar's hover test takes 10 off y: the pointer in the bar, lowered by 10.
    EXPECT_EQ(DragGeometry::tabCursor(QPointF(200, 140), QRect(0, 110, 430, 50)), QPointF(200, 40));
    EXPECT_EQ(DragGeometry::tabCursor(QPointF(90, 111), QRect(5, 110, 430, 50)), QPointF(85, 11));
    // The calendar's day test takes 8 off x: the pointer in the calendar, moved right by 8.
    EXPECT_EQ(DragGeometry::calendarPoint(QPointF(100, 300), QRect(0, 90, 430, 460)), QPointF(108, 210));
    EXPECT_EQ(DragGeometry::calendarPoint(QPointF(20, 95), QRect(10, 90, 430, 460)), QPointF(18, 5));
    // The folder panel shifts every report by (+680, -140): it is handed the window point less that.
    EXPECT_EQ(DragGeometry::panelReport(QPointF(170, 320)), QPointF(-510, 460));
}

TEST(DragGeometryTest, ShrunkImageKeepsItsCentre)
{
    const QRectF full = DragGeometry::itemFrame(QPointF(100, 100), true);
    const QRectF small = DragGeometry::itemFrame(QPointF(100, 100), false);
    EXPECT_EQ(full.size(), QSizeF(118, 66));
    EXPECT_NEAR(small.width(), 90.77, 0.01);
    EXPECT_NEAR(small.height(), 50.77, 0.01);
    EXPECT_EQ(small.center(), full.center());
}

TEST(TrashStatesTest, StatesAndRepeats)
{
    TrashStates::Machine m;
    auto s = m.apply(1);
    EXPECT_EQ(s.closedAlpha, 1);
    EXPECT_EQ(s.openAlpha, 0);
    EXPECT_TRUE(m.apply(1).ignored);
    s = m.apply(2);
    EXPECT_EQ(s.openAlpha, 1);
    EXPECT_TRUE(s.overTrash);
    EXPECT_TRUE(m.overTrash());
    s = m.apply(3);
    EXPECT_EQ(s.extra, TrashStates::Extra::AskDelete);
    EXPECT_FALSE(s.setsAlpha);
    EXPECT_FALSE(m.overTrash());

    TrashStates::Machine away;
    away.apply(1);
    s = away.apply(3);
    EXPECT_EQ(s.extra, TrashStates::Extra::HideAndUnmark);
    EXPECT_EQ(s.closedAlpha, 0);
    s = away.apply(4);
    EXPECT_EQ(s.extra, TrashStates::Extra::Unmark);
    EXPECT_TRUE(away.apply(4).ignored);
    EXPECT_FALSE(away.apply(0).ignored);
    EXPECT_FALSE(away.apply(0).ignored);   // hide is never a repeat
}

} // namespace
