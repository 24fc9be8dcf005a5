#pragma once
// The repeat editor of a to-do (320 x 390 in its popover): the none button,
// the unit segments, the count stepper with its label and the seven weekday
// buttons (Monday first; titles are the platform's short weekday names).
// The rules live in RepeatSettingLogic. Cancel restores and pops; Done pops.

#include "calendar/options/RepeatSettingLogic.h"
#include "platform/popover/NavScreen.h"

#include <array>

class QLabel;
class SegmentControl;
class UIRoundedButton;

class RepeatSetting : public NavScreen {
    Q_OBJECT
public:
    // note: edited in place; must outlive the screen.
    explicit RepeatSetting(Data_Note& note, RepeatSettingDelegate* delegate = nullptr, QWidget* parent = nullptr);

    RepeatSettingLogic& logic() { return logic_; }
    void updateRepeat();
    void cancelSetting();
    void doneSetting();

    UIRoundedButton* noneButton() const { return noneRepeatBtn_; }
    SegmentControl* segments() const { return segmentStatus_; }
    UIRoundedButton* countDownButton() const { return btnCountDown_; }
    UIRoundedButton* countUpButton() const { return btnCountUp_; }
    QLabel* countLabel() const { return countLabel_; }
    // day 0 Monday .. 6 Sunday
    UIRoundedButton* weekdayButton(int day) const { return weekday_[size_t(day)]; }

private:
    void applyControls();

    RepeatSettingLogic logic_;
    UIRoundedButton* noneRepeatBtn_;
    SegmentControl* segmentStatus_;
    UIRoundedButton* btnCountDown_;
    UIRoundedButton* btnCountUp_;
    QLabel* countLabel_;
    std::array<UIRoundedButton*, 7> weekday_{};
};
