#pragma once
// A small drawn month calendar, a button: mode 0 is the folder panel's
// calendar of the current month with a weekday row (blending into the panel's
// background by "OPT_DEFAULTBACKGROUND"), mode 2 a month tile of the picker.

#include "calendar/monthlayout/MonthGrid.h"
#include "calendar/monthlayout/MonthPickerLayout.h"

#include <QAbstractButton>
#include <QDate>

#include <optional>

class MonthDatePicker;

class MonthDatePickerDelegate {
public:
    virtual ~MonthDatePickerDelegate() = default;
    virtual void Response_MonthDatePicker(MonthDatePicker* picker) = 0;
};

class MonthDatePicker : public QAbstractButton {
    Q_OBJECT
public:
    enum Mode { FolderPanel = 0, PickerTile = 2 };

    // calendarDate: a date in the month shown (seconds), none for none.
    MonthDatePicker(int mode, std::optional<double> calendarDate, std::optional<double> selectedDate,
                    bool userInteractionEnabled, const QRect& frame, QWidget* parent = nullptr);

    // Recomputes the grid for the month of a date (and an optional selected
    // date) and redraws; the folder panel calls it when the day changes.
    void resetCalendar(std::optional<double> calendarDate, std::optional<double> selectedDate);

    void setDelegate(MonthDatePickerDelegate* delegate) { delegate_ = delegate; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    void setSelected(bool on);
    bool isSelected() const { return selected_; }

    int calMode() const { return mode_; }
    const MonthGrid& grid() const { return grid_; }
    int todayPosInMonth() const { return todayPosInMonth_; }
    int selectPosInMonth() const { return selectPosInMonth_; }
    QString strMonth() const { return strMonth_; }
    MiniMonthMetrics metrics() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mode_;
    int tag_ = 0;
    bool highlighted_ = false;
    bool selected_ = false;
    MonthDatePickerDelegate* delegate_ = nullptr;
    MonthGrid grid_;
    int calendarYear_ = -1;
    int calendarMonth_ = -1;
    int calendarDay_ = -1;
    int todayPosInMonth_ = -1;
    int selectPosInMonth_ = -1;
    QString strMonth_;
};
