#pragma once
// The presses that bring a dialog, sheet, popover or alert up over the
// started application, as a user makes them on its window. Every dialog
// comes after the same start: the sample note "Welcome" opened and " aboard"
// typed at the end of its first line (typing still under way where the
// dialog is reached from the typing; saved by the editor's Done or back
// where the way to the dialog ends the typing first).

#include <QByteArray>

class QuiloHDAppDelegate;

namespace DialogSteps {

// Brings the named dialog up (the names: DialogSteps.cpp, steps()); false
// (with a line on stderr) when a step did not come about or the name is none.
bool open(QuiloHDAppDelegate& app, const QByteArray& name);

} // namespace DialogSteps
