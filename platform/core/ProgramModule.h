#pragma once
// Modules of this program: shared objects that hold features whose libraries
// should not load with the program (multimedia, positioning, printing). Each
// is built beside the program and installed into its module directory; both
// sides are built together, so plain C++ types cross the boundary. A module
// links Qt only: nothing of the program's own state is duplicated in it.

namespace ProgramModule {

// The function `entry` of the module file `fileName`, looked for beside the
// installed program, in the install directory, then at `buildPath`. The
// module is loaded at the first call and kept loaded. Null when it cannot be
// loaded or lacks the function; the reason is logged.
void* entry(const char* fileName, const char* buildPath, const char* entry);

} // namespace ProgramModule
