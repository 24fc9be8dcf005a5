/*
 * Builds a cancellable keypad as a child of `over`, sized to cover it, and ties to it a heap
 * delegate that hides the view, schedules its deletion and then passes the result on without the
 * passcode text.
 */
#include "settings/shared/PasscodeAsker.h"

#include "settings/passcode/PasscodeView.h"

namespace {

// Forwards the keypad's one answer, then lets the keypad go.
class KeypadAnswer : public PasscodeViewDelegate {
public:
    KeypadAnswer(PasscodeView* view, PasscodeAsker::Answer answer) : view_(view), answer_(std::move(answer)) {}
    void Response_PasscodeView(int result, int extraInfo, const QString&) override
    {
        // Held in a local because the answer may delete `over`, which takes the view and this
        // delegate with it while the callback is still running.
        PasscodeAsker::Answer answer = std::move(answer_);
        QPointer<PasscodeView> view = view_;
        if (view) {
            view->hide();
            view->deleteLater();   // also deletes this delegate (owned by the view's lifetime below)
        }
        if (answer)
            answer(result, extraInfo);
    }

private:
    QPointer<PasscodeView> view_;
    PasscodeAsker::Answer answer_;
};

} // namespace

void KeypadPasscodeAsker::ask(QWidget* over, int extraInfo, int hideBackground, bool centered, Answer answer)
{
    if (!over)
        return;
    auto* view = new PasscodeView(0, true, extraInfo, hideBackground, centered, over);
    auto* delegate = new KeypadAnswer(view, std::move(answer));
    view->setDelegate(delegate);
    QObject::connect(view, &QObject::destroyed, [delegate] { delete delegate; });
    view->setGeometry(over->rect());
    view->show();
    view->raise();
    view->showPasscode();
}
