#pragma once
// A button that also reports a press held for 0.4 seconds. The long press goes
// to the delegate with the button's tag, once per press; the release that
// follows it is not a tap. A short press is an ordinary click.

#include "toolkit/controls/DrawnButton.h"

#include <QPoint>
#include <QTimer>

class UIButtonWithLongTapDelegate {
public:
    virtual ~UIButtonWithLongTapDelegate() = default;
    virtual void buttonDidLongTap(int tag) = 0;
};

class UIButtonWithLongTap : public DrawnButton {
    Q_OBJECT
public:
    static constexpr int kMinimumPressMs = 400;

    explicit UIButtonWithLongTap(QWidget* parent = nullptr);

    void setDelegate(UIButtonWithLongTapDelegate* delegate) { delegate_ = delegate; }
    UIButtonWithLongTapDelegate* delegate() const { return delegate_; }

signals:
    void longTapped(int tag);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pressHeld();

    UIButtonWithLongTapDelegate* delegate_ = nullptr;
    QTimer timer_;
    QPoint pressPos_;
    bool longTapped_ = false;
};
