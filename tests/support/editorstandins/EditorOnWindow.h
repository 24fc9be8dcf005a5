#pragma once
// The editor on a shown, active window over the shared store, with stand-in
// companions, and a user's hand on it: taps at a control's place as the
// window gets them, keys to what has the focus. For tests where the editor
// meets other parts (a sync run rewriting the open note).

#include "tests/support/editorstandins/EditorStandIns.h"

#include "editor/screen/EditorHost.h"

#include <QPoint>
#include <QStringList>

#include <memory>

class QTextEdit;
class QWidget;
class TextEditor;

class EditorOnWindow {
public:
    EditorOnWindow();
    ~EditorOnWindow();

    // Shows the window and opens the stored note in the editor; false when
    // the window never became active or the note never showed.
    [[nodiscard]] bool open(int noteIdx);

    TextEditor& editor() const { return *editor_; }
    QWidget& window() const { return *window_; }
    QTextEdit* bodyEdit() const;
    // The picture files the body shows, in text order.
    QStringList shownPictures() const;
    // True while an alert or sheet is shown over the window.
    bool asking() const;

    // A press and release at a point of w, given to the widget the window has there.
    void clickAt(QWidget* w, const QPoint& at);
    // A tap on the body's first line, then the words typed at the text's end.
    void typeIntoBody(const QString& words);
    // Done pressed where it is; waits for the save. False when it was not
    // shown or the save never ended.
    [[nodiscard]] bool pressDone();

    static void settle();

private:
    class QuietHost : public EditorHost {
    public:
        int responseTextEditor(int, int) override { return 0; }
    };
    QuietHost host_;
    StandInCompanions companions_;
    std::unique_ptr<QWidget> window_;
    TextEditor* editor_ = nullptr;   // owned by the window
};
