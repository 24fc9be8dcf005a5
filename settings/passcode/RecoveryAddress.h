#pragma once
// The recovery e-mail address: its check, its storage ("EMAILADDRESS" in the
// user defaults) and the three pop-ups that ask for it (input, warning,
// reconfirm), shared by the keypad, the settings hub and the passcode settings.

#include <QString>

#include <functional>

class QWidget;

namespace RecoveryAddress {

// True when the whole text, without leading and trailing white space, is one
// address as people have them ("-", "+", "'" and the like before the "@"):
// other words, a second address, a comma, angle brackets or a line break are
// refused, so only a plain address ever reaches a mail header.
bool isValid(const QString& text);

// The registered address; empty when none.
QString registered();
bool isRegistered();

// Posted on the UI thread when a registration the settings file refused was
// undone: what shows the registered address shows it again.
inline constexpr const char* kNotKeptNotice = "RECOVERYADDRESS_NOTKEPT";

// What the asking place does with the outcomes.
struct Handlers {
    // The reconfirm pop-up's "31_05": the address was registered just
    // before; what the handler sets in the user defaults is written with it.
    // A write the settings file refuses undoes both, tells the user and
    // posts kNotKeptNotice.
    std::function<void(const QString& address)> stored;
    // The warning pop-up's "109_13": the user goes on without an address.
    std::function<void()> declined;
};

// Runs the input pop-up over `over` (title "109_03") and follows its answers.
// Handlers run only while `over` exists.
void ask(QWidget* over, Handlers handlers);

// The settings hub's question before it opens the passcode settings: with an
// address registered, or once asked ("EMAILFIRST"), openSettings runs at once;
// otherwise "109_15" offers the input pop-up first. An address confirmed
// there also sets "EMAILFIRST". openSettings runs only while `over` exists.
void askBeforePasscodeSettings(QWidget* over, std::function<void()> openSettings);

} // namespace RecoveryAddress
