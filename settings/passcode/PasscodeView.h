#pragma once
// The passcode keypad: the 334 x 466 pad over an optional backdrop, drawing
// the state of its PasscodeMachine, plus what needs pop-ups: the
// recovery-address step after a new passcode and the forgotten-passcode mail.
// The owner adds it over itself, calls showPasscode() and waits for one
// answer; it then removes and deletes the keypad. From showPasscode() to its
// answer the keypad keeps the window's keyboard: nothing it covers takes a
// key, whatever came over it meanwhile.

#include "settings/passcode/PasscodeMachine.h"

#include <QPointer>
#include <QWidget>

#include <array>

class KeyboardHold;
class PasscodeSubView;
class ProgressView;
class QLabel;
class QPushButton;
class SmtpClient;

class PasscodeViewDelegate {
public:
    virtual ~PasscodeViewDelegate() = default;
    virtual void Response_PasscodeView(int result, int extraInfo, const QString& passcode) = 0;
};

class PasscodeView : public QWidget {
    Q_OBJECT
public:
    // hideBackground: 0 none, 1 opaque black and no fade-in, 2 black at 0.6
    // with the pad centred in the parent. centerPos NO: the bare pad at the
    // owner's origin.
    PasscodeView(int mode, bool canCancel, int extraInfo, int hideBackground, bool centerPos,
                 QWidget* parent);
    ~PasscodeView() override;

    void setDelegate(PasscodeViewDelegate* delegate) { delegate_ = delegate; }
    PasscodeViewDelegate* delegate() const { return delegate_; }

    void showPasscode();
    void rotateScreen(bool vertical);
    // The pad's size. A keypad at its owner's origin (centerPos NO) shows
    // whole only in an owner at least this tall.
    static constexpr QSize kPadSize{334, 466};

    PasscodeMachine& machine() { return *machine_; }
    // The pad's origin in the keypad view.
    QPoint padOrigin() const { return origin_; }
    PasscodeSubView* displayView() const { return display_; }
    QPushButton* key(int index) const { return keys_[size_t(index)]; }   // 1..9, blank, 0, backspace
    QPushButton* cancelButton() const { return btnClose_; }
    QPushButton* forgotButton() const { return forgotBtn_; }
    QLabel* titleLabel() const { return labelTitle_; }
    QLabel* messageLabel() const { return labelBottom_; }
    ProgressView* progressView() const { return progressView_; }
    SmtpClient* mailClient() const { return mail_; }

signals:
    void answered(int result, int extraInfo, const QString& passcode);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Digit keys and Backspace type as the keys do (not while they are
    // disabled); Escape is the cancel button when there is one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void clickButton(int tag);
    void onForgotPasscode();
    void sendMail();
    void mailFinished(bool ok, const QString& error);
    void showFailure(const QString& message);
    void placeProgress();
    void fadeTo(double opacity);

    PasscodeMachine* machine_;
    PasscodeViewDelegate* delegate_ = nullptr;
    const int hideBackground_;
    const bool isCenter_;
    bool isVertical_ = false;
    QPoint origin_;
    QWidget* bgShadowView_ = nullptr;
    QWidget* pad_;
    QLabel* bgImage_;
    QLabel* labelTitle_;
    QPushButton* btnClose_ = nullptr;
    PasscodeSubView* display_;
    QLabel* labelBottom_;
    QPushButton* forgotBtn_;
    std::array<QPushButton*, 12> keys_{};
    ProgressView* progressView_ = nullptr;
    SmtpClient* mail_ = nullptr;
    KeyboardHold* hold_;
};
