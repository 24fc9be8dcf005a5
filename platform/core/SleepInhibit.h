#pragma once
// Keeping the machine awake while a long job runs (a backup, a restore, a
// server a browser downloads from). The application installs what does it
// (its idle inhibitor); until then, and in tests that install nothing, both
// calls do nothing. Main thread.

#include <functional>

namespace SleepInhibit {

// disable: keep awake; enable: may sleep again (the application may still
// keep awake for reasons of its own, such as a running sync).
void install(std::function<void()> disable, std::function<void()> enable);

void disableSleep();
void enableSleep();

} // namespace SleepInhibit
