// The key bar's keys, and undo and redo on the control being edited.

#include "editor/screen/EditorKeyBarController.h"

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditingState.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"

#include <QLineEdit>

EditorKeyBarController::EditorKeyBarController(Parts parts, Panel& panel)
    : panel_(panel)
    , body_(parts.body)
    , titleField_(parts.titleField)
    , keyBar_(parts.keyBar)
    , session_(parts.session)
    , state_(parts.state)
{
}

// Codes without a case, such as 8 to 10, do nothing. The three text keys share insertChar, with
// codes 5 to 7 becoming its indexes 0 to 2.
void EditorKeyBarController::sendKey(int code)
{
    switch (code) {
    case 0: panel_.doneEditing(); break;
    case 1: OnCursorLeft(); break;
    case 2: OnCursorRight(); break;
    case 3: undoEdit(); break;
    case 4: redoEdit(); break;
    case 5: insertChar(0); break;
    case 6: insertChar(1); break;
    case 7: insertChar(2); break;
    case 11: panel_.attachFromKeyBar(); break;
    default: break;
    }
}

void EditorKeyBarController::insertChar(int which)
{
    static const char16_t* texts[] = {u"\t", u"\u2022 ", u"- "};
    // Keeps the index inside the three-entry table; insertChar is public, so it can be called with
    // a value that did not come from sendKey.
    if (which < 0 || which > 2)
        return;
    body_.insertThroughClipboard(QString::fromUtf16(texts[which]));
    session_.modifiedNote = true;
}

void EditorKeyBarController::undoEdit()
{
    // The title and the body keep separate histories, so the step goes to whichever is being
    // edited. With any other control current, such as the tag field, nothing is undone and only
    // the keys are refreshed.
    if (state_.currentEditingControl == EditingState::BodyControl)
        body_.undo();
    else if (state_.currentEditingControl == EditingState::TitleControl)
        titleField_.undo();
    refreshUndoKeys();
}

void EditorKeyBarController::redoEdit()
{
    if (state_.currentEditingControl == EditingState::BodyControl)
        body_.redo();
    else if (state_.currentEditingControl == EditingState::TitleControl)
        titleField_.redo();
    refreshUndoKeys();
}

bool EditorKeyBarController::canUndo() const { return body_.canUndo(); }
bool EditorKeyBarController::canRedo() const { return body_.canRedo(); }

void EditorKeyBarController::removeAllUndo()
{
    // Redo is asked too: once everything has been undone, canUndo is false while the undone steps
    // are still held.
    if (body_.canUndo() || body_.canRedo())
        body_.clearUndoHistory();
}

void EditorKeyBarController::refreshUndoKeys()
{
    // The bar is told the state here, so undoEdit and redoEdit end with this call.
    keyBar_.setUndoEnabled(canUndo());
    keyBar_.setRedoEnabled(canRedo());
}

void EditorKeyBarController::OnCursorLeft() { body_.cursorLeft(); }
void EditorKeyBarController::OnCursorRight() { body_.cursorRight(); }
