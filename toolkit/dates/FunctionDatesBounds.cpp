// Day bounds, building and taking apart dates, default times.

#include "toolkit/dates/FunctionDates.h"

#include "platform/core/Clock.h"
#include "toolkit/dates/IcuBridge.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include "model/ModelConstants.h"

#include <cmath>

using namespace icubridge;

namespace {
// Turns a time in seconds into the calendar day around it and back: partsOf splits it into local
// fields, the methods change some of them, and make joins them again. The day tests and bucket
// numbers build on those day bounds, and the default due times set an hour within a day. Methods
// of several steps hold mutex_ while calling others that lock it too, so the mutex must let the
// same thread lock it again. Where make yields nothing, a method returning a plain double falls
// back to a time it already has.
constexpr double kDay = 86400.0;
}

// ---- Day bounds and tests ----------------------------------------------------

double FunctionDates::getDayBegin(double date) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(date);
    return make(p.y, p.mo, p.d, 0, 0, 0).value_or(date);
}

double FunctionDates::getDateEnd(double date) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(date);
    return make(p.y, p.mo, p.d, 23, 59, 59).value_or(date);
}

// Steps by calendar day, so a day of 23 or 25 hours still leads to the next midnight; the fixed
// kDay serves only when make yields nothing.
double FunctionDates::getNextDayBegin(double date) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(addCalendarDays(date, 1));
    return make(p.y, p.mo, p.d, 0, 0, 0).value_or(date + kDay);
}

// The last whole second of the day, taken back from the next midnight so that the length of the
// day does not matter.
double FunctionDates::getDayEnd(double date) const
{
    return getNextDayBegin(date) - 1;
}

double FunctionDates::getNextDayEnd(double date) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(addCalendarDays(date, 2));
    return make(p.y, p.mo, p.d, 0, 0, 0).value_or(date + 2 * kDay) - 1;
}

// Yesterday's last second. getDayFromDate compares with <=, so a date at today's midnight is no
// longer overdue.
double FunctionDates::getOverdueBegin() const
{
    return getDayBegin(Clock::now()) - 1;
}

// Two missing dates do not count as the same day.
bool FunctionDates::isSameDay(std::optional<double> a, std::optional<double> b) const
{
    return a && b && getDateBegin(*a) == getDateBegin(*b);
}

// Reads the kept bounds todayBegin_ and todayEnd_ rather than the clock, so the answer is only as
// fresh as those fields. Both ends are included.
bool FunctionDates::isToday(std::optional<double> date) const
{
    return date && todayBegin_ <= *date && *date <= todayEnd_;
}

// Sorts a date into 0 before today, 1 today, 2 tomorrow, -1 later and 3 for kSomeDayDue. That
// marker is compared first, since the tests below would take it for an ordinary time. The others
// must run from early to late, as each checks only its upper bound.
int FunctionDates::getDayFromDate(double date) const
{
    if (date == kSomeDayDue)
        return 3;
    if (date <= getOverdueBegin())
        return 0;
    const double now = Clock::now();
    if (date <= getDayEnd(now))
        return 1;
    if (date <= getNextDayEnd(now))
        return 2;
    return -1;
}

// Negative for past days, 0 for today. Two days that span a spring change are 47 hours apart:
// 169200 / 86400 is 1.96, which rounds to 2.
int FunctionDates::getDayCountFromToday(double date) const
{
    const double c = getDayBegin(date);
    const double e = getDayBegin(Clock::now());
    // Both are local midnights, so their distance is whole days give or take
    // the daylight-saving hour; rounding counts calendar days.
    return int(std::lround((c - e) / kDay));
}

// ---- Building and taking apart dates -----------------------------------------

std::optional<double> FunctionDates::getDateFromDay(int year, int month, int day, int hour,
                                                    int minute) const
{
    return make(year, month, day, hour, minute, 0);
}

// Finds the weekOfMonth-th weekDay of a month at midnight: month 5, week 2, weekday 1 is the
// second Sunday of May. Months come in from 1, while ICU counts them from 0.
std::optional<double> FunctionDates::getDateFromDay(int year, int month, int weekOfMonth,
                                                    int weekDay) const
{
    std::lock_guard lock(mutex_);
    icu::Calendar& cal = *gregorianCalendar_;
    // The calendar is shared, so fields left by an earlier call must go before the new ones are
    // set; otherwise they could take part in working out the day.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, year);
    cal.set(UCAL_MONTH, month - 1);
    cal.set(UCAL_DAY_OF_WEEK, weekDay);
    cal.set(UCAL_DAY_OF_WEEK_IN_MONTH, weekOfMonth);
    cal.set(UCAL_HOUR_OF_DAY, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate t = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return toSeconds(t);
}

std::optional<double> FunctionDates::getDateFromNSDateComponent(const DateParts& parts) const
{
    return getDateFromDay(parts.year, parts.month, parts.day, parts.hour, parts.minute);
}

// Seconds are not carried: 10:20:45 taken apart and rebuilt in the same zone gives 10:20:00.
DateParts FunctionDates::getDateComponents(double date) const
{
    const Parts p = partsOf(date);
    return DateParts{p.y, p.mo, p.d, p.h, p.mi, timeZoneId()};
}

int FunctionDates::getYearInt(double date) const { return partsOf(date).y; }
int FunctionDates::getMonthInt(double date) const { return partsOf(date).mo; }
int FunctionDates::getDayInt(double date) const { return partsOf(date).d; }
int FunctionDates::getHourInt(double date) const { return partsOf(date).h; }
int FunctionDates::getMinuteInt(double date) const { return partsOf(date).mi; }

// ICU numbering, Sunday 1 to Saturday 7, which is also what the weekday name lookups expect.
int FunctionDates::getWeekDay(double date) const
{
    std::lock_guard lock(mutex_);
    UErrorCode status = U_ZERO_ERROR;
    gregorianCalendar_->setTime(toUDate(date), status);
    return gregorianCalendar_->get(UCAL_DAY_OF_WEEK, status);
}

int FunctionDates::getWeekDay(int year, int month, int day) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    // Noon stays clear of daylight-saving changes around midnight. A refused date gives 0, outside
    // the weekday range, and getWeekDayName answers that with an empty text.
    const auto noon = make(year, month, day, 12, 0, 0);
    return noon ? getWeekDay(*noon) : 0;
}

int FunctionDates::getTimeMinute(double date) const
{
    const Parts p = partsOf(date);
    return p.h * 60 + p.mi;
}

// Checks only the upper limit, so the day passed in must be at least 1. The repeat steps use it to
// pass over months without the wanted day. By the leap rule 2000 has a February 29 and 1900 has
// none.
bool FunctionDates::isDayAvailable(int year, int month, int day)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return day <= 31;
    case 4: case 6: case 9: case 11:
        return day <= 30;
    case 2: {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return day <= (leap ? 29 : 28);
    }
    default:
        return false;
    }
}

double FunctionDates::getDateFromOffsetDay(double date, int days) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    return getDayBegin(addCalendarDays(date, days));
}

// Returns midnight of the moved day, so the time of day is dropped. January 31 plus one month
// gives the last day of February, unlike getNextMonthFromDate, which skips such a month. If the
// calendar fails, the start of the original day comes back.
double FunctionDates::getDateFromOffsetMonth(double date, int months) const
{
    double moved = date;
    {
        std::lock_guard lock(mutex_);
        UErrorCode status = U_ZERO_ERROR;
        icu::Calendar& cal = *gregorianCalendar_;
        cal.setTime(toUDate(date), status);
        cal.add(UCAL_MONTH, months, status);   // clamps the day to a shorter month
        const UDate t = cal.getTime(status);
        if (U_SUCCESS(status))
            moved = toSeconds(t);
    }
    return getDayBegin(moved);
}

QString FunctionDates::getWeekDayName(int weekDay) const
{
    std::lock_guard lock(mutex_);
    return weekDay >= 1 && weekDay <= weekNames_.size() ? weekNames_[weekDay - 1] : QString();
}

QString FunctionDates::getShortWeekDayName(int weekDay) const
{
    std::lock_guard lock(mutex_);
    return weekDay >= 1 && weekDay <= shortWeekNames_.size() ? shortWeekNames_[weekDay - 1]
                                                             : QString();
}

// ---- Default times -------------------------------------------------------------

double FunctionDates::getHourDateAfterNow() const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const double now = Clock::now();
    const Parts p = partsOf(now);
    // The next full hour while that is still today: 14:20 gives 15:00 and 22:50 gives 23:00.
    if (p.h <= 22)
        return make(p.y, p.mo, p.d, p.h + 1, 0, 0).value_or(now);
    // From 23:00 on the result must not slip into tomorrow. 23:20 gives 23:30, but at 23:55 ten
    // more minutes would pass the hour, so the minute stays 55.
    const int minute = p.mi + 10 < 60 ? p.mi + 10 : p.mi;
    return make(p.y, p.mo, p.d, 23, minute, 0).value_or(now);
}

double FunctionDates::getSpecificHourDateOfDate(double date, int hour) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(date);
    return make(p.y, p.mo, p.d, hour, 0, 0).value_or(date);
}

// The day comes from the first argument, the hour and minute from the second; seconds become zero.
double FunctionDates::getHourDateOfDate(double date, double baseHourDate) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(date);
    const Parts b = partsOf(baseHourDate);
    return make(p.y, p.mo, p.d, b.h, b.mi, 0).value_or(date);
}

// Moves on even from a full hour: 14:00 gives 15:00.
double FunctionDates::getNextHourDateOfDate(double date) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const Parts p = partsOf(date);
    // Hour 24 is normalised by the calendar to 00:00 of the next day.
    return make(p.y, p.mo, p.d, p.h + 1, 0, 0).value_or(date);
}

double FunctionDates::getSameTimeAfterToday(double date) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const double now = Clock::now();
    const Parts today = partsOf(now);
    const Parts p = partsOf(date);
    const double t = make(today.y, today.mo, today.d, p.h, p.mi, 0).value_or(now);
    // Seconds were zeroed above, so a time of 15:00 asked for at 15:00:20 has already passed and
    // goes to tomorrow.
    return t < now ? t + kDay : t;
}

// Types 1, 7 and -4 take the next of the slots 9, 12 and 17: 08:59 gives 09:00, 09:00 gives 12:00,
// 12:30 gives 17:00. From 17:00 on they take the next full hour, which after 23:00 is midnight of
// the next day. The default is 9:00 of the same day, even when that has passed.
double FunctionDates::getNextDuedateFromDate(double date, int noteType) const
{
    switch (noteType) {
    case 1: case 7: case -4: {
        const int h = getHourInt(date);
        if (h <= 8)
            return getSpecificHourDateOfDate(date, 9);
        if (h <= 11)
            return getSpecificHourDateOfDate(date, 12);
        if (h <= 16)
            return getSpecificHourDateOfDate(date, 17);
        return getNextHourDateOfDate(date);
    }
    case 2: case -3:
        return getNextHourDateOfDate(date);
    default:
        return getSpecificHourDateOfDate(date, 9);
    }
}

// Tab 1 starts from the present moment, tab 2 gives tomorrow at 9:00 and tab 3 the day a week
// ahead at 9:00. Only tab 1 looks at the note type; any other tab gives no date.
std::optional<double> FunctionDates::getDuedateForTodayMode(int todayTab, int noteType) const
{
    const double now = Clock::now();
    switch (todayTab) {
    case 1:
        return getNextDuedateFromDate(now, noteType);
    case 2:
        return getSpecificHourDateOfDate(getNextDayBegin(now), 9);
    case 3:
        // A calendar week, so that a daylight-saving change cannot move it a day.
        return getSpecificHourDateOfDate(addCalendarDays(getDayBegin(now), 7), 9);
    default:
        return std::nullopt;
    }
}
