#pragma once
// Maps what the desktop reports onto the application's life cycle. The app
// resigns active and goes to the background only when the user really leaves
// it: the window is minimised or hidden, or the session locks. A plain focus
// change (a click into another program) is no departure: nothing is saved,
// rescheduled or locked for it. Coming back from a departure is the return
// to the foreground and the activation; the first focus after launch is the
// launch's activation.

#include <QList>

class ActivationMap {
public:
    enum class Step { ResignActive, EnterBackground, EnterForeground, BecomeActive };

    // Each returns the steps to run, in order (often none).
    QList<Step> windowAway(bool minimisedOrHidden);
    QList<Step> sessionLocked(bool locked);
    QList<Step> focusChanged(bool active);

    bool away() const { return windowAway_ || locked_; }

private:
    QList<Step> settle(bool wasAway);

    bool windowAway_ = false;
    bool locked_ = false;
    bool launched_ = false;   // the launch's activation ran
};
