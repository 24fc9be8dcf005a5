#pragma once
// A navigation stack for popovers: a 44-point bar (left item, title, right
// item) over the top screen. push() and pop() slide the screens sideways
// (0.3 s) when animated and swap them at once otherwise; callers pass the
// application's animation setting. The root never pops.
//
// The controller owns its screens. A popped screen gets no more signals and
// is deleted when its slide ends (at once without animation, on the next turn
// of the event loop). The screen that becomes the top again emits
// NavScreen::shownAgain() during pop().
//
// presentInPopover() shows a stack in an in-window Popover whose size follows
// the top screen's content size plus the bar, and whose tap-outside veto
// follows the modal rule (no close while any screen of the stack is modal).

#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;

class NavController : public QWidget {
    Q_OBJECT
public:
    explicit NavController(NavScreen* root, QWidget* parent = nullptr);
    ~NavController() override;

    void push(NavScreen* screen, bool animated);
    // Pops the top screen; false (nothing done) at the root.
    bool pop(bool animated);
    // Pops every screen above the root.
    void popToRoot(bool animated);

    NavScreen* top() const { return stack_.isEmpty() ? nullptr : stack_.last(); }
    NavScreen* root() const { return stack_.isEmpty() ? nullptr : stack_.first(); }
    int depth() const { return int(stack_.size()); }
    const QList<NavScreen*>& screens() const { return stack_; }

    // Escape on the stack, which keeps nothing: the top screen's Cancel
    // (either side), else Back (pop), else a Done that only closes
    // (BarItem::closingDone). Never a Done or Save that keeps what the screen
    // holds. False when the top offers none of these (the holder may then
    // close the stack as a tap outside does). A back turned off (NavScreen::
    // setBackEnabled) takes Escape without doing anything.
    bool handleEscape();
    // Return on the stack: the top screen's Done or Save, when it has one
    // and it is enabled. False otherwise.
    bool handleReturn();

    // The top screen's content size plus the bar.
    QSize preferredSize() const;
    QSize sizeHint() const override { return preferredSize(); }
    bool isAnimating() const;
    // False while any screen of the stack is modal in its popover or has its back off.
    bool allowsDismiss() const;

    // The bar's buttons for the top screen (null when it has no such item).
    QAbstractButton* leftButton() const;
    QAbstractButton* rightButton() const;
    QString barTitle() const;
    // The area below the bar, where the top screen sits.
    QRect screenRect() const;

    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint_; }

    static constexpr int kBarHeight = 44;
    static constexpr int kSlideMs = 300;

signals:
    void preferredSizeChanged(const QSize& size);
    void topChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void adopt(NavScreen* screen);
    void refreshBar();
    void finishAnimation();
    void slide(NavScreen* in, NavScreen* out, bool forward, bool animated);
    void styleButton(QPushButton* button, const BarItem& item);

    QList<NavScreen*> stack_;
    QList<QPointer<NavScreen>> leaving_;  // popped, waiting for their slide to end
    QWidget* stage_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* left_ = nullptr;
    QPushButton* right_ = nullptr;
    QParallelAnimationGroup* animation_ = nullptr;
    QColor tint_{255, 170, 0};
};

// Shows nav in a popover over window, pointing at anchor (window coordinates).
// The popover takes nav; it is returned shown.
Popover* presentInPopover(NavController* nav, QWidget* window, const QRect& anchor,
                          Popover::Arrow arrow = Popover::Arrow::Up);
