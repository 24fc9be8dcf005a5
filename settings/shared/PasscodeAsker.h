#pragma once
// Asking for the passcode over a screen, behind an interface so the screens'
// flows can be driven by a fake keypad in tests. The answer comes once, later,
// and never after `over` is gone.

#include <QPointer>
#include <QWidget>

#include <functional>

class PasscodeAsker {
public:
    virtual ~PasscodeAsker() = default;
    // result 1: the right passcode was entered; 0: cancelled.
    using Answer = std::function<void(int result, int extraInfo)>;
    // A cancellable check keypad with this extraInfo and backdrop
    // (PasscodeView's hideBackground), centred or at the owner's origin.
    virtual void ask(QWidget* over, int extraInfo, int hideBackground, bool centered, Answer answer) = 0;
};

// The real keypad (PasscodeView in check mode), added over `over`, removed and
// deleted after its one answer.
class KeypadPasscodeAsker : public PasscodeAsker {
public:
    void ask(QWidget* over, int extraInfo, int hideBackground, bool centered, Answer answer) override;
};

// What a test drives: records each question and answers it by hand.
class FakePasscodeAsker : public PasscodeAsker {
public:
    struct Pending {
        QPointer<QWidget> over;
        int extraInfo = 0;
        int hideBackground = 0;
        bool centered = false;
        Answer answer;
    };
    void ask(QWidget* over, int extraInfo, int hideBackground, bool centered, Answer answer) override
    {
        pending_ = Pending{over, extraInfo, hideBackground, centered, std::move(answer)};
        ++asked_;
    }
    bool isAsking() const { return bool(pending_.answer); }
    int askedCount() const { return asked_; }
    const Pending& pending() const { return pending_; }
    // Answers the open question (1 right passcode, 0 cancel).
    void answer(int result)
    {
        Pending p = std::move(pending_);
        pending_ = {};
        if (p.answer && p.over)
            p.answer(result, p.extraInfo);
    }

private:
    Pending pending_;
    int asked_ = 0;
};
