#pragma once
// When the application rolls repeating to-dos and anniversaries forward
// (TodoManager): at launch, on activation after a stay in the background,
// before it resigns active or terminates, when a local notification
// arrives unless a roll-forward already ran since launch or since the last
// return to the foreground, and at a new day or time zone. Each runs before
// the caller reschedules alarms and the badge. Main thread only, but for
// atDayChange.

#include <functional>

class DBAccess;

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
// A new day or time zone began: always runs, on the store's writer thread
// (with the store it hands over). True when it stored a change.
bool atDayChange(DBAccess& store);

// How many roll-forwards so far stored a change (a rolled or cleared
// repeat), so that a caller can tell whether the screens need a reload.
int changedRuns();

// Tests: replaces the roll-forward (null restores it) and clears the
// ran-since-foreground mark.
void setRunnerForTesting(std::function<void()> runner);

} // namespace RollForwardHooks
