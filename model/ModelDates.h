#pragma once
// Day bounds the model objects need below the toolkit's dates family:
// local midnight of a moment, in seconds since 1970.

namespace ModelDates {
// Start (00:00:00 local time) of the day that contains `seconds`.
double startOfDay(double seconds);
// Start of today by the system clock (Clock::now).
double startOfToday();
}
