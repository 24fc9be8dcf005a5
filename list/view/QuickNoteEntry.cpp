/*
 * Hands the entry's calls one to one to the quick note view behind view_ and keeps no state of its
 * own here. view_ must be set before any call except widget(), which only returns the pointer.
 */
#include "list/view/QuickEntry.h"

#include "list/quick/QuickNoteView.h"

QWidget* QuickNoteEntry::widget() { return view_; }
int QuickNoteEntry::quickNoteType() const { return view_->getQuickNoteType(); }
void QuickNoteEntry::changeQuickNoteType(int kind) { view_->changeQuickNoteType(kind); }
void QuickNoteEntry::changeFolder(const std::shared_ptr<Data_Folder>& folder) { view_->changeFolder(folder); }
void QuickNoteEntry::retarget(const std::shared_ptr<Data_Folder>& folder) { view_->retarget(folder); }
void QuickNoteEntry::setEnable(bool enabled) { view_->setEnable(enabled); }
void QuickNoteEntry::cancelEdit() { view_->cancelEdit(); }
void QuickNoteEntry::closeKeyboard() { view_->closeKeyboard(); }
bool QuickNoteEntry::isEditing() const { return view_->isEditing(); }
void QuickNoteEntry::setTodayMenuMode(int tab) { view_->setTodayMenuMode(tab); }
void QuickNoteEntry::addQuickNote() { view_->performQuickNote(); }
