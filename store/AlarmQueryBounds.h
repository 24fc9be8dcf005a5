#pragma once
// Day bounds of the alarm and badge queries, from the toolkit's dates family
// (the toolkit object's zone when it exists).

class FunctionDates;

namespace AlarmQueryBounds {

// gFunction, or a dates object in the host's zone when there is none (tools).
const FunctionDates& dates();

// The badge limit L at `now` for a badge mode: 2 the start of today, 1 the
// start of the day after tomorrow, any other the start of tomorrow.
double badgeLimit(int badgeMode, double now);

} // namespace AlarmQueryBounds
