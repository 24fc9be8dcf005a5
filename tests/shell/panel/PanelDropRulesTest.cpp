#include "shell/panel/PanelDropRules.h"

#include <gtest/gtest.h>

namespace {

using PanelDrop::Kind;

// The list's x - 360 arrives; the panel adds 680 and takes 140 from y.
double listX(double panelX) { return panelX - 680; }
double listY(double panelY) { return panelY + 140; }

const QList<PanelDrop::Tile> kTiles = {
    {4, QRectF(20, 0, 150, 120)},
    {6, QRectF(190, 0, 150, 120)},
    {8, QRectF(20, 440, 150, 120)},   // second page
};

TEST(PanelDropRulesTest, AllNotesZoneHasOpenBounds)
{
    struct C { double x, y; bool in; };
    const C cases[] = {{8, -30, true}, {7, 0, false}, {352, 0, false}, {351, 9, true}, {100, -31, false},
                       {100, 10, false}};
    for (const C& c : cases)
        EXPECT_EQ(PanelDrop::inAllNotesZone(QPointF(c.x, c.y)), c.in) << c.x << "," << c.y;
    EXPECT_EQ(PanelDrop::shifted(-600, 150), QPointF(80, 10));
}

TEST(PanelDropRulesTest, TileHitsUseTheMarginsAfterTheScrollOffset)
{
    const QRectF t(20, 100, 150, 120);
    struct C { double x, y, offset; bool hit; };
    const C cases[] = {
        {21, 115, 0, true},  {20, 150, 0, false}, {244, 150, 0, true}, {245, 150, 0, false},
        {100, 114, 0, false}, {100, 207, 0, true}, {100, 208, 0, false},
        {100, 15, 100, true},   // scrolled: y + offset lands inside
        {100, 115, 440, false},
    };
    for (const C& c : cases)
        EXPECT_EQ(PanelDrop::hitsTile(t, QPointF(c.x, c.y), c.offset), c.hit) << c.x << "," << c.y << " +" << c.offset;
}

TEST(PanelDropRulesTest, AllNotesTwiceHighlightsOnce)
{
    PanelDrop::Machine m;
    auto s = m.report(0, listX(100), listY(0), 3, kTiles, 0);
    EXPECT_TRUE(s.answer);
    EXPECT_TRUE(s.showBar);
    s = m.report(0, listX(120), listY(0), 3, kTiles, 0);
    EXPECT_TRUE(s.answer);
    EXPECT_FALSE(s.showBar);
    EXPECT_EQ(m.kind(), Kind::AllNotes);
}

TEST(PanelDropRulesTest, TileToTileSwitchesTheHighlightInOneReport)
{
    PanelDrop::Machine m;
    auto s = m.report(0, listX(50), listY(60), 3, kTiles, 0);
    EXPECT_TRUE(s.answer);
    EXPECT_EQ(s.highlightTile, 4);
    // The first tile's right margin (75) reaches over the second: past it, the second.
    s = m.report(0, listX(250), listY(60), 3, kTiles, 0);
    EXPECT_EQ(s.unhighlightTile, 4);
    EXPECT_EQ(s.highlightTile, 6);
    // Same tile again: no change.
    s = m.report(0, listX(260), listY(70), 3, kTiles, 0);
    EXPECT_EQ(s.highlightTile, -1);
    EXPECT_EQ(s.unhighlightTile, -1);
    // Scrolled to the second page.
    s = m.report(0, listX(50), listY(60), 3, kTiles, 440);
    EXPECT_EQ(s.highlightTile, 8);
}

TEST(PanelDropRulesTest, Drops)
{
    {   // onto another folder's tile: moves and animates
        PanelDrop::Machine m;
        m.report(0, listX(50), listY(60), 3, kTiles, 0);
        const auto s = m.report(1, listX(50), listY(60), 3, kTiles, 0);
        EXPECT_TRUE(s.answer);
        EXPECT_EQ(s.moveToFolder, 4);
        EXPECT_EQ(s.animateTile, 4);
        EXPECT_EQ(m.kind(), Kind::None);
    }
    {   // onto its own folder: taken, nothing moves
        PanelDrop::Machine m;
        m.report(0, listX(50), listY(60), 4, kTiles, 0);
        const auto s = m.report(1, 0, 0, 4, kTiles, 0);
        EXPECT_TRUE(s.answer);
        EXPECT_EQ(s.moveToFolder, -1);
        EXPECT_EQ(s.unhighlightTile, 4);
    }
    {   // all notes with a note that has a folder: out of it
        PanelDrop::Machine m;
        m.report(0, listX(100), listY(0), 3, kTiles, 0);
        const auto s = m.report(1, 0, 0, 3, kTiles, 0);
        EXPECT_TRUE(s.answer);
        EXPECT_EQ(s.moveToFolder, 0);
        EXPECT_TRUE(s.animateBar);
    }
    {   // all notes with a note without a folder: nothing changes, still taken
        PanelDrop::Machine m;
        m.report(0, listX(100), listY(0), 0, kTiles, 0);
        const auto s = m.report(1, 0, 0, 0, kTiles, 0);
        EXPECT_TRUE(s.answer);
        EXPECT_EQ(s.moveToFolder, -1);
        EXPECT_TRUE(s.hideBar);
    }
    {   // no target: refused
        PanelDrop::Machine m;
        EXPECT_FALSE(m.report(1, 0, 0, 3, kTiles, 0).answer);
    }
}

TEST(PanelDropRulesTest, LeavingOrAnyOtherPhaseClearsEverything)
{
    for (int phase : {2, 3, 7, -1}) {
        PanelDrop::Machine m;
        m.report(0, listX(50), listY(60), 3, kTiles, 0);
        const auto s = m.report(phase, listX(50), listY(60), 3, kTiles, 0);
        EXPECT_FALSE(s.answer) << phase;
        EXPECT_TRUE(s.hideBar);
        EXPECT_EQ(s.unhighlightTile, 4);
        EXPECT_EQ(m.kind(), Kind::None);
    }
}

} // namespace
