#pragma once
// The note's date in a date wheel and a time wheel (1-minute steps). Done
// answers the joined date with second 0, or nothing when neither wheel moved.
// Writes nothing itself: the editor takes the answer.
#include "platform/popover/NavScreen.h"

#include <optional>

class DatePicker;

class ChangeDateTime : public NavScreen {
    Q_OBJECT
public:
    // date: the note's creation date, seconds since 1970.
    explicit ChangeDateTime(double date, QWidget* parent = nullptr);

    DatePicker* datePicker() const { return datePicker_; }
    DatePicker* timePicker() const { return timePicker_; }
    bool isModify() const { return isModify_; }

    // The Done item of the bar.
    void onDone();

signals:
    void responseChangeDateTime(std::optional<double> date);

private:
    DatePicker* datePicker_;
    DatePicker* timePicker_;
    bool isModify_ = false;
};
