#pragma once
// Which of the editor's three controls has the keyboard, and what the editor
// does on the keyboard's notices and on rotation. Pure state: each call
// returns what the screen must do.

#include <optional>

class EditingState {
public:
    // currentEditingControl values; the title field and tag field also carry these as view tags.
    enum Control { None = 0, BodyControl = 1, TitleControl = 2, TagControl = 3 };

    struct Effects {
        bool layout = false;              // lay the body out again
        std::optional<int> code;          // code for the host (0 or 1)
        bool closeEditor = false;         // another screen took the keyboard: close as the user would
        bool scrollToCursor = false;
        bool allowKindButtonHide = false; // a new note's kind button may fade out (0.1 s later)
    };

    int currentEditingControl = None;
    bool isScreenKeyboard = false;
    int keyboardCY = 0;
    bool isWhileLoadingKeyboard = false;
    bool isWhileRotatingAtShowKeyboard = false;
    bool isEditing = false;
    bool needShowKeyboardAfterInsertAttach = false;
    bool isVertical = true;

    // A text field (title or tag) asks to begin. The title of a locked note
    // refuses (the screen shows "31_04").
    bool fieldShouldBegin(Control field, bool noteLocked);
    // The body asks to begin. The body of a locked note refuses (the screen
    // shows "31_04" and keeps the viewing look).
    bool bodyShouldBegin(bool noteLocked);
    // A control ended editing.
    void controlDidEnd(Control control);

    // Keyboard notices. popoverVisible: a popover of the editor is open.
    Effects keyboardWillShow(int height, bool popoverVisible);
    Effects keyboardDidShow();
    Effects keyboardWillHide();

    // Rotation: before (keyboard handling suspended while an editor control
    // has the keyboard) and after (scroll the cursor into view).
    Effects rotate(bool portrait);
    Effects rotateAfter();

    bool getEditingState() const { return currentEditingControl != None; }
};
