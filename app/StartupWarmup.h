#pragma once
// Loading that the first screen needs and another core can do while the main
// thread builds the window: the installed fonts and the date library's data.
// Both land in process-wide caches, where the main thread then finds them.

namespace StartupWarmup {

// Starts the loading on the global thread pool and returns at once. Call
// once, after the application object exists.
void start();

} // namespace StartupWarmup
