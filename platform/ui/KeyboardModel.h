#pragma once
// The on-screen keyboard as the screens know it: when a text input gains the
// focus the keyboard "will show" and "did show"; when no text input has it any
// more it "will hide". Focus going to a dialog or a menu, or away from the
// app, changes nothing: the main window keeps its focus widget. The notices go through the NotificationCenter with the
// keyboard's end frame (QRect) as their object, in the device's portrait
// coordinates (768 x 1024): in portrait (0, 1024 - h, 768, h), in landscape
// (768 - h, 0, h, 1024). A desktop keyboard takes no room (h = 0); tests set
// 352 or 264 to drive the screens' keyboard paths.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QEvent;
class QWidget;

class KeyboardModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kWillShow = QStringLiteral("KeyboardWillShowNotification");
    static inline const QString kDidShow = QStringLiteral("KeyboardDidShowNotification");
    static inline const QString kWillHide = QStringLiteral("KeyboardWillHideNotification");

    static KeyboardModel& shared();

    // Starts following the application's focus (idempotent).
    void install();

    void setKeyboardHeight(int h) { height_ = h; }
    int keyboardHeight() const { return height_; }
    void setPortrait(bool portrait) { portrait_ = portrait; }
    bool isShown() const { return shown_; }

    QRect endFrame() const;
    static QRect endFrameFor(bool portrait, int height);

    // Whether w takes typed text (an editable line, text view or input widget).
    static bool isTextInput(const QWidget* w);

    // A focus event that only another window brought about (a dialog or a
    // menu came up, or went): the text keeps its editing, as the window keeps
    // its focus widget for when it is active again.
    static bool isWindowSwitch(const QEvent* focusEvent);
    // Whether w lies in a dialog, menu or other secondary window: typing
    // there does not move the app's keyboard.
    static bool inSecondaryWindow(const QWidget* w);

    // What the focus watcher calls; tests call it directly.
    void textInputFocusChanged(bool hasTextInput);

private:
    KeyboardModel() = default;
    int height_ = 0;
    bool portrait_ = false;
    bool shown_ = false;
    bool installed_ = false;
};

// Whether a text control's focus events begin or end its editing: focus in
// begins it, focus out ends it, but a window switch keeps it as it was. Only
// focus that comes in with the window on a control that was not editing
// begins it: that control took the focus while the window was inactive (a
// click that also brings the window to the front) and got no focus event
// then, and the keyboard comes up for it now.
class FocusEditing {
public:
    enum class Change { None, Begins, Ends };

    // The change the event brings; events other than focus changes bring none.
    Change take(const QEvent* event);
    bool isEditing() const { return editing_; }

private:
    bool editing_ = false;
};
