/*
 * Answers the month calendar's questions about dates, colours, fonts and orientation from the
 * shared toolkit object and its dates object. Nothing is cached, so each call sees the toolkit's
 * present values. Where gFunction is read directly, a missing object gives defaults: not Korean,
 * upright, and the colours set in the struct.
 */
#include "calendar/month/MonthCalendarEnv.h"

#include "calendar/monthlayout/MonthTexts.h"
#include "platform/core/Clock.h"
#include "toolkit/Function.h"

namespace MonthCalendarEnv {

const FunctionDates& dates() { return functionDates(); }

// A year of 0 or less counts as no day set; the day is then worked out from the clock.
QDate today()
{
    const FunctionDates& d = dates();
    if (d.todayYear() > 0)
        return QDate(d.todayYear(), d.todayMonth(), d.todayDay());
    return dayOf(Clock::now());
}

int firstWeekday() { return MonthTexts::userFirstWeekday(dates()); }

bool isKorea() { return gFunction && gFunction->isKorea; }

bool isUpright() { return gFunction ? gFunction->getScreenOrientation() : true; }

Colors colors()
{
    Colors c;
    if (gFunction) {
        c.red = gFunction->redColor;
        c.darkGray = gFunction->darkGrayColor;
        c.gray = gFunction->grayColor;
        c.lightGray = gFunction->lightGrayColor;
        c.darkText = gFunction->blackButtonTextColor;
        c.tint = gFunction->defaultTintColor;
    }
    return c;
}

QFont defaultFont(double size) { return FunctionAppearance::defaultFontWithSize(size); }
QFont boldFont(double size) { return FunctionAppearance::defaultBoldFontWithSize(size); }
QFont lightFont(double size) { return FunctionAppearance::defaultLightFontWithSize(size); }

// A result of 0 is also the real moment 1970-01-01 00:00 UTC, so callers cannot tell it from a
// failure.
double secondsOf(const QDate& day, int hour, int minute)
{
    return dates().getDateFromDay(day.year(), day.month(), day.day(), hour, minute).value_or(0.0);
}

QDate dayOf(double seconds)
{
    const DateParts p = dates().getDateComponents(seconds);
    return QDate(p.year, p.month, p.day);
}

} // namespace MonthCalendarEnv
