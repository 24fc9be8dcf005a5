#pragma once
// Two process-wide flags that steer the list's reload after a change of the
// device's calendar or reminder store. Whoever saves or deletes an event or a
// reminder itself sets them first: the next change notice then reloads the
// list at once, and a timed reload that would follow is skipped once.
// Main thread only.

namespace CalendarReloadFlags {

bool reloadAtOnce();
bool skipOne();
void setReloadAtOnce(bool on);
void setSkipOne(bool on);
// Both on: the caller is about to change the device's store itself.
void setBoth();
// Both off (start of the process, tests).
void clear();

} // namespace CalendarReloadFlags
