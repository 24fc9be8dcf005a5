/*
 * Tracks which control is being edited through the begin, keyboard and rotation calls, and returns
 * the work for the screen as Effects. A begin call marks the keyboard as loading, keyboardWillShow
 * uses that mark to tell the editor's own keyboard from another's, and keyboardDidShow clears it.
 * Between rotate and rotateAfter the keyboard calls leave the editing control alone.
 */
#include "editor/screen/EditingState.h"

bool EditingState::fieldShouldBegin(Control field, bool noteLocked)
{
    // Only the title is refused on a locked note; the tag field may still begin.
    if (field == TitleControl && noteLocked)
        return false;
    isWhileLoadingKeyboard = true;
    currentEditingControl = field;
    isWhileRotatingAtShowKeyboard = false;
    isEditing = true;
    return true;
}

bool EditingState::bodyShouldBegin(bool noteLocked)
{
    if (noteLocked)
        return false;
    isWhileLoadingKeyboard = true;
    currentEditingControl = BodyControl;
    isWhileRotatingAtShowKeyboard = false;
    isEditing = true;
    return true;
}

void EditingState::controlDidEnd(Control)
{
    // currentEditingControl stays set, because keyboardWillHide needs it to answer code 0.
    isEditing = false;
}

EditingState::Effects EditingState::keyboardWillShow(int height, bool popoverVisible)
{
    Effects e;
    keyboardCY = height;
    isScreenKeyboard = true;
    e.layout = true;
    // During a turn the new height still counts, but the keyboard coming back is no new start, so
    // no code is sent.
    if (isWhileRotatingAtShowKeyboard)
        return e;
    if (isWhileLoadingKeyboard)
        e.code = 1;
    else if (!popoverVisible && !isEditing && !needShowKeyboardAfterInsertAttach)
        e.closeEditor = true;
    return e;
}

EditingState::Effects EditingState::keyboardDidShow()
{
    Effects e;
    if (isWhileRotatingAtShowKeyboard)
        return e;
    isWhileLoadingKeyboard = false;
    if (currentEditingControl == BodyControl) {
        e.layout = true;
        e.scrollToCursor = true;
    }
    e.allowKindButtonHide = true;
    return e;
}

EditingState::Effects EditingState::keyboardWillHide()
{
    Effects e;
    if (isWhileRotatingAtShowKeyboard)
        return e;
    // The layout follows the keyboard whoever had it (the search field of
    // the editor's map popover too): its tool bar comes back.
    e.layout = isScreenKeyboard || currentEditingControl != None;
    // Cleared only after the layout line above has read it.
    isScreenKeyboard = false;
    if (currentEditingControl != None)
        e.code = 0;
    currentEditingControl = None;
    return e;
}

EditingState::Effects EditingState::rotate(bool portrait)
{
    Effects e;
    isVertical = portrait;
    e.layout = true;
    // Without an editing control no keyboard is expected back, so the keyboard calls go on as
    // usual.
    if (currentEditingControl != None)
        isWhileRotatingAtShowKeyboard = true;
    return e;
}

EditingState::Effects EditingState::rotateAfter()
{
    Effects e;
    e.scrollToCursor = true;
    isWhileRotatingAtShowKeyboard = false;
    return e;
}
