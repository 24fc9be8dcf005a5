#pragma once
// The dashboard's two pads as the dashboard uses them; the app's assembly
// gives it the real pads.

#include <QWidget>

#include <functional>
#include <memory>

class QuickPadDelegate {
public:
    virtual ~QuickPadDelegate() = default;
    // code 0: the pad's content was just saved as a new note.
    virtual void Response_QuickDrawView(int code, int info) = 0;
    virtual void Response_QuickTextView(int code, int info) = 0;
};

class QuickDrawPad {
public:
    virtual ~QuickDrawPad() = default;
    virtual QWidget* view() = 0;
    virtual void setDelegate(QuickPadDelegate* d) = 0;
    // Saves the picture and the pen settings.
    virtual void OnClose() = 0;
};

class QuickTextPad {
public:
    virtual ~QuickTextPad() = default;
    virtual QWidget* view() = 0;
    virtual void setDelegate(QuickPadDelegate* d) = 0;
    // Stores the text in the memo table when it changed; then closed(true).
    // Refused: the pad keeps the text, says so, and closed(false). closed may
    // come later (the store writes off the UI thread), and only while the pad
    // lives.
    virtual void OnClose(std::function<void(bool saved)> closed) = 0;
    // The last write of the text was refused and the text is still unsaved.
    virtual bool holdsRefusedText() const { return false; }
    // The inner text view the dashboard moves when the keyboard shows.
    virtual QWidget* textView() = 0;
};

struct QuickPadFactory {
    std::function<std::unique_ptr<QuickDrawPad>()> drawPad;
    std::function<std::unique_ptr<QuickTextPad>()> textPad;
};
