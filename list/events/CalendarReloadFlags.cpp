/*
 * Keeps the two flags in file-local variables that start off and change only through the functions
 * here, with no locking of their own.
 */
#include "list/events/CalendarReloadFlags.h"

namespace {
bool gReloadAtOnce = false;
bool gSkipOne = false;
} // namespace

namespace CalendarReloadFlags {

bool reloadAtOnce() { return gReloadAtOnce; }
bool skipOne() { return gSkipOne; }
void setReloadAtOnce(bool on) { gReloadAtOnce = on; }
void setSkipOne(bool on) { gSkipOne = on; }
void setBoth() { gReloadAtOnce = gSkipOne = true; }
void clear() { gReloadAtOnce = gSkipOne = false; }

} // namespace CalendarReloadFlags
