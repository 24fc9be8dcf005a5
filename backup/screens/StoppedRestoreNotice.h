#pragma once
// At a start: a restore that the last run's closing stopped (StoppedRestore)
// is told over the window, once.

class QWidget;

namespace StoppedRestoreNotice {

// Takes the record off the UI thread and shows what it says over `over`, a
// message with OK; nothing when the last run left none.
void showLeftByLastRun(QWidget* over);

} // namespace StoppedRestoreNotice
