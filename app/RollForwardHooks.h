#pragma once
// When the application rolls repeating to-dos and anniversaries forward
// (TodoManager): at launch, on activation after a stay in the background,
// before it resigns active or terminates, and when a local notification
// arrives unless a roll-forward already ran since launch or since the last
// return to the foreground. Each runs before the caller reschedules alarms
// and the badge. Main thread only.

#include <functional>

namespace RollForwardHooks {

// Adds the calls below to the application object's hook points (once per process).
void install();

// At launch, once the store is open. True when it ran.
bool atLaunch();
// The application came back from the background: the next activation (or
// notification) rolls forward again.
void enteredForeground();
// Activation after the background. True when it ran.
bool atActivation();
// Before resigning active or terminating: always runs.
void atResignOrTerminate();
// A local notification arrived. True when it ran.
bool atLocalNotification();

// How many roll-forwards so far stored a change (a rolled or cleared
// repeat), so that a caller can tell whether the screens need a reload.
int changedRuns();

// Tests: replaces the roll-forward (null restores it) and clears the
// ran-since-foreground mark.
void setRunnerForTesting(std::function<void()> runner);

} // namespace RollForwardHooks
