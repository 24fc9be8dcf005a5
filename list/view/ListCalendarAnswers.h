#pragma once
// The month calendar's and the month picker's answers to the list: closing
// the calendar, the month picker over its header, choosing a day, and on a
// long press the add-on-a-day menu (menu 16) with the rows the folder allows.

#include "calendar/month/CalendarViewDelegate.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class CalendarView;
#include "platform/popover/Popover.h"
class QWidget;

struct ListCalendarEnv {
    QWidget* panel = nullptr;
    std::function<CalendarView*()> calendar;
    std::function<void()> closeCalendar;
    // Keeps the chosen day (none: cleared) and reloads the list with scrolling.
    std::function<void(std::optional<double>)> selectDay;
    std::function<qint64()> folderFilter;
    std::function<bool()> popoverVisible;
    std::function<bool()> reminderAccess;
    std::function<bool()> calendarAccess;
    // The menu's choice: a kind (0 note, 4 diary, 3 anniversary, 1 to-do, 7 reminder, 2 event) for the day.
    std::function<void(int kind, double day)> addOnDay;
};

class ListCalendarAnswers : public CalendarViewDelegate, public MonthPickerControllerDelegate,
                            public PopupMenuCtrlDelegate {
public:
    explicit ListCalendarAnswers(ListCalendarEnv env);
    ~ListCalendarAnswers() override;

    void Response_CalendarView(int code) override;
    void Response_CalendarView_ShowDatePicker(int code, double date) override;
    void Response_CalendarView_SelectDate(std::optional<double> date, bool isLongTab) override;
    void Response_MonthPickerController(int code, double selectedDate) override;
    void Response_PopupMenuCtrl(int menuType, int row) override;

    std::optional<double> selectedDay() const { return day_; }
    Popover* popover() const { return popover_; }
    int lastRowMask() const { return lastMask_; }

private:
    // Shows content pointing at a place of the panel, asked again whenever
    // movesWith (or a parent) moves or changes size.
    void show(QWidget* content, QWidget* movesWith, std::function<QRect()> placeInPanel);
    // The selected day's tile in the panel's coordinates; empty when none.
    QRect selectedTileInPanel() const;

    ListCalendarEnv env_;
    std::optional<double> day_;
    QPointer<Popover> popover_;
    int lastMask_ = -1;
};
