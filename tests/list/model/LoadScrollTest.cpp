// Where the list stands after a load: the row for today at the top in the
// to-do and diary modes, else the top; the whole list after its first rows
// gets the same, unless the user moved those rows.

#include "list/model/LoadScroll.h"

#include <gtest/gtest.h>

namespace {

using LoadScroll::Place;
using LoadScroll::TopRow;

struct Case {
    const char* what;
    LoadScroll::Input in;
    Place expected;
};

LoadScroll::Input input(bool needScroll, SectionMode mode, bool hasTodayRow, bool calendarOpen = false,
                        bool empty = false, std::optional<TopRow> placed = std::nullopt,
                        std::optional<TopRow> now = std::nullopt)
{
    LoadScroll::Input in;
    in.needScroll = needScroll;
    in.mode = mode;
    in.hasTodayRow = hasTodayRow;
    in.calendarOpen = calendarOpen;
    in.empty = empty;
    in.firstRowsPlaced = placed;
    in.firstRowsNow = now;
    return in;
}

} // namespace

TEST(LoadScroll, TheRowForTodayTheTopOrTheUsersRow)
{
    // The first rows of a to-do folder listed notes only: the top of their one
    // section, a note 22 points down under its header.
    const TopRow firstNote{901, 22};
    const Case cases[] = {
        {"a to-do load with scrolling: today's row", input(true, SectionMode::Todo, true), Place::TodayRow},
        {"a diary load with scrolling: today's row", input(true, SectionMode::Diary, true), Place::TodayRow},
        {"no row for today: the top", input(true, SectionMode::Todo, false), Place::Top},
        {"a list by folder: the top", input(true, SectionMode::Folder, true), Place::Top},
        {"an unsectioned list: the top", input(true, SectionMode::None, false), Place::Top},
        {"the month calendar open: the top", input(true, SectionMode::Todo, true, true), Place::Top},
        {"the calendar open on an empty list: as it is", input(true, SectionMode::Todo, false, true, true),
         Place::AsItIs},
        {"a load without scrolling: as it is", input(false, SectionMode::Todo, true), Place::AsItIs},
        // The whole list after first rows the user did not move: the load's
        // own scroll, whatever item was at the top of the first rows.
        {"to-do, first rows untouched: today's row",
         input(true, SectionMode::Todo, true, false, false, firstNote, firstNote), Place::TodayRow},
        {"diary, first rows untouched: today's row",
         input(true, SectionMode::Diary, true, false, false, firstNote, firstNote), Place::TodayRow},
        {"list, first rows untouched: the top",
         input(true, SectionMode::None, false, false, false, TopRow{7, 0}, TopRow{7, 0}), Place::Top},
        {"tiles, first rows untouched: the top",
         input(true, SectionMode::None, false, false, false, TopRow{-1, 0}, TopRow{-1, 0}), Place::Top},
        // The user scrolled the first rows: the row at the top stays.
        {"to-do, first rows scrolled: the user's row",
         input(true, SectionMode::Todo, true, false, false, firstNote, TopRow{950, -12}), Place::KeepUserRow},
        {"same row, moved a little: the user's row",
         input(true, SectionMode::Todo, true, false, false, firstNote, TopRow{901, 10}), Place::KeepUserRow},
        {"tiles scrolled: the user's place",
         input(true, SectionMode::None, false, false, false, TopRow{-1, 0}, TopRow{-1, 340}), Place::KeepUserRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadScroll::placeFor(c.in), c.expected);
    }
}
