#include "platform/ui/KeyboardHold.h"

#include <QApplication>
#include <QEvent>

#include <memory>

KeyboardHold::KeyboardHold(QWidget* holder) : QObject(holder), holder_(holder) {}

KeyboardHold::~KeyboardHold()
{
    // The holder is going: the keyboard goes where its going takes it.
    if (held_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void KeyboardHold::setHeld(bool held)
{
    if (held == held_ || !QCoreApplication::instance())
        return;
    held_ = held;
    // Application-wide: a focus change or a key for any widget of the window
    // is seen before that widget sees it.
    if (held) {
        QWidget* focus = holder_ ? holder_->window()->focusWidget() : nullptr;
        before_ = focus && focus != holder_ && !holder_->isAncestorOf(focus) ? focus : nullptr;
        QCoreApplication::instance()->installEventFilter(this);
        return;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    // Only a keyboard the holder still has goes back.
    QWidget* focus = holder_ ? holder_->window()->focusWidget() : nullptr;
    if (!focus || (focus != holder_ && !holder_->isAncestorOf(focus)))
        return;
    if (before_ && before_->isVisible() && before_->isEnabled())
        before_->setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
}

bool KeyboardHold::holding() const
{
    return held_ && holder_ && holder_->isVisible();
}

bool KeyboardHold::isUnder(const QWidget* w, const QWidget* over)
{
    if (!w || !over || w == over || w->window() != over->window() || over->isAncestorOf(w))
        return false;
    // The closest parent the two share decides: w's branch there lies below
    // over's when it comes first among the parent's children (the stacking order).
    const QWidget* overBranch = over;
    for (const QWidget* p = over->parentWidget(); p; overBranch = p, p = p->parentWidget()) {
        if (p == w)
            return true;
        if (!p->isAncestorOf(w))
            continue;
        const QWidget* wBranch = w;
        while (wBranch->parentWidget() != p)
            wBranch = wBranch->parentWidget();
        const QObjectList& children = p->children();
        return children.indexOf(wBranch) < children.indexOf(overBranch);
    }
    return false;
}

void KeyboardHold::takeBackFocus()
{
    if (holder_ && !holder_->hasFocus())
        holder_->setFocus(Qt::OtherFocusReason);
}

bool KeyboardHold::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::KeyPress && type != QEvent::KeyRelease
        && type != QEvent::InputMethod)
        return false;
    if (!watched->isWidgetType() || !holding())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!isUnder(w, holder_))
        return false;
    if (type == QEvent::FocusIn) {
        takeBackFocus();
        return true;
    }
    // A key the holder (or a widget above it) left passes up to the holder's
    // parents, which lie under it: it stops here.
    const bool parentOfHolder = w->isAncestorOf(holder_);
    const QWidget* focus = QApplication::focusWidget();
    if (parentOfHolder && (redelivering_ || (focus && focus->window() == holder_->window() && !isUnder(focus, holder_))))
        return true;
    // The keyboard was somewhere under the holder: the key is the holder's.
    takeBackFocus();
    if (type != QEvent::InputMethod && holder_) {
        const std::unique_ptr<QEvent> copy(event->clone());
        const QPointer<KeyboardHold> alive(this);
        redelivering_ = true;
        QCoreApplication::sendEvent(holder_, copy.get());
        if (alive)
            redelivering_ = false;
    }
    return true;
}
