/*
 * Maps one value in seconds to wheel rows and back. Setters that change the columns go through
 * rebuild(), which fills the wheels and ends in showValue(); a turned wheel goes the other way
 * through fromWheels(), which stores the new value and emits it. Both directions must agree on
 * column order, the minute interval, the clock style and the anchor day, or a row would be read as
 * something other than what it shows.
 */
#include "toolkit/controls/DatePicker.h"

#include "platform/core/Clock.h"

#include <QLocale>

#include <cmath>

namespace {

QStringList twoDigits(int count, int step)
{
    QStringList rows;
    // The row number times step gives the number shown: with step 15 the rows are 00, 15, 30, 45,
    // and row 2 is 30.
    for (int i = 0; i < count; i += step)
        rows << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return rows;
}

// 12, 1 .. 11: row r is the hour r of a day half.
QStringList twelveHours()
{
    QStringList rows{QStringLiteral("12")};
    for (int h = 1; h < 12; ++h)
        rows << QString::number(h);
    return rows;
}

} // namespace

DatePicker::DatePicker(Mode mode, QWidget* parent)
    : QWidget(parent)
    , mode_(mode)
    , zone_(QTimeZone::systemTimeZone())
    , wheel_(new WheelPicker(this))
{
    connect(wheel_, &WheelPicker::rowSelected, this, [this](int, int) { fromWheels(); });
    rebuild();
}

void DatePicker::resizeEvent(QResizeEvent*)
{
    wheel_->setGeometry(rect());
}

QDateTime DatePicker::local(double secs) const
{
    // Floor, not truncation, so that times before 1970 round down too: -0.5 belongs to second -1,
    // not 0.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(secs)), zone_);
}

void DatePicker::setMode(Mode mode)
{
    mode_ = mode;
    rebuild();
}

void DatePicker::setTimeZone(const QTimeZone& zone)
{
    zone_ = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    rebuild();
}

void DatePicker::setMinuteInterval(int minutes)
{
    // A divisor of 60 keeps the rows evenly spaced across the hour; 7, for instance, falls back to
    // 1.
    interval_ = minutes >= 1 && minutes <= 30 && 60 % minutes == 0 ? minutes : 1;
    rebuild();
}

void DatePicker::setTwelveHourClock(bool on)
{
    if (twelveHour_ == on)
        return;
    twelveHour_ = on;
    rebuild();
}

QList<WheelColumn> DatePicker::hourColumns(int hourWidth, int minuteWidth) const
{
    if (!twelveHour_)
        return {{hourWidth, twoDigits(24, 1), Qt::AlignRight}, {minuteWidth, twoDigits(60, interval_), Qt::AlignLeft}};
    const QLocale locale;
    return {{hourWidth, twelveHours(), Qt::AlignRight},
            {minuteWidth, twoDigits(60, interval_), Qt::AlignLeft},
            {minuteWidth, {locale.amText(), locale.pmText()}, Qt::AlignLeft}};
}

void DatePicker::showHour(int hourColumn, int hour)
{
    if (!twelveHour_) {
        wheel_->selectRow(hourColumn, hour);
        return;
    }
    // Hour 15 selects row 3 and the second day half; hour 0 selects row 0, written as 12, in the
    // first. The minutes sit between, hence column + 2.
    wheel_->selectRow(hourColumn, hour % 12);
    wheel_->selectRow(hourColumn + 2, hour / 12);
}

int DatePicker::hourFromWheels(int hourColumn) const
{
    const int row = wheel_->selectedRow(hourColumn);
    return twelveHour_ ? row + 12 * wheel_->selectedRow(hourColumn + 2) : row;
}

void DatePicker::setMinimumDate(std::optional<double> date)
{
    // Checked when a wheel is turned; a value already earlier stays until then.
    minimum_ = date;
}

void DatePicker::setDate(double secondsSince1970)
{
    value_ = secondsSince1970;
    if (mode_ == Mode::DateAndTime) {
        const QDate day = local(value_).date();
        // The day list is rebuilt around the new day once that lies more than 699 days from the
        // anchor, so the wheel does not start close to its end. Nearer days just move the wheel.
        // rebuild() shows the value itself, hence the early return.
        if (!anchorDay_.isValid() || std::abs(anchorDay_.daysTo(day)) > kDayRange - 31) {
            anchorDay_ = day;
            rebuild();
            return;
        }
    }
    showValue();
}

void DatePicker::rebuild()
{
    const QLocale locale;
    QList<WheelColumn> cols;
    switch (mode_) {
    case Mode::Date: {
        QStringList years, months;
        for (int y = kFirstYear; y <= kLastYear; ++y)
            years << QString::number(y);
        for (int m = 1; m <= 12; ++m)
            months << locale.standaloneMonthName(m);
        cols = {{90, years, Qt::AlignRight}, {130, months, Qt::AlignLeft}, {60, {}, Qt::AlignRight}};
        wheel_->setColumns(cols);
        wheel_->setDependentRows(2, [](const QList<int>& sel) {
            // A missing or negative selection counts as the first row, so the date stays valid.
            // February 2024 gives 29 rows, February 2023 gives 28.
            const int days = QDate(kFirstYear + qMax(0, sel.value(0)), qMax(0, sel.value(1)) + 1, 1).daysInMonth();
            QStringList rows;
            for (int d = 1; d <= days; ++d)
                rows << QString::number(d);
            return rows;
        });
        break;
    }
    case Mode::Time:
        cols = twelveHour_ ? hourColumns(60, 60) : hourColumns(70, 70);
        wheel_->setColumns(cols);
        break;
    case Mode::DateAndTime: {
        if (!anchorDay_.isValid())
            anchorDay_ = local(value_).date();
        // "Today" is decided in the picker's zone when the rows are built, and stays on that row
        // until the next rebuild.
        const QDate today = local(Clock::now()).date();
        QStringList days;
        for (int i = -kDayRange; i <= kDayRange; ++i) {
            const QDate d = anchorDay_.addDays(i);
            days << (d == today ? tr("Today") : locale.toString(d, QStringLiteral("ddd MMM d")));
        }
        cols = {{twelveHour_ ? 130 : 150, days, Qt::AlignRight}};
        cols << (twelveHour_ ? hourColumns(40, 46) : hourColumns(50, 50));
        wheel_->setColumns(cols);
        break;
    }
    }
    showValue();
}

void DatePicker::showValue()
{
    const QDateTime t = local(value_);
    const QDate d = t.date();
    switch (mode_) {
    case Mode::Date:
        // Year and month go first because the rows of the day column depend on them; day 31 may
        // not exist under the month shown before.
        wheel_->selectRow(0, d.year() - kFirstYear);
        wheel_->selectRow(1, d.month() - 1);
        wheel_->selectRow(2, d.day() - 1);
        break;
    case Mode::Time:
        showHour(0, t.time().hour());
        wheel_->selectRow(1, t.time().minute() / interval_);
        break;
    case Mode::DateAndTime:
        // The anchor day is row 730, the day before it row 729.
        wheel_->selectRow(0, int(anchorDay_.daysTo(d)) + kDayRange);
        showHour(1, t.time().hour());
        wheel_->selectRow(2, t.time().minute() / interval_);
        break;
    }
}

void DatePicker::fromWheels()
{
    // Starting from the current value keeps the part that the mode has no wheels for.
    const QDateTime t = local(value_);
    QDate day = t.date();
    QTime time = t.time();
    switch (mode_) {
    case Mode::Date:
        day = QDate(kFirstYear + wheel_->selectedRow(0), wheel_->selectedRow(1) + 1, wheel_->selectedRow(2) + 1);
        break;
    case Mode::Time:
        time = QTime(hourFromWheels(0), wheel_->selectedRow(1) * interval_);
        break;
    case Mode::DateAndTime:
        day = anchorDay_.addDays(wheel_->selectedRow(0) - kDayRange);
        time = QTime(hourFromWheels(1), wheel_->selectedRow(2) * interval_);
        break;
    }
    // Rows that form no real date or time leave the value unchanged and emit nothing.
    if (!day.isValid() || !time.isValid())
        return;
    // Seconds are dropped: a value at 10:20:45 becomes 10:20:00 even when just the day was turned.
    value_ = double(QDateTime(day, QTime(time.hour(), time.minute()), zone_).toSecsSinceEpoch());
    if (minimum_ && value_ < *minimum_) {
        value_ = *minimum_;
        showValue();
    }
    emit dateChanged(value_);
}
