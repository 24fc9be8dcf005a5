// Selection, previous and next note, taps, the add button, edit mode and the
// answers of the folder settings dialog and the Today tabs.

#include "list/view/ListView.h"

#include "list/model/ListNavigation.h"
#include "list/model/NoteListLoader.h"
#include "list/model/ListScreenRules.h"
#include "list/view/ListHost.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "list/sections/ItemDates.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/DrawnButton.h"

// The old selection is cleared before the new one is looked up, so -1 or an idx the list does not
// hold leaves nothing selected.
void ListView::selectNoteWithIdx(int idx)
{
    // View modes 0 and 5 draw tiles. There a position is a row of section 0 plus a sub index
    // within that row; in the other modes the sub index stays -1.
    const int mode = viewMode();
    const bool tiles = mode == 0 || mode == 5;
    selectedIndexPath_.reset();
    selectedIndexSub_ = -1;
    table_->selectRow(std::nullopt);
    if (idx == -1)
        return;
    std::optional<IndexPath> row;
    if (tiles) {
        if (const auto tile = ListNavigation::tileOf(noteArray_, idx)) {
            row = IndexPath{0, tile->row};
            selectedIndexSub_ = tile->sub;
        }
    } else {
        // Without sections the lookup gets null and counts through the plain array; otherwise the
        // row is a place within its section.
        row = ListNavigation::rowOf(noteArray_, mode_ == SectionMode::None ? nullptr : &sections_, idx);
    }
    if (!row)
        return;
    selectedIndexPath_ = row;
    table_->selectRow(row, tiles ? selectedIndexSub_ : -1);
    // The table scrolls only when the row is out of view, so marking a visible row does not move
    // the list.
    if (!table_->isInnerVisibleRow(*row))
        table_->scrollToRow(*row, false);
}

int ListView::getNextNoteIdx(int idx) const
{
    const ListSections* sections = mode_ == SectionMode::None ? nullptr : &sections_;
    // This comes before the search: while a newer load is pending the answer is -1 even for an idx
    // the rows lack, so kNotListed is given only for a settled list.
    if (shownGeneration_ != loader_->latestGeneration())
        return -1;
    if (!ListNavigation::rowOf(noteArray_, sections, idx))
        return kNotListed;
    return ListNavigation::nextNoteIdx(noteArray_, sections, idx);
}

int ListView::getPrevNoteIdx(int idx) const
{
    const ListSections* sections = mode_ == SectionMode::None ? nullptr : &sections_;
    if (shownGeneration_ != loader_->latestGeneration())
        return -1;
    // Tells an idx missing from the rows (-2) apart from one with no note before it (-1).
    if (!ListNavigation::rowOf(noteArray_, sections, idx))
        return kNotListed;
    return ListNavigation::prevNoteIdx(noteArray_, sections, idx);
}

void ListView::resetSelectNote() { host_->listResponse(8, 0, 0, 0); }

void ListView::closeKeyboard()
{
    // A line being typed is kept (saved when editing ends), never emptied.
    if (quickNoteView_)
        quickNoteView_->closeKeyboard();
}

// The item is looked up for its type, since events and reminders open through their own host
// calls. An idx not in noteArray_ only closes the keyboard.
void ListView::responseClickNote(int idx)
{
    closeKeyboard();
    for (const Data_Note& n : noteArray_) {
        if (n.idx() != idx)
            continue;
        if (n.notetype() == ItemDates::Event)
            host_->openEvent(n, QRect());
        else if (n.notetype() == ItemDates::Reminder)
            host_->openReminder(n, QRect());
        else
            host_->listResponse(0, idx, 0, 0);
        // Leaving at the first match also means noteArray_ is not walked on after the host has
        // been called.
        return;
    }
}

void ListView::showNoteOption(int idx)
{
    closeKeyboard();
    // Code 0 is the plain tap's code too; the 1.0 sets this request apart. Zero and negative idx
    // send nothing.
    if (idx > 0)
        host_->listResponse(0, idx, 1.0, 0);
}

void ListView::onAddNote()
{
    closeKeyboard();
    const int type = folderData_ ? folderData_->type() : 0;
    using ListScreenRules::AddAction;
    switch (ListScreenRules::addActionFor(folderIdx_, type, isCalendarOpen(), allowsContentModifications_,
                                          platformVersion)) {
    case AddAction::SubmitQuickEntry:
        if (quickNoteView_)
            quickNoteView_->addQuickNote();
        break;
    case AddAction::RefuseCalendar: host_->refuseCalendarChange(); break;
    case AddAction::AddEvent: host_->addEvent(selectedCalendarDate_); break;
    case AddAction::AddReminder: host_->addReminder(selectedCalendarDate_); break;
    case AddAction::KindMenu: host_->showKindMenu(); break;
    case AddAction::NewNote:
        // No picked day is sent as 0.0: folderIdx_ 12 with type 0 and no day gives listResponse(4,
        // 12, 0.0, 0.0).
        host_->listResponse(4, folderIdx_, selectedCalendarDate_.value_or(0.0), double(type));
        break;
    }
}

void ListView::folderSettingAnswer(int code, int info)
{
    // The change is marked before the main screen is told of the deletion. Code 0 matches neither
    // branch and does nothing.
    if (code == 1) {
        host_->setNoteDataChanged(true);
        host_->listResponse(7, 0, 0, 0);
    } else if (code == 2) {
        host_->listResponse(3, info, 0, 0);
    }
}

void ListView::todoMenuResponse(int code, int tab)
{
    if (code != 1)
        return;
    if (quickNoteView_)
        quickNoteView_->cancelEdit();
    onReloadList(true, false);
    if (quickNoteView_)
        quickNoteView_->setTodayMenuMode(tab);
}

void ListView::setEditMode(bool on)
{
    // Flag and count change before the buttons, row context and table are refreshed, so whatever
    // those read is already new. The count restarts both on entering and on leaving.
    isEdit_ = on;
    selectNoteCount_ = 0;
    resetSelectButtons();
    table_->setEditing(on);
    updateRowContext();
    table_->reloadData();
    for (DrawnButton* b : {selectDeleteBtn_, selectMoveBtn_, deleteCompletedBtn_, selectCancelBtn_})
        b->setVisible(on);
    for (DrawnButton* b : {btnView_, btnSort_, btnSetting_, btnEdit_})
        b->setVisible(!on);
    if (todoMenuView_)
        todoMenuView_->setEnable(!on);
}
