#pragma once
// Keeps the keyboard within a widget that covers what lies below it in its
// window (a passcode keypad). While held and the holder is shown, no widget
// under it takes the focus or a key: focus given to one goes back to the
// holder, and keys sent to one go to the holder instead, whoever moved the
// focus there (a focused child hidden, an alert giving the keyboard back, a
// screen below opening a note). Widgets stacked above the holder (an alert
// over it) take the keyboard as usual; other windows are not held. Released,
// it gives the keyboard back to what had it before, so that nothing below
// takes it by being next in turn.

#include <QObject>
#include <QPointer>
#include <QWidget>

class KeyboardHold : public QObject {
    Q_OBJECT
public:
    // Owned by holder; not held until setHeld(true).
    explicit KeyboardHold(QWidget* holder);
    ~KeyboardHold() override;

    void setHeld(bool held);
    bool isHeld() const { return held_; }

    // Whether w lies under `over` in over's window: neither over, inside it,
    // nor in a part of the window stacked above it. over's parents count as
    // under it.
    static bool isUnder(const QWidget* w, const QWidget* over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holding() const;
    void takeBackFocus();

    QPointer<QWidget> holder_;
    QPointer<QWidget> before_;   // the window's keyboard when the hold began
    bool held_ = false;
    bool redelivering_ = false;   // a key given to the holder in place of a widget under it
};
