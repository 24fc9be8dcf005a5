#pragma once
// The rules of the passcode keypad without its widgets: digit entry, the
// check, create and change phases, wrong-entry resets, the guessing limit,
// the forgot button and the answers with their pauses and fades. Pauses run
// through DelayedCall, so tests drive them with a pinned clock.
//
// The keypad widget (PasscodeView) draws this state, forwards taps here and
// runs what needs pop-ups (the recovery-address step, the forgot question).
// The passcode itself is only read (gSettings.OPT_PASSCODELOCK), never stored.

#include <QObject>
#include <QString>

#include <array>

class PasscodeMachine : public QObject {
    Q_OBJECT
public:
    enum Mode { Check = 0, Create = 1, Change = 2 };
    // Answers to the owner.
    enum Answer { Cancelled = 0, Right = 1, Created = 2, Changed = 3, AddressRegistered = 4 };
    enum class MessageColor { DarkGrey, Light, Red };

    static constexpr double kRightPause = 0.2;
    static constexpr double kWrongPause = 0.3;
    static constexpr double kFinishPause = 0.2;
    static constexpr double kFade = 0.25;

    PasscodeMachine(int mode, bool canCancel, int extraInfo, QObject* parent = nullptr);

    // Taps.
    void show();                 // the keypad comes on screen: passcodeShowing is set
    void inputNum(int digit);
    void inputBackspace();
    void cancel();               // the cancel button; works while the keys are disabled
    // The forgot question was answered (either button): the forgot button
    // goes and the keys come back; the wrong count is kept.
    void forgotQuestionAnswered();
    // The recovery-address step after a new passcode ended; with
    // addressStored, answer 4 goes out first.
    void finishNewPasscode(bool addressStored);

    // What the widgets show.
    int mode() const { return checkMode_; }
    int originalMode() const { return oriCheckMode_; }
    int extraInfo() const { return extraInfo_; }
    bool canCancel() const { return canCancel_; }
    QString title() const { return title_; }
    QString prompt1() const { return prompt1_; }
    QString prompt2() const { return prompt2_; }
    int dots() const { return currentStep_; }
    int inputCount() const { return inputCount_; }
    // The page of the display in view: 1 page one, 2 page two.
    int page() const { return page_; }
    QString message() const { return message_; }
    bool messageVisible() const { return messageVisible_; }
    MessageColor messageColor() const { return messageColor_; }
    bool keysEnabled() const { return keysEnabled_; }
    bool forgotVisible() const { return forgotVisible_; }
    bool cancelVisible() const { return canCancel_ && !closing_; }
    bool isClosing() const { return closing_; }
    bool isLockedOut() const { return lockedOut_; }
    int wrongCount() const;
    QString newPasscode() const { return passcodeStr_; }

    // Comparison helpers (also used by tests).
    static QString digitsText(const std::array<int, 4>& digits);   // "%d%d%d%d", or empty with a gap
    static bool isRegisteredAddress();

signals:
    void changed();
    // The display's pages: placed at once (0: page one in view, 1: page two)…
    void displayPlaced(int initMode);
    // …or slid (1: to page two; 0 and 2: to page one).
    void displaySlid(int mode);
    void fadeInStarted();
    void fadeOutStarted();
    // A new passcode was confirmed and no address is registered: the view runs
    // the address pop-ups and ends with finishNewPasscode().
    void addressStepNeeded();
    // The forgot button came up (keys disabled).
    void forgotOffered();
    // Cancel: a mail in progress must be dropped.
    void cancelling();
    void answered(int result, int extraInfo, const QString& passcode);

private:
    void initLabel();
    void enableView();           // after a lockout: count reset too
    void disableView();
    void evaluate();
    void wrongEntryReset(int initMode);
    void startLockout(double seconds);
    void startClose(int result);
    void clearDigits();
    void placeDisplay(int initMode);
    void slide(int mode);

    int checkMode_;
    const int oriCheckMode_;
    const bool canCancel_;
    const int extraInfo_;
    int inputCount_ = 0;
    int currentStep_ = 0;
    std::array<int, 4> value1_{-1, -1, -1, -1};
    std::array<int, 4> value2_{-1, -1, -1, -1};
    QString passcodeStr_;
    QString title_, prompt1_, prompt2_;
    int page_ = 1;
    QString message_;
    bool messageVisible_ = true;
    MessageColor messageColor_ = MessageColor::DarkGrey;
    bool keysEnabled_ = true;
    bool forgotVisible_ = false;
    bool closing_ = false;
    bool lockedOut_ = false;
    quint64 lockoutSerial_ = 0;
};
