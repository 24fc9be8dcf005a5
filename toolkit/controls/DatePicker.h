#pragma once
// A date picker on the wheel picker. Modes and their columns:
//   Date         year | month | day   (the day column depends on year and month)
//   Time         hour | minute        (24 hours; minutes by the minute interval)
//   DateAndTime  day | hour | minute  (days from two years before to two years
//                after the date set, today written as "Today")
// With the 12-hour clock the hours run 12, 1 .. 11 and a last column holds
// the locale's day halves (AM, PM), as the program's time texts are written.
// The value is seconds since 1970 in the picker's time zone (the system's
// unless set). Date mode keeps the value's time of day and Time mode its day.
// A minute between interval steps shows as the step below it; the value keeps
// it until the user turns a wheel.
//
// With an earliest date, a user's choice before it moves the wheels back to
// it, and dateChanged() reports that date. setDate() never emits.

#include "toolkit/controls/WheelPicker.h"

#include <QDate>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class DatePicker : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Date, Time, DateAndTime };

    explicit DatePicker(Mode mode, QWidget* parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    void setTimeZone(const QTimeZone& zone);
    QTimeZone timeZone() const { return zone_; }
    // 1 to 30, a divisor of 60; anything else counts as 1.
    void setMinuteInterval(int minutes);
    int minuteInterval() const { return interval_; }
    // Hours 1 to 12 with a day-half column instead of 0 to 23.
    void setTwelveHourClock(bool on);
    bool twelveHourClock() const { return twelveHour_; }
    void setMinimumDate(std::optional<double> date);
    std::optional<double> minimumDate() const { return minimum_; }

    void setDate(double secondsSince1970);
    double date() const { return value_; }

    WheelPicker* wheel() const { return wheel_; }

    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;
    static constexpr int kDayRange = 730;  // DateAndTime: days either side of the date set

signals:
    void dateChanged(double secondsSince1970);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void showValue();
    void fromWheels();
    QDateTime local(double secs) const;
    // The hour's columns from the first (the hour; the day half next to the minutes).
    void showHour(int hourColumn, int hour);
    int hourFromWheels(int hourColumn) const;
    QList<WheelColumn> hourColumns(int hourWidth, int minuteWidth) const;

    Mode mode_;
    QTimeZone zone_;
    int interval_ = 1;
    bool twelveHour_ = false;
    std::optional<double> minimum_;
    double value_ = 0;
    QDate anchorDay_;  // DateAndTime: the day of row kDayRange
    WheelPicker* wheel_;
};
