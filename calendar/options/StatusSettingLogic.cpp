/*
 * Maps table rows to status values and applies a chosen row to the note at once, then reports code
 * 1. The copy taken at construction covers more than the status, because some rows also change the
 * due date and the checked state.
 */
#include "calendar/options/StatusSettingLogic.h"

namespace {
// The three tables are read by the same row number, so a change of order must be made in all of
// them.
constexpr int kStatus[5] = {0, 5, -5, -15, -20};
constexpr const char* kTitle[5] = {"22_23", "37_10", "37_12", "37_09", "37_11"};
constexpr const char* kSubtitle[5] = {"", "37_14", "37_16", "37_13", "37_15"};
}

StatusSettingLogic::StatusSettingLogic(Data_Note& note, StatusSettingDelegate* delegate)
    : note_(note)
    , delegate_(delegate)
    , preSetting_(note, NoteFieldCopy::DueDate | NoteFieldCopy::Repeat | NoteFieldCopy::Alarm
                            | NoteFieldCopy::EveryDay | NoteFieldCopy::Extras | NoteFieldCopy::Status
                            | NoteFieldCopy::Checked)
    , idx_(rowForStatus(note.status()))
{
}

int StatusSettingLogic::rowForStatus(int status)
{
    // Starts at 1 because row 0 is also the answer for an unknown status: -15 gives row 3, while 7
    // gives row 0.
    for (int r = 1; r < kRowCount; ++r)
        if (kStatus[r] == status)
            return r;
    return 0;
}

int StatusSettingLogic::statusForRow(int row)
{
    return row >= 0 && row < kRowCount ? kStatus[row] : 0;
}

QString StatusSettingLogic::titleKey(int row)
{
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kTitle[row]) : QString();
}

QString StatusSettingLogic::subtitleKey(int row)
{
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kSubtitle[row]) : QString();
}

void StatusSettingLogic::choose(int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    idx_ = row;
    switch (row) {
    case 0:
        note_.setStatus(0);
        break;
    case 1:
    case 2:
        note_.setStatus(kStatus[row]);
        note_.setChecked(0);
        break;
    case 3:
    case 4:
        // Out of the schedule: a fresh undated to-do with the new to-do's alarm and sound.
        note_.setNoteType(0);
        // The type calls come first, so the status, date and flags written after them are the ones
        // that stay.
        note_.setNoteType(1);
        note_.setStatus(kStatus[row]);
        note_.setDuedate(std::nullopt);
        note_.setChecked(0);
        note_.setNodate(1);
        break;
    }
    if (delegate_)
        delegate_->Response_StatusSetting(1);
}

void StatusSettingLogic::cancelSetting()
{
    preSetting_.restoreInto(note_);
    // Reported after the restore, so the delegate reads the restored fields.
    if (delegate_)
        delegate_->Response_StatusSetting(1);
}
