#pragma once
// The diary options (320 x 330, modal in its popover): the weather and mood
// strips with their arrows, the entry's date picker and the Remove button,
// which asks through an action sheet. The rules live in DiarySettingLogic;
// the owner closes the popover on codes 0, 1 and 5.

#include "calendar/options/DiarySettingLogic.h"
#include "platform/popover/NavScreen.h"

class DatePicker;
class DrawnButton;
class PagedStrip;
class QPushButton;

class DiarySetting : public NavScreen {
    Q_OBJECT
public:
    // note: edited in place; must outlive the screen.
    explicit DiarySetting(Data_Note& note, DiarySettingDelegate* delegate = nullptr, QWidget* parent = nullptr);

    DiarySettingLogic& logic() { return logic_; }
    void cancelSetting() { logic_.cancelSetting(); }
    void doneSetting() { logic_.doneSetting(); }
    // Asks through an action sheet; the destructive answer reports 5.
    void OnDelete();

    PagedStrip* weatherStrip() const { return weatherScroll_; }
    PagedStrip* moodStrip() const { return feelingScroll_; }
    DatePicker* datePicker() const { return dueDatePicker_; }
    DrawnButton* weatherLeft() const { return btnLeft_; }
    DrawnButton* weatherRight() const { return btnRight_; }
    DrawnButton* moodLeft() const { return btnLeft2_; }
    DrawnButton* moodRight() const { return btnRight2_; }
    QPushButton* removeButton() const { return removeBtn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DatePicker* dueDatePicker_;
    PagedStrip* weatherScroll_;
    PagedStrip* feelingScroll_;
    DrawnButton* btnLeft_;
    DrawnButton* btnRight_;
    DrawnButton* btnLeft2_;
    DrawnButton* btnRight2_;
    QPushButton* removeBtn_;
    DiarySettingLogic logic_;
};
