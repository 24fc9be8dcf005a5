#pragma once
// The logic of the repeat editor (RepeatSetting), without widgets. The rule is
// none (mode 0), every N days, weeks, months or years (mode 1, N from 1 to
// 1000) or weekly on flagged weekdays (mode 2, Monday 0 .. Sunday 6). Every
// change goes into the caller's note at once and is reported with code 1;
// Cancel writes back the copy of the repeat, alarm, extra and status fields.
//
// Two rules keep the owner from showing a rule the note does not hold: a count
// step from no repeat starts at every 1 day (never mode 1 with count 0), and
// turning the last weekday off clears the rule and reports it.
//
// The note must outlive the logic.

#include "calendar/options/OptionTexts.h"
#include "model/Data_Note.h"

#include <QString>
#include <array>

class RepeatSettingDelegate {
public:
    virtual ~RepeatSettingDelegate() = default;
    virtual void Response_RepeatSetting(int code) = 0;
};

// What the editor's controls show after updateRepeat().
struct RepeatControls {
    QString countText;
    bool countTinted = false;       // tint colour; else the dark text colour
    int selectedSegment = -1;       // day, week, month, year; -1 none
    std::array<bool, 7> weekdayOn{};  // Monday .. Sunday
};

class RepeatSettingLogic {
public:
    RepeatSettingLogic(Data_Note& note, RepeatSettingDelegate* delegate);

    void OnRepeatNone();
    // Index 0..3 (day, week, month, year): every 1 unit; other indices do nothing.
    void segmentAction(int index);
    void OnRepeatCountDown();
    void OnRepeatCountUp();
    // day 0 Monday .. 6 Sunday: off when its button shows on, else weekly with it on.
    void OnRepeatWeekday(int day);
    void cancelSetting();

    const RepeatControls& updateRepeat();
    const RepeatControls& controls() const { return controls_; }

    static constexpr int kMaxCount = 1000;

private:
    Data_Note& note_;
    RepeatSettingDelegate* delegate_;
    NoteFieldCopy preSetting_;
    RepeatControls controls_;
};
