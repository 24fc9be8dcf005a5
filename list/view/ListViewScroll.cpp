// Where the note table stands: after a load, on the status bar's tap, and
// the top row kept while the whole list replaces its first rows. Which place
// is LoadScroll's rule; here it is only read from and applied to the table.

#include "list/view/ListView.h"

#include "list/model/ListNavigation.h"
#include "list/view/ListTopBar.h"
#include "list/view/NoteTable.h"

LoadScroll::Input ListView::scrollInput(bool needScroll) const
{
    LoadScroll::Input in;
    in.needScroll = needScroll;
    in.calendarOpen = isCalendarOpen();
    in.empty = noteArray_.isEmpty();
    in.mode = mode_;
    in.hasTodayRow = sections_.todayIndexPath.has_value();
    return in;
}

void ListView::scrollTo(LoadScroll::Place place)
{
    switch (place) {
    case LoadScroll::Place::TodayRow: table_->scrollToRow(*sections_.todayIndexPath, true); break;
    case LoadScroll::Place::Top: table_->scrollToTop(); break;
    case LoadScroll::Place::AsItIs:
    case LoadScroll::Place::KeepUserRow: break;
    }
}

std::optional<LoadScroll::TopRow> ListView::topAnchor()
{
    const int mode = viewMode();
    // Tiles stand in the order of the list: the whole list puts the first
    // rows' tiles where they were, so the scroll itself is kept.
    if (mode == 0 || mode == 5)
        return LoadScroll::TopRow{-1, table_->contentOffset()};
    for (const TableIndex& at : table_->visibleRows()) {
        int item = at.row;
        if (mode_ != SectionMode::None) {
            if (at.section < 0 || at.section >= sections_.rows.size() || at.row < 0 ||
                at.row >= sections_.rows[at.section].size())
                continue;
            item = sections_.rows[at.section][at.row];
        }
        if (item < 0 || item >= noteArray_.size())
            continue;
        return LoadScroll::TopRow{noteArray_[item].idx(), table_->rectForRow(at).top() - table_->contentOffset()};
    }
    return std::nullopt;
}

bool ListView::restoreTopAnchor(const LoadScroll::TopRow& anchor)
{
    if (anchor.noteIdx == -1) {
        table_->setContentOffset(anchor.offset);
        return true;
    }
    const auto row =
        ListNavigation::rowOf(noteArray_, mode_ == SectionMode::None ? nullptr : &sections_, anchor.noteIdx);
    if (!row)
        return false;
    const TableIndex at{row->section, row->row};
    table_->setContentOffset(table_->rectForRow(at).top() - anchor.offset);
    // Rows measured as they come into view may move it: once more where it now is.
    table_->visibleRows();
    table_->setContentOffset(table_->rectForRow(at).top() - anchor.offset);
    return true;
}

void ListView::scrollToTopOrToday()
{
    closeKeyboard();
    scrollTo(LoadScroll::placeFor(scrollInput(true)));
}

void ListView::scrollToShow(std::optional<LoadScroll::TopRow> firstRowsPlaced,
                            std::optional<LoadScroll::TopRow> firstRowsNow)
{
    LoadScroll::Input in = scrollInput(needScroll_);
    in.firstRowsPlaced = firstRowsPlaced;
    in.firstRowsNow = firstRowsNow;
    LoadScroll::Place place = LoadScroll::placeFor(in);
    if (place == LoadScroll::Place::KeepUserRow) {
        if (restoreTopAnchor(*firstRowsNow)) {
            place = LoadScroll::Place::AsItIs;
        } else {
            // The user's row is gone from the whole list: the load's own scroll.
            in.firstRowsNow.reset();
            place = LoadScroll::placeFor(in);
        }
    }
    scrollTo(place);
    if (latestAddedNoteID_ != -1) {
        // The drawn rows flash the new item; the plain table shows it selected.
        selectNoteWithIdx(latestAddedNoteID_);
        topBar_->flashNoteCell(latestAddedNoteID_);
        latestAddedNoteID_ = -1;
    }
}
