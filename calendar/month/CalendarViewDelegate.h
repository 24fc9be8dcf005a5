#pragma once
// What the month calendar reports to its owner, the note list, and what the
// month picker reports to whoever opened it. Dates are seconds since 1970.

#include <optional>

class CalendarViewDelegate {
public:
    virtual ~CalendarViewDelegate() = default;
    // 0: Close was tapped (the owner closes the calendar).
    virtual void Response_CalendarView(int code) = 0;
    // 0 and the current page's date: the month title was tapped (the owner
    // opens the month picker over the calendar's top 44 points).
    virtual void Response_CalendarView_ShowDatePicker(int code, double date) = 0;
    // A day was tapped or long-pressed (none: the selection was cleared).
    virtual void Response_CalendarView_SelectDate(std::optional<double> date, bool isLongTab) = 0;
};

class MonthPickerControllerDelegate {
public:
    virtual ~MonthPickerControllerDelegate() = default;
    // 1 and the 1st of the chosen month at 00:00.
    virtual void Response_MonthPickerController(int code, double selectedDate) = 0;
};
