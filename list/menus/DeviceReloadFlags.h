#pragma once
// The two process-wide flags that steer the list's reload after a change of
// the device's calendar or reminder store. Whoever saves or deletes events or
// reminders itself sets both first: the next change notice then reloads the
// list at once, and the timed reload that follows is skipped once. Main
// thread only.

namespace DeviceReloadFlags {

inline bool reloadAtOnce = false;
inline bool skipOne = false;

inline void raiseBoth()
{
    reloadAtOnce = true;
    skipOne = true;
}

} // namespace DeviceReloadFlags
