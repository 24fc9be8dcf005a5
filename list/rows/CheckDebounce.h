#pragma once
// The reload that follows check-box taps: 2.0 seconds after the first tap;
// a tap when less than 1.0 second is left moves it to 2.0 seconds from that
// tap. So a run of taps reloads once, at least a second after the last one.
// Times in seconds on any clock; the caller arms its timer for fireAt().

namespace CheckDebounce {

inline constexpr double kDelay = 2.0;
inline constexpr double kMoveBelow = 1.0;

class Schedule {
public:
    // A tap at `now`. Returns true when the fire time changed.
    bool request(double now);
    bool pending() const { return pending_; }
    double fireAt() const { return fireAt_; }
    // True once, when the pending reload is due at `now`; it is then no longer pending.
    bool fire(double now);
    void cancel() { pending_ = false; }

private:
    bool pending_ = false;
    double fireAt_ = 0;
};

} // namespace CheckDebounce
