#pragma once
// The display connection lost under the running app (the X server gone with
// the desktop session, a remote display dropped): Qt's xcb plugin says so
// ("The X11 connection broke ...") and ends the process with exit(1) from
// inside the event loop; no close or event comes first. Its warning is the
// last moment the app has: onLost runs there, once, on the main thread, with
// the windows still in place, and the process then ends at once with that
// status (exit() would run the static destructors while threads still work).

#include <functional>

namespace DisplayLoss {

void install(std::function<void()> onLost);
void uninstall();

} // namespace DisplayLoss
