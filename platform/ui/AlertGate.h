#pragma once
// Nothing of the app is seen or answered over the passcode keypad that locks
// it (the start lock, the lock on return, a locked folder's): while a keypad
// locks the app, a question asked meanwhile waits behind it (showAlert), and
// an alert or a popover already up is hidden; each shows once the app is
// unlocked, unless what it was about is gone by then. A dialog of the app in
// a window of its own (a picture picker, the print dialog) is hidden and
// shown again likewise; a popup list is closed. What the keypad itself asks
// shows over it.

#include <QWidget>

#include <functional>

// The keypad that now locks the whole app (the start lock's, the lock on
// return, a locked folder's), or null once it is answered. A keypad that is
// destroyed unlocks too.
void setAppLockedBy(QWidget* keypad);
// True while a keypad locks the app.
bool appLocked();

// Shows `overlay` (a widget over the window: an in-window alert, a popover)
// through `show`: at once, or while a keypad locks the app, once it is
// unlocked. Whenever a keypad locks the app later the overlay is hidden, and
// `show` runs again at the unlock. `owner`, when given, is what the overlay
// belongs to: one inside the keypad shows over it, and once the owner is gone
// by the unlock the overlay is closed instead of shown.
void showOverlayWhenUnlocked(QWidget* overlay, std::function<void()> show, const QWidget* owner = nullptr);
