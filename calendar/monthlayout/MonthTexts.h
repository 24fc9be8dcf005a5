#pragma once
// Small texts and locale facts of the month calendar.

#include <QDate>
#include <QString>

class FunctionDates;

namespace MonthTexts {

// The first weekday of the user's calendar (1 = Sunday .. 7 = Saturday), from
// the toolkit's locale.
int userFirstWeekday(const FunctionDates& dates);

// The Korean lunar date of a day as "month.day", "(윤)month.day" in a leap
// month; empty when the day lies outside the lunar table.
QString lunarLabel(const QDate& day);

// The short month name of the toolkit's locale (month 1..12).
QString shortMonthName(const FunctionDates& dates, int month);

} // namespace MonthTexts
