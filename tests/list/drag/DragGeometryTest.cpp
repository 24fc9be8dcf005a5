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

TEST(DragGeometryTest, ImageAndTargetY)
{
    EXPECT_EQ(DragGeometry::imageY(500, 200, 110), 380);
    // Closed calendar: -10 (+40 in the to-do mode) below the table's top.
    EXPECT_EQ(DragGeometry::targetY(380, 110, false, false, true).forPanel, 260);
    EXPECT_EQ(DragGeometry::targetY(380, 110, true, false, true).forPanel, 310);
    // Open calendar: +456 portrait / +320 landscape (less 40 in the to-do mode), then -54 / -46.
    const auto p = DragGeometry::targetY(380, 110, false, true, true);
    EXPECT_EQ(p.forCalendar, 716);
    EXPECT_EQ(p.forPanel, 662);
    const auto l = DragGeometry::targetY(380, 110, true, true, false);
    EXPECT_EQ(l.forCalendar, 590);
    EXPECT_EQ(l.forPanel, 544);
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
