#pragma once
// The logic of the status editor (StatusSetting), without widgets. Five rows:
//   0 none (0), 1 in progress (5), 2 waiting (-5), 3 on hold (-15), 4 cancelled (-20).
// In progress and waiting clear the done mark. On hold and cancelled reset the
// to-do to a new undated to-do (repeat, extras and alarm as a new to-do has
// them, with the default to-do sound), then set their status. Each choice is
// reported with code 1. Cancel writes back the copy - due date, repeat, alarm,
// extras, status and the done mark - and reports 1.
//
// The note must outlive the logic.

#include "calendar/options/OptionTexts.h"
#include "model/Data_Note.h"

#include <QString>

class StatusSettingDelegate {
public:
    virtual ~StatusSettingDelegate() = default;
    virtual void Response_StatusSetting(int code) = 0;
};

class StatusSettingLogic {
public:
    StatusSettingLogic(Data_Note& note, StatusSettingDelegate* delegate);

    static constexpr int kRowCount = 5;
    // The row of a status; 0 (none) for a value other than the five codes.
    static int rowForStatus(int status);
    static int statusForRow(int row);
    static QString titleKey(int row);
    static QString subtitleKey(int row);  // empty for row 0

    // The checked row.
    int idx() const { return idx_; }
    // A tapped row: moves the check mark, changes the note, reports 1.
    void choose(int row);
    void cancelSetting();

private:
    Data_Note& note_;
    StatusSettingDelegate* delegate_;
    NoteFieldCopy preSetting_;
    int idx_;
};
