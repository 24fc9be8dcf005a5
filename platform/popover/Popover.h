#pragma once
// An in-window popover: a content view in a rounded panel with an arrow
// pointing at an anchor, over a transparent layer covering the window. A tap
// outside the panel or Escape asks shouldDismiss; when it answers false the
// popover stays. dismiss() closes it regardless (the presenter's own close).
// Showing it takes the keyboard focus, except from a text being typed: that
// keeps it, and Escape still reaches the popover.
// The popover takes ownership of its content.

#include <QPointer>
#include <QWidget>

#include <functional>

class Popover : public QWidget {
    Q_OBJECT
public:
    enum class Arrow { Up, Down, Left, Right, None };

    // window: the top-level widget to cover (a popover is never a separate window).
    Popover(QWidget* content, QWidget* window);

    // Asked before a tap outside or Escape closes the popover; null means yes.
    void setShouldDismiss(std::function<bool()> veto) { shouldDismiss_ = std::move(veto); }
    // The panel's content size; the content's size hint when not set.
    void setContentSize(const QSize& size);
    QSize contentSize() const;
    // A title bar above the content (the navigation bar of a popover); empty for none.
    void setTitle(const QString& title);
    QString title() const { return title_; }

    // Shows the popover pointing at a rectangle of the window's coordinates.
    // Arrow::None centres it; any other arrow is a preference that gives way
    // when the panel would not fit. While a passcode keypad locks the app it
    // is held (hidden) until the unlock (AlertGate.h).
    void presentFromRect(const QRect& anchor, Arrow preferred = Arrow::Up);
    // Where the popover points, asked again whenever `movesWith` or one of
    // its parents moves or changes size (a rotation lays the screens out
    // again), so that the popover follows what it points at instead of
    // staying at its old place.
    struct Anchor {
        QRect rect;
        Arrow preferred = Arrow::Up;
    };
    void setAnchorSource(std::function<Anchor()> source, QWidget* movesWith);
    // A widget's rectangle in the window's coordinates, with the arrow;
    // local: a part of the widget in its own coordinates (empty: all of it).
    void followWidget(QWidget* anchor, Arrow preferred, const QRect& local = QRect());
    // Closes without asking; emits dismissed().
    void dismiss();
    // From presentFromRect to its dismissal, shown or held behind the keypad.
    bool isOpen() const { return open_; }

    QWidget* content() const { return content_; }
    // Whether w (or the text view it is the viewport of) takes typed text.
    static bool isTextInput(const QWidget* w);
    QRect panelRect() const { return panel_; }
    // What it points at, in the window's coordinates.
    QRect anchorRect() const { return anchor_; }
    Arrow arrow() const { return arrow_; }

    static constexpr int kArrowSize = 12;
    static constexpr int kMargin = 8;   // panel padding around the content
    static constexpr int kRadius = 10;
    static constexpr int kTitleHeight = 40;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryDismiss();
    // Shows it on top; shown before (the keypad hid it), where its anchor is now.
    void appear();
    void place();
    void followAnchor();

    QPointer<QWidget> content_;
    QWidget* window_;
    std::function<bool()> shouldDismiss_;
    std::function<Anchor()> anchorSource_;
    bool followQueued_ = false;
    bool open_ = false;
    bool appeared_ = false;   // shown since the last presentFromRect
    QSize contentSize_;
    QRect anchor_;
    Arrow preferred_ = Arrow::Up;
    Arrow arrow_ = Arrow::None;
    QRect panel_;
    QString title_;
};
