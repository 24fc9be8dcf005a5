#pragma once
// The passcode, "Ask at start" and the transfer lock are one lock: they go to
// the settings file together, and when the file refused them they all come
// back from the file, in the user defaults and in the settings block, so
// that neither a later write nor the next start holds half of a change.

#include <functional>

class UserDefaults;

namespace LockKeys {

// Sets the three values of gSettings in the defaults, to be written by the
// next synchronize.
void stage(UserDefaults& defaults);

// After a write the file refused: the three keys of the defaults and of
// gSettings become what the file holds (a key it lacks reads as off).
void revertToFile(UserDefaults& defaults);

// Stages the three values of gSettings in the standard defaults and writes
// them now, off the UI thread. done runs on the UI thread (on the
// application, so it comes even when the asking screen closed first) with
// whether the file took them; when it refused them, revertToFile ran before.
void keep(std::function<void(bool kept)> done);

} // namespace LockKeys
