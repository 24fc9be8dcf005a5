#pragma once
// Where the note table stands once a load is shown: the row for today at its
// top, its top, the row the user scrolled to kept where it was, or as it is.
//
// A folder switch shows the store's first rows before the whole list. In a
// sectioned mode those rows are not the whole list's top (the to-do sections
// gather rows from anywhere in the store's order), so the place the first rows
// were scrolled to means nothing for the whole list: it gets the load's own
// scroll. Only a row the user moved to on the first rows stays in place.

#include "list/sections/ListSections.h"

#include <optional>

namespace LoadScroll {

// The item at the top of the table and how far its row's top sits below the
// viewport's top (negative when the row is cut by it); noteIdx -1 with offset
// the content offset where rows hold no single item (tiles).
struct TopRow {
    int noteIdx = -1;
    int offset = 0;
    friend bool operator==(const TopRow&, const TopRow&) = default;
};

enum class Place {
    AsItIs,        // nothing moves
    Top,           // the content's top
    TodayRow,      // the row for today at the top (its header above it when it starts a section)
    KeepUserRow,   // the user's top row where it was
};

struct Input {
    bool needScroll = false;   // the load was asked with a scroll
    bool calendarOpen = false;
    bool empty = false;        // the list has no item
    SectionMode mode = SectionMode::None;
    bool hasTodayRow = false;
    // Only when the whole list replaces its first rows: the top row the first
    // rows' own scroll gave them, and the top row now (after the user's scroll).
    std::optional<TopRow> firstRowsPlaced;
    std::optional<TopRow> firstRowsNow;
};

Place placeFor(const Input& in);

} // namespace LoadScroll
