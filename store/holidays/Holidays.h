#pragma once
// The holidays and observances of the month calendar, made on demand for a
// date window from two fixed tables (Korea "KR", United States "US") as
// in-memory items of kind 8 that are never stored.
//
// A holiday item: notetype 8; title the holiday's name; duedate 00:00:00 of
// its first day; createdate 23:59:59 of its last day; extraint1 1 (all day);
// extraint2 1 for a public holiday, 0 for an observance; calColor red for a
// public holiday, gray otherwise; nodate 0.
//
// Dates come from the toolkit's dates family (its Gregorian calendar and
// zone); the Korean lunar holidays are converted through LunarCal.

#include "model/Data_Note.h"

#include <QList>
#include <QString>
#include <optional>

class FunctionDates;

namespace Holidays {

// The country code of the current locale ("KR", "US", "JP", ...); the
// language plays no part.
QString currentCountry();

// The items of the country's table that fall in the window [windowBegin,
// windowEnd] (seconds, both ends included), in table order. A holiday of
// several days is made when any of its days falls in the window. Empty for a
// country without a table or when nothing falls in the window.
QList<Data_Note> loadHoliday(const FunctionDates& dates, double windowBegin, double windowEnd,
                             const QString& country = currentCountry());

// A one-day item for the day that begins at `day`, or none when that moment
// lies outside the window.
std::optional<Data_Note> CreateHolidayNote(const FunctionDates& dates, const QString& name, double day,
                                           bool isHoliday, double windowBegin, double windowEnd);

// One item spanning daysCount days from the day that begins at firstDay, or
// none when none of its days falls in the window.
std::optional<Data_Note> CreateHolidayNoteForMultipleDays(const FunctionDates& dates,
                                                          const QString& name, double firstDay,
                                                          int daysCount, bool isHoliday,
                                                          double windowBegin, double windowEnd);

} // namespace Holidays
