/*
 * Locates an item in the shown list and walks from it to the nearest note in either direction.
 * Next and previous differ only in the step, 1 or -1, and use the flat or the sectioned walk
 * depending on whether sections are given. Sections hold positions in items, not items, so both
 * must come from the same load: with a list changed since, the rows would point at wrong items or
 * past the end.
 */
#include "list/model/ListNavigation.h"

#include "list/sections/ItemDates.h"

namespace ListNavigation {

namespace {

bool isNote(const Data_Note& n)
{
    return n.notetype() != ItemDates::Event && n.notetype() != ItemDates::Reminder;
}

int walkFlat(const QList<Data_Note>& items, int idx, int step)
{
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].idx() == idx) {
            at = i;
            break;
        }
    }
    // Without this, a forward walk from an unknown idx would start at 0 and return the first note.
    if (at < 0)
        return -1;
    for (int i = at + step; i >= 0 && i < items.size(); i += step) {
        if (isNote(items[i]))
            return items[i].idx();
    }
    return -1;
}

int walkSections(const QList<Data_Note>& items, const ListSections& s, int idx, int step)
{
    // An idx listed in several sections is taken at its first place, so the walk starts there.
    const auto start = rowOf(items, &s, idx);
    if (!start)
        return -1;
    const int sections = s.sectionCount();
    for (int sec = start->section; sec >= 0 && sec < sections; sec += step) {
        const QList<int>& rows = s.rows[sec];
        // The starting section is entered beside the start row, later ones at their first row
        // going forward or their last going back. An empty section fails the loop test at once and
        // is passed over.
        int r = sec == start->section ? start->row + step : (step > 0 ? 0 : int(rows.size()) - 1);
        for (; r >= 0 && r < rows.size(); r += step) {
            const Data_Note& n = items[rows[r]];
            // Tested before isNote, as returning this idx would read as "no note found". The break
            // leaves only the row loop, so the walk goes on in the neighbouring section.
            if (n.idx() == -1)
                break;
            if (isNote(n))
                return n.idx();
        }
    }
    return -1;
}

} // namespace

std::optional<IndexPath> rowOf(const QList<Data_Note>& items, const ListSections* sections, int idx)
{
    if (sections) {
        for (int sec = 0; sec < sections->sectionCount(); ++sec) {
            const QList<int>& rows = sections->rows[sec];
            for (int r = 0; r < rows.size(); ++r) {
                if (items[rows[r]].idx() == idx)
                    return IndexPath{sec, r};
            }
        }
        return std::nullopt;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].idx() == idx)
            return IndexPath{0, i};
    }
    return std::nullopt;
}

std::optional<TilePosition> tileOf(const QList<Data_Note>& items, int idx)
{
    for (int i = 0; i < items.size(); ++i) {
        // Position 7 is row 2, sub 1.
        if (items[i].idx() == idx)
            return TilePosition{i / 3, i % 3};
    }
    return std::nullopt;
}

int nextNoteIdx(const QList<Data_Note>& items, const ListSections* sections, int idx)
{
    return sections ? walkSections(items, *sections, idx, 1) : walkFlat(items, idx, 1);
}

int prevNoteIdx(const QList<Data_Note>& items, const ListSections* sections, int idx)
{
    return sections ? walkSections(items, *sections, idx, -1) : walkFlat(items, idx, -1);
}

} // namespace ListNavigation
