#pragma once
// The debounced reload after the device's stores change. A burst of change
// notices reloads the list once, 4.0 seconds after the last notice, but never
// later than 10.0 seconds after the first: another program that rewrites its
// files every few seconds would otherwise keep the list on a stale picture for
// as long as it runs. A notice that follows the list's own save (reload-at-once
// flag) reloads at once; a timed firing while the skip-one flag is set reloads
// nothing once.
//
// Every reload, at once or timed, clears the skip-one flag: it stands for
// "our own change is already shown", which a reload makes true. Were it left
// set after an immediate reload, a change by another program, however late,
// would be swallowed.
//
// Plain state over the process-wide flags (CalendarReloadFlags) and the
// caller's clock; the widget side runs one single-shot timer at fireAt().

#include <optional>

class CalReloadDebounce {
public:
    static constexpr double kDelay = 4.0;
    // The longest a change waits for its reload, counted from the first
    // notice of a burst.
    static constexpr double kMaxWait = 10.0;

    struct Step {
        bool reloadNow = false;             // reload the list (and the month calendar) now
        std::optional<double> fireAt;       // the pending timer's fire time after this step
    };

    // A change notice at `now`.
    Step noticeChanged(double now);
    // The pending timer fired at `now`.
    Step timerFired(double now);
    // The list reloaded for any reason: our own change is shown now.
    void reloaded();

    std::optional<double> fireAt() const { return fireAt_; }
    bool isPending() const { return fireAt_.has_value(); }
    // Drops a pending timer (the list goes away or stops observing).
    void cancel()
    {
        fireAt_.reset();
        firstNoticeAt_.reset();
    }

private:
    std::optional<double> fireAt_;
    std::optional<double> firstNoticeAt_;   // of the burst the pending timer stands for
};
