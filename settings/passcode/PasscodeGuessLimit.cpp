/*
 * Counts wrong passcode entries and times the lockout through two stored keys, with no copy in
 * memory. Changes are synchronized at once. addWrongEntry calls settle first, which wipes the
 * count and the lockout end together once the lockout has run out.
 */
#include "settings/passcode/PasscodeGuessLimit.h"

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"

#include <QString>

#include <algorithm>

namespace {
const QString kWrongCountKey = QStringLiteral("PASSCODE_WRONGCOUNT");
const QString kLockedUntilKey = QStringLiteral("PASSCODE_LOCKEDUNTIL");
}

namespace PasscodeGuessLimit {

int wrongCount() { return std::max(0, UserDefaults::standard().integerForKey(kWrongCountKey)); }

void settle()
{
    const double until = UserDefaults::standard().doubleForKey(kLockedUntilKey);
    // The test until > 0 protects a count without a lockout: 3 wrong entries stay 3.
    if (until > 0 && lockoutRemaining() <= 0)
        reset();
}

int addWrongEntry()
{
    // Without this, the first wrong entry after a served lockout would count as 6, not 1.
    settle();
    const int count = wrongCount() + 1;
    auto& store = UserDefaults::standard();
    store.setInteger(kWrongCountKey, count);
    store.synchronize();
    return count;
}

double lockoutRemaining()
{
    const double until = UserDefaults::standard().doubleForKey(kLockedUntilKey);
    if (until <= 0)
        return 0;
    const double left = until - Clock::now();
    if (left <= 0)
        return 0;
    return std::min(left, kLockoutSeconds);
}

void startLockout()
{
    auto& store = UserDefaults::standard();
    store.setDouble(kLockedUntilKey, Clock::now() + kLockoutSeconds);
    store.synchronize();
}

void reset()
{
    auto& store = UserDefaults::standard();
    // With neither key stored, the write is skipped.
    if (!store.hasKey(kWrongCountKey) && !store.hasKey(kLockedUntilKey))
        return;
    store.removeKey(kWrongCountKey);
    store.removeKey(kLockedUntilKey);
    store.synchronize();
}

} // namespace PasscodeGuessLimit
