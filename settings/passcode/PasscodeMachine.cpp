/*
 * Runs passcode entry as a state machine: inputNum fills one of two four-digit buffers, and the
 * fourth digit calls evaluate, which compares, moves to the next phase or schedules
 * wrongEntryReset or startClose after a pause. checkMode_ is the current phase and oriCheckMode_
 * the task the keypad was opened for, so a change starts as Change and goes on as Create. The
 * wrong count and the lockout end live in PasscodeGuessLimit, while this object holds the timers
 * and the display state. Once startClose sets closing_, later taps are ignored, and the owner gets
 * the final answer after the fade.
 */
#include "settings/passcode/PasscodeMachine.h"

#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "settings/passcode/PasscodeGuessLimit.h"
#include "model/settingsblock/SettingsBlock.h"

// A mode outside 0..2 falls back to Check. checkMode_ is declared before oriCheckMode_, so it is
// already set when it is copied.
PasscodeMachine::PasscodeMachine(int mode, bool canCancel, int extraInfo, QObject* parent)
    : QObject(parent)
    , checkMode_(mode >= Check && mode <= Change ? mode : Check)
    , oriCheckMode_(checkMode_)
    , canCancel_(canCancel)
    , extraInfo_(extraInfo)
{
    initLabel();
    // A lockout outlives the keypad that started it and the application run.
    if (oriCheckMode_ != Create) {
        // settle clears a lockout that has run out, so a positive rest here belongs to a running
        // one: with 25 seconds left the keys stay off for 25, not for a new 60.
        PasscodeGuessLimit::settle();
        const double left = PasscodeGuessLimit::lockoutRemaining();
        if (left > 0)
            startLockout(left);
    }
}

bool PasscodeMachine::isRegisteredAddress()
{
    return !UserDefaults::standard().stringForKey(QStringLiteral("EMAILADDRESS")).isEmpty();
}

int PasscodeMachine::wrongCount() const { return PasscodeGuessLimit::wrongCount(); }

QString PasscodeMachine::digitsText(const std::array<int, 4>& d)
{
    for (int v : d) {
        if (v < 0 || v > 9)
            return {};
    }
    return QStringLiteral("%1%2%3%4").arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3]);
}

void PasscodeMachine::initLabel()
{
    switch (oriCheckMode_) {
    case Check:
        title_ = LocalizedString(QStringLiteral("28_07"));
        prompt1_ = LocalizedString(QStringLiteral("28_11"));
        placeDisplay(0);
        break;
    case Create:
        title_ = LocalizedString(QStringLiteral("28_06"));
        prompt1_ = LocalizedString(QStringLiteral("28_08"));
        prompt2_ = LocalizedString(QStringLiteral("28_09"));
        placeDisplay(0);
        break;
    // A change asks for the current passcode on page two, so that the new one can slide in on page
    // one and its repeat on page two again.
    default:
        title_ = LocalizedString(QStringLiteral("28_12"));
        prompt1_ = LocalizedString(QStringLiteral("28_08"));
        prompt2_ = LocalizedString(QStringLiteral("28_13"));
        placeDisplay(1);
        break;
    }
}

void PasscodeMachine::placeDisplay(int initMode)
{
    page_ = initMode == 1 ? 2 : 1;
    emit displayPlaced(initMode);
}

void PasscodeMachine::slide(int mode)
{
    page_ = mode == 1 ? 2 : 1;
    emit displaySlid(mode);
}

void PasscodeMachine::clearDigits()
{
    value1_.fill(-1);
    value2_.fill(-1);
}

void PasscodeMachine::show()
{
    gSettings.passcodeShowing = true;
    emit fadeInStarted();
    emit changed();
}

void PasscodeMachine::inputNum(int digit)
{
    if (!keysEnabled_ || closing_ || digit < 0 || digit > 9)
        return;
    if (currentStep_ < 4) {
        (inputCount_ == 1 ? value2_ : value1_)[currentStep_] = digit;
        ++currentStep_;
    }
    if (currentStep_ == 4)
        evaluate();
    emit changed();
}

void PasscodeMachine::evaluate()
{
    const QString stored = gSettings.OPT_PASSCODELOCK;
    // Every path starts the next entry from nothing, so a digit typed during
    // a pause begins a new entry instead of making a fifth.
    currentStep_ = 0;
    if (checkMode_ == Check) {
        if (digitsText(value1_) == stored && stored.size() == 4) {
            PasscodeGuessLimit::reset();
            messageVisible_ = false;
            messageColor_ = MessageColor::Light;
            DelayedCall::after(this, kRightPause, [this] { startClose(Right); });
        } else {
            DelayedCall::after(this, kWrongPause, [this] { wrongEntryReset(0); });
        }
        return;
    }
    if (checkMode_ == Change && inputCount_ == 0) {
        if (digitsText(value1_) == stored && stored.size() == 4) {
            PasscodeGuessLimit::reset();
            inputCount_ = 0;
            // From here on the change runs as a creation; with inputCount_ at 0 the next four
            // digits are the new passcode.
            checkMode_ = Create;
            slide(0);
            messageVisible_ = false;
            messageColor_ = MessageColor::Light;
            clearDigits();
        } else {
            DelayedCall::after(this, kWrongPause, [this] { wrongEntryReset(1); });
        }
        return;
    }
    if (inputCount_ == 0) {
        // The next four digits go into value2_, while value1_ is kept for the comparison.
        inputCount_ = 1;
        slide(1);
        // Page two held the request for the current passcode; now it asks for the repeat.
        if (oriCheckMode_ == Change)
            prompt2_ = LocalizedString(QStringLiteral("28_09"));
        message_.clear();
        messageVisible_ = false;
        return;
    }
    const QString made = value1_ == value2_ ? digitsText(value1_) : QString();
    if (!made.isEmpty()) {
        messageVisible_ = false;
        passcodeStr_ = made;
        // Further digits would only start entries nobody evaluates.
        keysEnabled_ = false;
        // Without a registered address the keypad waits with its keys off until finishNewPasscode
        // is called; cancel still works.
        if (isRegisteredAddress())
            finishNewPasscode(false);
        else
            emit addressStepNeeded();
        return;
    }
    // A mismatch restarts the new passcode; it is not a wrong entry.
    slide(2);
    // Back to the first entry of the new passcode. In a change checkMode_ stays Create, so the
    // current passcode is not asked for again.
    inputCount_ = 0;
    message_ = LocalizedString(QStringLiteral("28_17"));
    messageVisible_ = true;
    messageColor_ = MessageColor::Red;
    clearDigits();
}

void PasscodeMachine::inputBackspace()
{
    if (!keysEnabled_ || closing_)
        return;
    if (currentStep_ > 0) {
        --currentStep_;
        (inputCount_ == 1 ? value2_ : value1_)[currentStep_] = -1;
    }
    emit changed();
}

// initMode is the page where the entry is asked for again: 0 for a check, 1 for a change.
void PasscodeMachine::wrongEntryReset(int initMode)
{
    if (closing_)
        return;
    currentStep_ = 0;
    const int count = PasscodeGuessLimit::addWrongEntry();
    message_ = QStringLiteral("%1 (%2)").arg(LocalizedString(QStringLiteral("28_18"))).arg(count);
    messageVisible_ = true;
    messageColor_ = MessageColor::Red;
    clearDigits();
    placeDisplay(initMode);
    // Entries 1, 2 and 4 show the count, entry 3 offers the forgot button if an address is
    // registered, and entry 5 starts the 60 second lockout.
    if (count >= PasscodeGuessLimit::kLockoutAt) {
        // The lockout holds with a recovery address too, so the mail is not
        // the only brake on guessing.
        PasscodeGuessLimit::startLockout();
        startLockout(PasscodeGuessLimit::kLockoutSeconds);
    } else if (count == PasscodeGuessLimit::kForgotOfferAt && isRegisteredAddress()) {
        disableView();
        message_.clear();
        messageVisible_ = false;
        forgotVisible_ = true;
        emit forgotOffered();
    }
    emit changed();
}

// Sets only the display and the timer. The end time is stored by PasscodeGuessLimit::startLockout,
// which must not run when the constructor resumes a lockout, or the wait would start over.
void PasscodeMachine::startLockout(double seconds)
{
    message_ = LocalizedString(QStringLiteral("28_16"));
    messageVisible_ = true;
    messageColor_ = MessageColor::Red;
    forgotVisible_ = false;
    lockedOut_ = true;
    disableView();
    const quint64 serial = ++lockoutSerial_;
    DelayedCall::after(this, seconds, [this, serial] {
        // A newer lockout raises lockoutSerial_, so an older timer no longer matches and leaves
        // the keys off.
        if (serial != lockoutSerial_ || closing_)
            return;
        PasscodeGuessLimit::reset();
        enableView();
        emit changed();
    });
}

void PasscodeMachine::enableView()
{
    keysEnabled_ = true;
    lockedOut_ = false;
    initLabel();
    currentStep_ = 0;
    // After a lockout a change starts over with the current passcode.
    if (oriCheckMode_ == Change) {
        checkMode_ = Change;
        inputCount_ = 0;
    }
}

void PasscodeMachine::disableView()
{
    keysEnabled_ = false;
    currentStep_ = 0;
}

void PasscodeMachine::forgotQuestionAnswered()
{
    if (!forgotVisible_ || closing_)
        return;
    forgotVisible_ = false;
    keysEnabled_ = true;
    initLabel();
    currentStep_ = 0;
    emit changed();
}

void PasscodeMachine::finishNewPasscode(bool addressStored)
{
    // passcodeStr_ is empty until both new entries have matched, so an early call does nothing.
    if (closing_ || passcodeStr_.isEmpty())
        return;
    PasscodeGuessLimit::reset();
    if (addressStored)
        emit answered(AddressRegistered, extraInfo_, QString());
    DelayedCall::after(this, kFinishPause, [this] {
        // checkMode_ is Create in both cases by now; only oriCheckMode_ tells them apart.
        startClose(oriCheckMode_ == Create ? Created : Changed);
    });
}

void PasscodeMachine::cancel()
{
    if (!canCancel_ || closing_)
        return;
    emit cancelling();
    startClose(Cancelled);
}

void PasscodeMachine::startClose(int result)
{
    if (closing_)
        return;
    closing_ = true;
    keysEnabled_ = false;
    emit fadeOutStarted();
    emit changed();
    DelayedCall::after(this, kFade, [this, result] {
        // The flag is cleared before the answer goes out, and the code is handed over only for a
        // new passcode.
        gSettings.passcodeShowing = false;
        const QString code = (result == Created || result == Changed) ? passcodeStr_ : QString();
        emit answered(result, extraInfo_, code);
    });
}
