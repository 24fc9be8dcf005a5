#pragma once
// The wall clock as seconds since 1970 (double), as every date in the system is kept.
// Tests pin it with setFixed so that nothing depends on the day they run.

namespace Clock {

double now();

// Pins now() to seconds until reset() is called. Thread-safe.
void setFixed(double seconds);
void advance(double seconds);   // moves a pinned clock on; no effect when not pinned
void reset();
bool isFixed();

} // namespace Clock
