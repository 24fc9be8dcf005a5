// What the map dialog's Save does, without widgets: from the picked result,
// where the map stands, how the last search ended and whether the map shows
// its tiles.

#include "editor/map/MapDlgRules.h"

#include <gtest/gtest.h>

namespace {

using mapdlg::LastSearch;
using mapdlg::SaveStep;
using mapgeo::Coordinate;

// Runs the decision behind Save over a table of situations and compares the step it returns. Each
// row supplies the picked result, the map's centre, the outcome of the last search and whether
// tiles are shown, while the position the map opened at stays fixed.
const Coordinate kOpened{37.566535, 126.977969};
const Coordinate kMoved{37.5, 127.0};
// Shares its position with kMoved, so a row with this pick and kMoved stands at the pick, and one
// with kOpened has moved away from it.
const GeoAddress kHarbor("Harbor Road", 37.5, 127.0);

TEST(MapDlgRules, SaveStep)
{
    struct Case {
        const char* name;
        std::optional<GeoAddress> picked;
        Coordinate center;
        LastSearch lastSearch;
        bool mapShown;
        SaveStep step;
    };
    // Without a pick or a move, the last search alone decides and tiles play no part. After
    // either, missing tiles give NoPicture, and an earlier failed search no longer counts.
    const Case cases[] = {
        {"unmoved, no search", std::nullopt, kOpened, LastSearch::None, true, SaveStep::Cancel},
        {"unmoved, no search, no tiles", std::nullopt, kOpened, LastSearch::None, false, SaveStep::Cancel},
        {"unmoved after finding nothing", std::nullopt, kOpened, LastSearch::FoundNothing, true, SaveStep::NothingFound},
        {"unmoved after a failed search", std::nullopt, kOpened, LastSearch::Failed, true, SaveStep::SearchFailed},
        {"unmoved after a failed search, no tiles", std::nullopt, kOpened, LastSearch::Failed, false,
         SaveStep::SearchFailed},
        {"moved", std::nullopt, kMoved, LastSearch::None, true, SaveStep::LookUp},
        {"moved, no tiles", std::nullopt, kMoved, LastSearch::None, false, SaveStep::NoPicture},
        {"moved after a failed search", std::nullopt, kMoved, LastSearch::Failed, true, SaveStep::LookUp},
        {"picked, at the centre", kHarbor, kMoved, LastSearch::None, true, SaveStep::UsePicked},
        {"picked, at the centre, no tiles", kHarbor, kMoved, LastSearch::None, false, SaveStep::NoPicture},
        {"picked, moved on", kHarbor, kOpened, LastSearch::None, true, SaveStep::LookUp},
        {"picked, moved on, no tiles", kHarbor, kOpened, LastSearch::None, false, SaveStep::NoPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapdlg::saveStep(c.picked, c.center, kOpened, c.lastSearch, c.mapShown), c.step);
    }
}

} // namespace
