#pragma once
// Day bounds the store needs before the toolkit's dates family offers them:
// local midnight of a moment, in seconds since 1970.

namespace StoreDates {
// Start (00:00:00 local time) of the day that contains `seconds`.
double startOfDay(double seconds);
// Start of today by the system clock (Clock::now).
double startOfToday();
}
