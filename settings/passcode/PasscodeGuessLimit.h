#pragma once
// The limit on guessing the passcode, kept in the user defaults so that
// neither closing a keypad nor restarting the application clears it: the
// number of wrong entries and the end of a running lockout (Clock seconds).
// Only a right passcode (or a newly made one) and a served lockout reset them.

namespace PasscodeGuessLimit {

inline constexpr int kForgotOfferAt = 3;     // with a recovery address: the forgot button
inline constexpr int kLockoutAt = 5;         // wrong entries that lock the keys
inline constexpr double kLockoutSeconds = 60.0;

int wrongCount();
// Adds one wrong entry and returns the new count.
int addWrongEntry();

// Seconds left of a running lockout; 0 when none runs. A lockout whose end
// lies further ahead than its length (the clock was set back) is cut to it.
double lockoutRemaining();
// A lockout that has ended counts as served: resets the count. Called when a
// keypad opens and before a wrong entry is counted.
void settle();
// Starts a lockout from now.
void startLockout();
// A right passcode, a new passcode or a served lockout: count 0, no lockout.
void reset();

} // namespace PasscodeGuessLimit
