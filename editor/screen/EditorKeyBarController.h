#pragma once
// The key bar above the keyboard: its keys (done, cursor left and right, undo,
// redo, tab, bullet, dash, attach), undo and redo on the control being edited,
// and the undo and redo keys' enabled state.

class EditingState;
class KeyBar;
class NoteEditSession;
class QLineEdit;
class SingleViewBody;

class EditorKeyBarController {
public:
    // What the keys ask of the rest of the panel.
    class Panel {
    public:
        virtual ~Panel() = default;
        // The done key: ends editing and saves.
        virtual void doneEditing() = 0;
        // The attach key: the attach menu at the key.
        virtual void attachFromKeyBar() = 0;
    };

    // The panel's parts the keys use; all outlive the controller.
    struct Parts {
        SingleViewBody& body;
        QLineEdit& titleField;
        KeyBar& keyBar;
        NoteEditSession& session;
        const EditingState& state;
    };

    EditorKeyBarController(Parts parts, Panel& panel);

    // code: 0 done, 1 left, 2 right, 3 undo, 4 redo, 5 tab, 6 bullet, 7 dash, 11 attach.
    void sendKey(int code);
    // 0 a tab, 1 a bullet, 2 a dash at the cursor.
    void insertChar(int which);
    void undoEdit();
    void redoEdit();
    bool canUndo() const;
    bool canRedo() const;
    void removeAllUndo();
    void refreshUndoKeys();
    void OnCursorLeft();
    void OnCursorRight();

private:
    Panel& panel_;
    SingleViewBody& body_;
    QLineEdit& titleField_;
    KeyBar& keyBar_;
    NoteEditSession& session_;
    const EditingState& state_;
};
