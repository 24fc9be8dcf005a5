#pragma once
// The passcode, "Ask at start" and the transfer lock are one lock: they go to
// the settings file together, and when the file refused them they all come
// back from the file, in the user defaults and in the settings block, so
// that neither a later write nor the next start holds half of a change.

class UserDefaults;

namespace LockKeys {

// Sets the three values of gSettings in the defaults, to be written by the
// next synchronize.
void stage(UserDefaults& defaults);

// After a write the file refused: the three keys of the defaults and of
// gSettings become what the file holds (a key it lacks reads as off).
void revertToFile(UserDefaults& defaults);

} // namespace LockKeys
