#pragma once
// The alarm editor of a to-do or an anniversary (320 x 370 in its popover):
// the none button, three presets and the amount-and-unit wheel for timed
// notes, the days-before and time wheels for all-day notes, the every-day
// switch for to-dos and the sound row that pushes the sound chooser. The
// rules live in AlarmSettingLogic; this screen shows its controls.
// Cancel restores the alarm fields and pops; Done pops.

#include "calendar/options/AlarmSettingLogic.h"
#include "calendar/options/AlarmSounds.h"
#include "platform/popover/NavScreen.h"

class DatePicker;
class GroupedTable;
class QLabel;
class ToggleSwitch;
class UIRoundedButton;
class WheelPicker;

class AlarmSetting : public NavScreen, public AlarmSoundDlgDelegate {
    Q_OBJECT
public:
    // note: edited in place; must outlive the screen.
    explicit AlarmSetting(Data_Note& note, AlarmSettingDelegate* delegate = nullptr, QWidget* parent = nullptr);

    AlarmSettingLogic& logic() { return logic_; }
    // Brings the controls in line with the note and reports 1.
    void updateAlarm();
    void cancelSetting();
    void doneSetting();
    void Response_AlarmSoundDlg(int code, int mode, int soundidx) override;

    // The controls (tests and the gallery).
    UIRoundedButton* noneButton() const { return noneAlarmBtn_; }
    UIRoundedButton* onTimeButton() const { return btnOnTime_; }
    UIRoundedButton* fifteenMinutesButton() const { return btnBefore15Min_; }
    UIRoundedButton* oneHourButton() const { return btnBefor1Hour_; }
    ToggleSwitch* everyDaySwitch() const { return switchEveryday_; }
    QLabel* everyDayLabel() const { return labelEveryday_; }
    WheelPicker* amountWheel() const { return alarmDatePicker_; }
    WheelPicker* daysBeforeWheel() const { return alarmDatePicker2Left_; }
    DatePicker* timeWheel() const { return alarmDatePicker2_; }
    GroupedTable* soundTable() const { return tView_; }

private:
    void applyControls();
    void reloadSoundRow();
    void openSoundChooser();

    AlarmSettingLogic logic_;
    UIRoundedButton* noneAlarmBtn_;
    UIRoundedButton* btnOnTime_;
    UIRoundedButton* btnBefore15Min_;
    UIRoundedButton* btnBefor1Hour_;
    QLabel* labelEveryday_ = nullptr;
    ToggleSwitch* switchEveryday_ = nullptr;
    WheelPicker* alarmDatePicker_;
    DatePicker* alarmDatePicker2_;
    WheelPicker* alarmDatePicker2Left_;
    GroupedTable* tView_;
};
