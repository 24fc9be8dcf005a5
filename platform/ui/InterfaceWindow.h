#pragma once
// The application's one window. It holds the interface (root) widget at the
// fixed size of the current orientation and turns it with its Rotate command
// (menu View > Rotate, Ctrl+R). A rotation asks whether it is allowed, runs
// the will-rotate callbacks, resizes the interface and runs the did-rotate
// callbacks. On a screen smaller than the interface the whole interface is
// drawn scaled down to fit, never cut off.

#include "platform/ui/Orientation.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QGraphicsView;
class QGraphicsProxyWidget;

class InterfaceWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit InterfaceWindow(InterfaceOrientation start = InterfaceOrientation::LandscapeRight);
    ~InterfaceWindow() override;

    // The interface: a plain widget at the orientation's size; screens go into it.
    QWidget* interfaceWidget() const { return root_; }
    InterfaceOrientation orientation() const { return orientation_; }

    // Whether a turn to that orientation is allowed (default: always).
    void setRotationFilter(std::function<bool(InterfaceOrientation)> allowed) { allowed_ = std::move(allowed); }
    void setWillRotate(std::function<void(InterfaceOrientation to)> f) { willRotate_ = std::move(f); }
    void setDidRotate(std::function<void(InterfaceOrientation from)> f) { didRotate_ = std::move(f); }
    // Called when the window is about to close (the save path), once.
    void setCloseHandler(std::function<void()> f) { onClose_ = std::move(f); }
    // Asked first when the user closes the window (the window system's
    // close, not one the app makes): false keeps the window open (the guard
    // has asked the user, and closes it again itself once answered).
    void setCloseGuard(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

    // The Rotate command; false when the filter refused.
    bool rotate();
    bool rotateTo(InterfaceOrientation to);

    // Draws the interface at scale s (<= 1); 1 shows it directly.
    void applyScale(double s);
    double scale() const { return scale_; }
    // Fits the interface to the screen the window is on.
    void fitToScreen();

    QAction* rotateAction() const { return rotateAction_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void placeRoot();

    QWidget* root_;
    QWidget* host_;
    QGraphicsView* view_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
    QAction* rotateAction_;
    InterfaceOrientation orientation_;
    double scale_ = 1.0;
    bool closed_ = false;
    std::function<bool(InterfaceOrientation)> allowed_;
    std::function<void(InterfaceOrientation)> willRotate_;
    std::function<void(InterfaceOrientation)> didRotate_;
    std::function<void()> onClose_;
    std::function<bool()> mayClose_;
};
