#pragma once
// The logic of the alarm editor (AlarmSetting), without widgets. It edits the
// alarm fields of the caller's note in place, reports every change to the
// delegate at once with code 1, and keeps a copy of alarm, alarmvalunit,
// alarmvalcount, extraint3 and alarmeveryday that Cancel writes back.
//
// Timed notes (extraint1 0): alarmvalunit 0 none, 1 on time, 2 minutes,
// 3 hours, 4 days before; alarmvalcount the amount minus one. All-day notes:
// alarmvalunit the days before the due day (0..7), alarmvalcount the minute of
// that day. A to-do is note kind 1; any other kind edits as an anniversary
// (no every-day switch, anniversary sounds).
//
// The note must outlive the logic.

#include "calendar/options/AlarmSounds.h"
#include "calendar/options/OptionTexts.h"
#include "model/Data_Note.h"

#include <QStringList>
#include <optional>

class AlarmSettingDelegate {
public:
    virtual ~AlarmSettingDelegate() = default;
    virtual void Response_AlarmSetting(int code) = 0;
};

// What the editor's controls show after updateAlarm().
struct AlarmControls {
    bool allDay = false;        // days-before and time wheels; else presets and the amount-and-unit wheel
    bool isTodo = false;        // every-day switch shown, wheels 36 points lower
    int unitRow = 0;            // amount-and-unit wheel: unit column
    QStringList amountRows;     // amount column
    int amountRow = -1;         // -1 while the column is empty
    // All-day wheels: set only while the alarm is on (off leaves them as they were).
    std::optional<int> daysBeforeRow;
    std::optional<double> timeOfDay;  // the date the time wheel shows
    bool everyDay = false;
    QString soundTitle;         // empty for a position outside the list
};

class AlarmSettingLogic {
public:
    AlarmSettingLogic(Data_Note& note, AlarmSettingDelegate* delegate);

    // Presets and the switch; each ends with updateAlarm().
    void OnAlarmNone();
    void OnAlarmSetOnTime();
    void OnAlarmSet15Min();
    void OnAlarmSet1Hour();
    void OnSwitchEveryAlarm(bool on);
    // The amount-and-unit wheel's rows (column 1 unit, column 0 amount).
    void selectUnitRow(int row);
    void selectAmountRow(int row);
    // The all-day wheels: the days-before row and the time wheel's date.
    void changeAlarmDate(int daysBeforeRow, double timeWheelDate);
    // The sound chooser's answer: code 1 takes the position; others are ignored.
    void Response_AlarmSoundDlg(int code, int mode, int soundidx);
    // Writes the copy back and reports (the screen pops itself).
    void cancelSetting();

    // Brings the controls in line with the note (negative unit or count of an
    // active alarm become 0) and reports 1.
    const AlarmControls& updateAlarm();
    const AlarmControls& controls() const { return controls_; }
    int iCurrent() const { return iCurrent_; }
    bool isTodo() const { return note_.notetype() == 1; }
    bool isAllDay() const { return note_.extraint1() != 0; }
    // The sound list the note uses: 0 to-do sounds, 1 anniversary sounds.
    int soundMode() const { return isTodo() ? 0 : 1; }
    Data_Note& note() { return note_; }

    // Wheel rows.
    // The unit column's rows, in the singular next to an amount of 1.
    static QStringList unitRows(int amount = 0);
    static QStringList amountRowsForUnit(int unit);
    static QStringList daysBeforeRows();
    static int amountRowCount(int unit);

private:
    Data_Note& note_;
    AlarmSettingDelegate* delegate_;
    NoteFieldCopy preSetting_;
    int iCurrent_ = 0;
    AlarmControls controls_;
};
