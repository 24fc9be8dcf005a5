/*
 * Holds the interface widget in one of two ways: directly inside the host at full scale, or
 * embedded in a graphics view that draws it smaller. Rotation and fitting both end in placeRoot(),
 * which switches between the two and sizes the host to what is shown. Closing passes a guard first
 * and then runs the close handler once.
 */
#include "platform/ui/InterfaceWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenuBar>
#include <QScreen>

#include <cmath>

InterfaceWindow::InterfaceWindow(InterfaceOrientation start)
    : root_(new QWidget), host_(new QWidget(this)), orientation_(start)
{
    root_->setObjectName(QStringLiteral("interface"));
    root_->setAutoFillBackground(true);
    setCentralWidget(host_);
    QMenu* view = menuBar()->addMenu(tr("&View"));
    rotateAction_ = view->addAction(tr("&Rotate"));
    rotateAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(rotateAction_, &QAction::triggered, this, [this] { rotate(); });
    root_->setFixedSize(Orientation::interfaceSize(orientation_));
    placeRoot();
}

InterfaceWindow::~InterfaceWindow()
{
    // The proxy would delete the widget embedded in it, so the interface is taken out before the
    // view goes with its scene; it is then deleted once, below.
    if (proxy_)
        proxy_->setWidget(nullptr);
    delete view_;
    delete root_;
}

bool InterfaceWindow::rotate()
{
    return rotateTo(Orientation::turned(orientation_));
}

bool InterfaceWindow::rotateTo(InterfaceOrientation to)
{
    // Already turned that way: this succeeds without asking the filter or running the callbacks.
    if (to == orientation_)
        return true;
    if (allowed_ && !allowed_(to))
        return false;
    const InterfaceOrientation from = orientation_;
    if (willRotate_)
        willRotate_(to);
    // The will-rotate callback has run with the old orientation and size still in place; the
    // did-rotate callback runs after both have changed and the interface is placed again.
    orientation_ = to;
    root_->setFixedSize(Orientation::interfaceSize(to));
    if (isVisible())
        fitToScreen();
    else
        placeRoot();
    if (didRotate_)
        didRotate_(from);
    return true;
}

void InterfaceWindow::fitToScreen()
{
    QScreen* s = screen();
    if (!s) {
        applyScale(1.0);
        return;
    }
    // Room for the window's frame and menu bar.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize room = s->availableGeometry().size() - frame - QSize(0, menuBar()->sizeHint().height());
    applyScale(Orientation::scaleToFit(root_->size(), room));
}

void InterfaceWindow::applyScale(double s)
{
    // A large screen never enlarges the interface: 1.3 becomes 1.0.
    scale_ = std::min(1.0, s);
    placeRoot();
}

void InterfaceWindow::placeRoot()
{
    const QSize size = root_->size();
    if (scale_ >= 1.0) {
        if (view_) {
            // Releases the interface before the view is deleted, as the proxy would otherwise take
            // it along.
            proxy_->setWidget(nullptr);
            proxy_ = nullptr;
            delete view_;
            view_ = nullptr;
        }
        root_->setParent(host_);
        root_->move(0, 0);
        root_->show();
        host_->setFixedSize(size);
    } else {
        if (!view_) {
            // Only a widget without a parent can be embedded in a scene.
            root_->setParent(nullptr);
            view_ = new QGraphicsView(host_);
            view_->setFrameShape(QFrame::NoFrame);
            view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* scene = new QGraphicsScene(view_);
            proxy_ = scene->addWidget(root_);
            view_->setScene(scene);
            view_->show();
        }
        view_->setSceneRect(QRectF(QPointF(0, 0), size));
        view_->setTransform(QTransform::fromScale(scale_, scale_));
        // Rounded down so that the view never exceeds the scaled size: a side of 1024 at 0.7 gives
        // 716.
        const QSize shown(int(std::floor(size.width() * scale_)), int(std::floor(size.height() * scale_)));
        view_->setGeometry(QRect(QPoint(0, 0), shown));
        host_->setFixedSize(shown);
    }
    // Before the first show the size is worked out by show() itself, which
    // spares measuring the menu's font while the window is still being built.
    if (isVisible() || testAttribute(Qt::WA_Resized))
        adjustSize();
}

void InterfaceWindow::closeEvent(QCloseEvent* event)
{
    // Only a close from the window system asks the guard. A refusal leaves closed_ false, so the
    // next attempt asks again.
    if (!closed_ && event->spontaneous() && mayClose_ && !mayClose_()) {
        event->ignore();
        return;
    }
    if (!closed_) {
        // Set before the handler runs, so a close() made from inside it does not run it twice.
        closed_ = true;
        if (onClose_)
            onClose_();
    }
    event->accept();
}
