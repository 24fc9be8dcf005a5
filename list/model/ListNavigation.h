#pragma once
// Finding an item in the shown list, and the previous and next note for the
// editor's buttons (calendar events and reminders are skipped: the editor
// cannot show them).

#include "list/sections/ListSections.h"

#include <QList>
#include <optional>

namespace ListNavigation {

// The row of the item with that idx: in a sectioned list the first section
// and row holding it, else the position in the items as a row of section 0.
std::optional<IndexPath> rowOf(const QList<Data_Note>& items, const ListSections* sections, int idx);

// Tile and photo modes: three items a row.
struct TilePosition {
    int row = 0;
    int sub = 0;
    friend bool operator==(const TilePosition&, const TilePosition&) = default;
};
std::optional<TilePosition> tileOf(const QList<Data_Note>& items, int idx);

// The idx of the next (previous) note after (before) the item with that idx,
// -1 when there is none or the idx is not in the list. Sections (when given)
// are walked in order; an item whose idx is -1 ends the walk through its section.
int nextNoteIdx(const QList<Data_Note>& items, const ListSections* sections, int idx);
int prevNoteIdx(const QList<Data_Note>& items, const ListSections* sections, int idx);

} // namespace ListNavigation
