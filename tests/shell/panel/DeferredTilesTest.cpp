/*
 * Checks that tiles can be made in two steps: those of the shown page at once and the others
 * later, or all together once a frame has been drawn. reset() takes the places and a make callback
 * and calls it for the tiles due now; makeRest() calls it for those still waiting. The tests hold
 * the tiles themselves and compare what made(), isWaiting() and allMade() report between the two
 * calls.
 */
#include "shell/panel/DeferredTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct Tile {
    int folderIdx = 0;
};

// Five folders over three pages; tiles are kept in a deque so their addresses stay put.
using FolderPanelRules::TilePlace;

QList<TilePlace> places()
{
    // The second value is the page, so 21 and 22 share page 1. Frames stay empty because only
    // folder ids are compared.
    return {{11, 0, {}, true}, {12, 0, {}, false}, {21, 1, {}, true}, {22, 1, {}, false}, {31, 2, {}, true}};
}

std::vector<int> idxs(const QList<Tile*>& tiles)
{
    std::vector<int> out;
    for (const Tile* t : tiles)
        out.push_back(t->folderIdx);
    return out;
}

} // namespace

TEST(DeferredTiles, BeforeTheFirstFrameOnlyTheShownPageIsMadeAndTheRestLaterInLayoutOrder)
{
    struct Case {
        bool firstFrameDrawn;
        int shownPage;
        std::vector<int> madeFirst;
    };
    const Case cases[] = {
        {false, 0, {11, 12}},
        {false, 1, {21, 22}},
        {false, 2, {31}},
        {false, 5, {}},                       // a page the layout no longer has
        {true, 1, {11, 12, 21, 22, 31}},      // after the first frame every tile at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawn " << c.firstFrameDrawn << " page " << c.shownPage);
        std::deque<Tile> store;
        int makes = 0;
        auto make = [&](const TilePlace& p) {
            ++makes;
            store.push_back({p.folderIdx});
            return &store.back();
        };
        DeferredTiles<Tile> tiles;
        tiles.reset(places(), c.firstFrameDrawn, c.shownPage, make);
        EXPECT_EQ(idxs(tiles.made()), c.madeFirst);
        for (int idx : {11, 12, 21, 22, 31}) {
            const bool made = std::find(c.madeFirst.begin(), c.madeFirst.end(), idx) != c.madeFirst.end();
            EXPECT_EQ(tiles.isWaiting(idx), !made) << idx;
        }
        // A folder outside the layout is not waiting either, so false alone does not mean its tile
        // exists.
        EXPECT_FALSE(tiles.isWaiting(99));
        EXPECT_EQ(tiles.allMade(), c.madeFirst.size() == 5);

        EXPECT_EQ(tiles.makeRest(make), c.madeFirst.size() < 5);
        // With page 1 shown, 21 and 22 were made first, yet the list is in layout order, not in
        // the order of making.
        EXPECT_EQ(idxs(tiles.made()), (std::vector<int>{11, 12, 21, 22, 31}));
        EXPECT_TRUE(tiles.allMade());
        EXPECT_EQ(makes, 5);                  // no tile is made twice
        EXPECT_FALSE(tiles.makeRest(make));
        EXPECT_EQ(makes, 5);
    }
}

TEST(DeferredTiles, ANewLayoutForgetsTheOldTiles)
{
    std::deque<Tile> store;
    auto make = [&](const TilePlace& p) {
        store.push_back({p.folderIdx});
        return &store.back();
    };
    DeferredTiles<Tile> tiles;
    tiles.reset(places(), true, 0, make);
    // No frame is drawn this time, so 40 on page 0 is made and 41 waits.
    tiles.reset({{40, 0, {}, true}, {41, 1, {}, true}}, false, 0, make);
    EXPECT_EQ(idxs(tiles.made()), (std::vector<int>{40}));
    EXPECT_TRUE(tiles.isWaiting(41));
    EXPECT_FALSE(tiles.isWaiting(11));
}
