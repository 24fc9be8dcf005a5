#pragma once
// Loading that the first screen needs and another core can do while the main
// thread builds the window: the installed fonts, the date library's data and
// the session bus connection.
// Each lands in process-wide state, where the main thread then finds it.

namespace StartupWarmup {

// Starts the loading on the global thread pool and returns at once. Call
// once, after the application object exists.
void start();

} // namespace StartupWarmup
