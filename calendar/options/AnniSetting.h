#pragma once
// The anniversary options (320 x 372, modal in its popover): the solar date
// picker or the lunar wheels (year, month, day), the yearly repeat switch,
// the lunar switch where it is offered, the alarm row that pushes the alarm
// editor and the Remove button, which asks through an action sheet. The
// rules live in AnniSettingLogic; the owner closes the popover on 0, 1 and 5.

#include "calendar/options/AnniSettingLogic.h"
#include "platform/popover/NavScreen.h"

class DatePicker;
class GroupedTable;
class QLabel;
class QPushButton;
class ToggleSwitch;
class WheelPicker;

class AnniSetting : public NavScreen {
    Q_OBJECT
public:
    // note: edited in place; must outlive the screen. countryCode and
    // language decide the lunar offer (empty: the system locale's).
    explicit AnniSetting(Data_Note& note, AnniSettingDelegate* delegate = nullptr, QWidget* parent = nullptr,
                         const QString& countryCode = QString(), const QString& language = QString());

    AnniSettingLogic& logic() { return logic_; }
    void cancelSetting() { logic_.cancelSetting(); }
    void doneSetting() { logic_.doneSetting(); }
    void OnDelete();
    void openAlarm();
    bool lunarOffered() const { return offered_; }

    DatePicker* solarPicker() const { return dueDatePicker_; }
    WheelPicker* lunarPicker() const { return dueDatePickerLunar_; }
    ToggleSwitch* lunarSwitch() const { return switchDueTime_; }
    ToggleSwitch* repeatSwitch() const { return switchRepeat_; }
    GroupedTable* table() const { return tView_; }
    QPushButton* removeButton() const { return removeBtn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setDuedatePicker();
    void fillLunarPicker();
    void reloadTable();

    AnniSettingLogic logic_;
    QString country_;
    QString language_;
    bool offered_ = false;
    DatePicker* dueDatePicker_;
    WheelPicker* dueDatePickerLunar_;
    QLabel* labelRepeat_;
    ToggleSwitch* switchRepeat_;
    QLabel* labelDueTime_;
    ToggleSwitch* switchDueTime_;
    GroupedTable* tView_;
    QPushButton* removeBtn_;
};
