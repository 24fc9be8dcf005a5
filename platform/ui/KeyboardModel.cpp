/*
 * Turns the application's focus changes into keyboard notices. The focus watcher sorts out changes
 * that concern secondary windows or leaving the app, then textInputFocusChanged() compares the
 * rest with the shown state and posts only real transitions. FocusEditing separately tracks one
 * control's editing from its own focus events, using the same test for window switches.
 */
#include "platform/ui/KeyboardModel.h"

#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

KeyboardModel& KeyboardModel::shared()
{
    static KeyboardModel* model = new KeyboardModel;
    return *model;
}

void KeyboardModel::install()
{
    // Without an application object nothing is marked as installed, so a later call can still
    // connect.
    if (installed_ || !qApp)
        return;
    installed_ = true;
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) {
                if (now) {
                    if (!inSecondaryWindow(now))
                        textInputFocusChanged(isTextInput(now));
                    return;
                }
                // The focus was let go inside the window still active (Done,
                // a click on a picture): the keyboard goes down. A window
                // switch away from the app keeps it as it is.
                QWidget* active = QApplication::activeWindow();
                if (old && active && old->window() == active && !inSecondaryWindow(old))
                    textInputFocusChanged(false);
            });
}

bool KeyboardModel::isWindowSwitch(const QEvent* focusEvent)
{
    if (!focusEvent || (focusEvent->type() != QEvent::FocusIn && focusEvent->type() != QEvent::FocusOut))
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(focusEvent)->reason();
    // Qt gives these reasons when a window becomes active or inactive and when a popup takes or
    // returns the focus.
    return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
}

bool KeyboardModel::inSecondaryWindow(const QWidget* w)
{
    if (!w)
        return false;
    switch (w->window()->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Popup:
    case Qt::Tool:
    case Qt::ToolTip: return true;
    default: return false;
    }
}

QRect KeyboardModel::endFrameFor(bool portrait, int height)
{
    // With a height of 352, portrait gives (0, 672, 768, 352) and landscape (416, 0, 352, 1024). A
    // height of 0 gives an empty rectangle on the same edge.
    return portrait ? QRect(0, 1024 - height, 768, height) : QRect(768 - height, 0, height, 1024);
}

QRect KeyboardModel::endFrame() const
{
    return endFrameFor(portrait_, height_);
}

bool KeyboardModel::isTextInput(const QWidget* w)
{
    if (!w || !w->isEnabled())
        return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    // Text views inside scroll areas take the focus on their viewport; other
    // children laid over a text view (a panel above the text) are not text.
    if (const QWidget* p = w->parentWidget()) {
        // The viewport has to be matched itself: the answer comes from the text view it belongs
        // to, so a read-only view's viewport does not count as input.
        if (auto* text = qobject_cast<const QTextEdit*>(p); text && text->viewport() == w)
            return !text->isReadOnly();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(p); plain && plain->viewport() == w)
            return !plain->isReadOnly();
    }
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

void KeyboardModel::textInputFocusChanged(bool hasTextInput)
{
    // Moving from one text input to another changes nothing here, so no notice is posted.
    if (hasTextInput == shown_)
        return;
    // Updated before posting, so observers that ask isShown() already get the new state.
    shown_ = hasTextInput;
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    const QVariant frame = QVariant::fromValue(endFrame());
    if (hasTextInput) {
        nc.postNotification(kWillShow, frame);
        nc.postNotification(kDidShow, frame);
    } else {
        nc.postNotification(kWillHide, frame);
    }
}

FocusEditing::Change FocusEditing::take(const QEvent* event)
{
    if (!event || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
        return Change::None;
    const bool in = event->type() == QEvent::FocusIn;
    // A window switch counts only when it brings focus in to a control that is not editing.
    // Editing, switched away and back: both events give None and editing_ stays true. Not editing,
    // then switched in: Begins.
    if (KeyboardModel::isWindowSwitch(event) && !(in && !editing_))
        return Change::None;
    // The old value is not compared, so a second ordinary focus in reports Begins again.
    editing_ = in;
    return in ? Change::Begins : Change::Ends;
}
