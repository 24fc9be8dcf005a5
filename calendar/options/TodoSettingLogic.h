#pragma once
// The logic of the to-do options (TodoSetting), without widgets: the due date
// and its states (dated with a time, dated all day at 00:00, some day at
// 10,000,000,000 s, no date: nodate 1 and due date 0), the all-day flag
// (extraint1), the four quick dates and the three rows that open the status,
// repeat and alarm editors. Every change goes into the caller's note at once
// and is reported to the delegate:
//   0 Cancel (after the copy was written back), 1 Done, 2 due date or all-day,
//   3 repeat, 4 alarm, 5 delete confirmed, 6 status.
// A repeat change first rolls a passed due date to the rule's first
// occurrence at or after now, counted from the due date the user set.
// Cancel writes back the option set and the done mark, which the status
// editor may clear.
//
// The note must outlive the logic.

#include "calendar/options/AlarmSettingLogic.h"
#include "calendar/options/OptionTexts.h"
#include "calendar/options/RepeatSettingLogic.h"
#include "calendar/options/StatusSettingLogic.h"
#include "model/Data_Note.h"

#include <QString>

class TodoSettingDelegate {
public:
    virtual ~TodoSettingDelegate() = default;
    virtual void Response_TodoSetting(int code) = 0;
};

class TodoSettingLogic : public StatusSettingDelegate, public RepeatSettingDelegate, public AlarmSettingDelegate {
public:
    static constexpr double kSomeDay = 10000000000.0;

    TodoSettingLogic(Data_Note& note, TodoSettingDelegate* delegate);

    // What the date picker shows: the due date, or the next whole hour for
    // an undated or some-day to-do. Follows the quick dates.
    double pickerDate() const { return pickerDate_; }
    bool allDay() const { return note_.extraint1() != 0; }

    void setDueDate(double date, int nodate);
    void OnNoDate();
    void OnToday();
    void OnTomorrow();
    void OnSomeday();
    void changeDate(double date);
    void OnSwitchDueTime(bool on);

    // Rows of the options table: 0 status, 1 repeat, 2 alarm.
    enum class Row { Status = 0, Repeat = 1, Alarm = 2 };
    // A tapped row: makes an undated or some-day to-do due today first when
    // the row is the repeat or the alarm row. The caller then pushes the editor.
    void prepareRow(int row);
    static QString rowTitleKey(int row);
    QString rowDetail(int row) const;
    static QString statusKey(int status);  // "22_23" for none and unknown values

    void confirmDelete();
    void cancelSetting();
    void doneSetting();

    void Response_StatusSetting(int code) override;
    void Response_RepeatSetting(int code) override;
    void Response_AlarmSetting(int code) override;

    Data_Note& note() { return note_; }

private:
    void report(int code);
    bool isUndated() const;

    Data_Note& note_;
    TodoSettingDelegate* delegate_;
    NoteFieldCopy preSetting_;
    double pickerDate_ = 0;
    // The due date a changed repeat rolls forward from: the one the note came
    // with or the user set, never one an earlier, half-made rule rolled to,
    // so the order of the weekday taps cannot change the result.
    double repeatBase_ = 0;
};
