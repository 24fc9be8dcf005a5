#pragma once
// The to-do options (320 x 462, modal in its popover): the four quick dates,
// the all-day switch, the date picker (5-minute steps) and the status, repeat
// and alarm rows, which push their editors onto the same stack, and the
// delete button, which asks through an action sheet. The rules live in
// TodoSettingLogic; the owner closes the popover on codes 0, 1 and 5.

#include "calendar/options/TodoSettingLogic.h"
#include "platform/popover/NavScreen.h"

class DatePicker;
class GroupedTable;
class QLabel;
class QPushButton;
class ToggleSwitch;
class UIRoundedButton;

class TodoSetting : public NavScreen {
    Q_OBJECT
public:
    // note: edited in place; must outlive the screen.
    explicit TodoSetting(Data_Note& note, TodoSettingDelegate* delegate = nullptr, QWidget* parent = nullptr);

    TodoSettingLogic& logic() { return logic_; }
    void cancelSetting() { logic_.cancelSetting(); }
    void doneSetting() { logic_.doneSetting(); }
    // Asks through an action sheet; the destructive answer reports 5.
    void OnDelete();
    // A tapped option row: pushes the status, repeat or alarm editor.
    void openRow(int row);

    UIRoundedButton* noDateButton() const { return noDateBtn_; }
    UIRoundedButton* todayButton() const { return todayBtn_; }
    UIRoundedButton* tomorrowButton() const { return tomorrowBtn_; }
    UIRoundedButton* somedayButton() const { return somedayBtn_; }
    ToggleSwitch* allDaySwitch() const { return switchDueTime_; }
    DatePicker* datePicker() const { return dueDatePicker_; }
    GroupedTable* table() const { return tView_; }
    QPushButton* deleteButton() const { return deleteBtn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncControls();
    void reloadTable();

    TodoSettingLogic logic_;
    UIRoundedButton* noDateBtn_;
    UIRoundedButton* todayBtn_;
    UIRoundedButton* tomorrowBtn_;
    UIRoundedButton* somedayBtn_;
    QLabel* labelDueTime_;
    ToggleSwitch* switchDueTime_;
    DatePicker* dueDatePicker_;
    GroupedTable* tView_;
    QPushButton* deleteBtn_;
};
