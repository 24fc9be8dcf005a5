#pragma once
// One screen of a navigation stack (NavController): its title, the items of
// the bar above it, the content size it wants inside a popover and whether a
// tap outside the popover may close it while the screen is in the stack.
//
// shownAgain() is emitted when the screen becomes the top again because the
// screen above it popped. A screen that pushed a picker reads the picker's
// result there: the popped picker still exists during the signal (it is
// deleted after its slide ends).
//
// Screens are owned by their NavController once pushed.

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class NavController;

// An item of the navigation bar. The standard kinds show the platform's own
// texts; Custom shows `text`.
struct BarItem {
    enum class Kind { None, Cancel, Done, Save, Add, Custom };
    Kind kind = Kind::None;
    QString text;
    std::function<void()> action;
    bool enabled = true;
    // A Done that keeps nothing: the screen applied each change as it was
    // made, and Done only closes it. Escape may take such a Done, never one
    // that keeps what the screen holds (NavController::handleEscape).
    bool onlyCloses = false;

    static BarItem cancel(std::function<void()> action) { return {Kind::Cancel, {}, std::move(action), true}; }
    static BarItem done(std::function<void()> action) { return {Kind::Done, {}, std::move(action), true}; }
    static BarItem closingDone(std::function<void()> action) { return {Kind::Done, {}, std::move(action), true, true}; }
    static BarItem save(std::function<void()> action) { return {Kind::Save, {}, std::move(action), true}; }
    static BarItem add(std::function<void()> action) { return {Kind::Add, {}, std::move(action), true}; }
    static BarItem custom(const QString& text, std::function<void()> action)
    {
        return {Kind::Custom, text, std::move(action), true};
    }

    bool isNone() const { return kind == Kind::None; }
    // The title drawn in the bar ("Cancel", "Done", "Save", "+", or text).
    QString displayText() const;
    // Done and Save are drawn bold, as the confirming item.
    bool isProminent() const { return kind == Kind::Done || kind == Kind::Save; }
};

class NavScreen : public QWidget {
    Q_OBJECT
public:
    explicit NavScreen(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }

    // Without a left item, a screen above the root gets a back item that pops it.
    void setLeftItem(const BarItem& item);
    void setRightItem(const BarItem& item);
    const BarItem& leftItem() const { return left_; }
    const BarItem& rightItem() const { return right_; }
    void setRightItemEnabled(bool enabled);

    // The size of the screen's area below the bar; 320 x 480 unless set.
    void setContentSize(const QSize& size);
    QSize contentSize() const { return contentSize_; }

    // A modal screen keeps its popover open against a tap outside or Escape.
    void setModalInPopover(bool modal) { modal_ = modal; }
    bool isModalInPopover() const { return modal_; }

    // Off while the screen's work must not be left half done (a restore):
    // its back item is drawn disabled, and neither it nor Escape pops the
    // screen or closes the popover the stack is in. On by default.
    void setBackEnabled(bool enabled);
    bool isBackEnabled() const { return backEnabled_; }

    // The stack the screen is in; null before it is pushed.
    NavController* navController() const { return nav_; }

signals:
    void shownAgain();
    // Title, items or content size changed: the controller redraws its bar and size.
    void barChanged();

private:
    friend class NavController;
    NavController* nav_ = nullptr;
    QString title_;
    BarItem left_;
    BarItem right_;
    QSize contentSize_{320, 480};
    bool modal_ = false;
    bool backEnabled_ = true;
};
