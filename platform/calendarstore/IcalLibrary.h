#pragma once
// libical is loaded the first time a calendar file is read or written, not
// with the program: loading it cost every start a few milliseconds. The
// libical functions this program calls are defined in IcalForwarders.cpp under
// libical's own names and forward to the loaded library, so the calendar code
// calls them as usual and the compiler checks each against libical's header.

#include <QString>

namespace IcalLibrary {

// Loads libical if that was not done yet. Thread-safe. False, with the reason
// in `error`, when it cannot be loaded or lacks a function this program calls.
// Callers check it before their first libical call: calling one without the
// library ends the program with that reason.
bool load(QString* error = nullptr);

// The named function of the loaded library (see above). For the forwarders.
void* symbol(const char* name);

} // namespace IcalLibrary
