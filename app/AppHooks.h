#pragma once
// Hook points of the application object's life cycle, where other subsystems
// add their work without the application object knowing them (the roll-forward
// of repeating to-dos and anniversaries hooks in here). Each point runs its
// callables in the order they were added, on the main thread.
//
//   Launch                     initProcess, before alarms and the badge are rescheduled
//   ActivationAfterBackground  the first activation after a stay in the background
//   Resign                     prepareTerminate (resign active and terminate)
//   Notification               an alarm notification arrived while repeats were stale

#include <functional>

enum class AppHookPoint { Launch, ActivationAfterBackground, Resign, Notification };

namespace AppHooks {
void add(AppHookPoint point, std::function<void()> fn);
void run(AppHookPoint point);
void clear();   // tests
}
