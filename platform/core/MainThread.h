#pragma once
// Hops to the main (GUI) thread, the way work finishing on a worker thread
// hands over before any screen changes.

#include <functional>

namespace MainThread {

// True when called on the thread that runs the application's event loop.
bool isCurrent();

// Queues fn on the main thread's event loop and returns at once. Without an
// application object fn is dropped (never run on the calling thread).
void post(std::function<void()> fn);

// Runs fn on the main thread and returns when it has run. On the main thread
// it runs fn directly: never a blocking wait on ourselves.
void run(std::function<void()> fn);

} // namespace MainThread
