#pragma once
// Questions that come from outside the user's hands (a peer on the network
// asking to connect, a browser's upload asking to be restored, what a
// transfer says when it ends) are never answered over the passcode keypad:
// while a keypad locks the app they wait behind it, and show once it is
// unlocked.

#include "platform/ui/Alerts.h"

// Asks as showAlert does. While the app is locked the question waits and
// shows at unlock (dropped, as any answer is, when `over` is gone by then);
// one of these already up when the lock comes is hidden until the unlock.
void showAlertWhenUnlocked(QWidget* over, const AlertQuestion& question, AlertAnswer answer = {});

// The keypad that now locks the whole app (the start lock's, the lock on
// return, a locked folder's), or null once it is answered. A keypad that is
// destroyed unlocks too.
void setAppLockedBy(QWidget* keypad);
// True while a keypad locks the app.
bool appLocked();
