#pragma once
// Which questions asked through showAlert or showMessage (Alerts.h) still
// wait for their answer.

class QWidget;

// True while a question asked over `w` or one of its children waits for its
// answer; one asked over a screen that is gone no longer counts.
bool questionOpenOver(const QWidget* w);
