#include "shell/panel/TilePool.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using FolderPanelRules::TilePlace;

struct Tile {
    int made = 0;        // the order it was made in
    int folderIdx = 0;   // where it points now
};

} // namespace

// Layout after layout: the kept tiles are taken in the order made, new ones
// made only past their end, the rest left spare until dropped.
TEST(TilePool, LayoutsTakeTheKeptTilesInTheOrderMadeAndMakeOnlyWhatIsMissing)
{
    struct Step {
        int tiles;                 // tiles the layout takes
        std::vector<int> taken;    // which, by the order made
        int made;                  // tiles made for it
        bool drop;                 // the spare ones are dropped after it
        std::vector<int> spare;    // the spare ones, by the order made
    };
    const Step steps[] = {
        {3, {0, 1, 2}, 3, false, {}},
        {5, {0, 1, 2, 3, 4}, 2, false, {}},   // three kept, two new
        {2, {0, 1}, 0, false, {2, 3, 4}},     // kept for a later layout until dropped
        {4, {0, 1, 2, 3}, 0, true, {4}},
        {1, {0}, 0, false, {1, 2, 3}},        // the dropped one is gone
        {6, {0, 1, 2, 3, 5, 6}, 2, true, {}},
    };
    std::deque<Tile> store;
    int makes = 0;
    TilePool<Tile> pool;
    int layout = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        ++layout;
        const int before = makes;
        pool.restart();
        std::vector<int> order;
        for (int i = 0; i < s.tiles; ++i) {
            const TilePlace place{100 * layout + i, 0, {}, i == 0};
            Tile* t = pool.take(
                place,
                [&](const TilePlace& p) {
                    store.push_back({makes++, p.folderIdx});
                    return &store.back();
                },
                [](Tile* kept, const TilePlace& p) { kept->folderIdx = p.folderIdx; });
            EXPECT_EQ(t->folderIdx, place.folderIdx);
            order.push_back(t->made);
        }
        EXPECT_EQ(order, s.taken);   // first made first: each lies above the ones before it
        EXPECT_EQ(makes - before, s.made);
        if (s.drop) {
            std::vector<int> dropped;
            for (Tile* t : pool.dropSpare())
                dropped.push_back(t->made);
            EXPECT_EQ(dropped, s.spare);
            EXPECT_TRUE(pool.spare().isEmpty());
        } else {
            std::vector<int> spare;
            for (Tile* t : pool.spare())
                spare.push_back(t->made);
            EXPECT_EQ(spare, s.spare);
        }
    }
}
