#pragma once
// The program's run, from the command line to the end of the event loop: what
// main() does, apart so that a test program can start the application exactly
// as the program does.

#include <functional>

class QuiloHDAppDelegate;

namespace AppMain {

// launched, when given, runs once the application has started, just before
// its event loop (tests drive the started application from there).
int run(int argc, char** argv, const std::function<void(QuiloHDAppDelegate&)>& launched = {});

} // namespace AppMain
