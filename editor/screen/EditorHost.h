#pragma once
// What the editor needs of its owner, the main screen. The main screen makes
// the editor when a note is shown or started, passes itself as the host, and
// releases the editor after it reported code Close (or after OnClose).

#include <QString>
#include <QStringList>

namespace EditorCode {
// Codes of EditorHost::responseTextEditor(code, info).
enum : int {
    KeyboardWillHide = 0,   // info 0: the keyboard is hiding while an editor control had it
    KeyboardWillShow = 1,   // info 0: the keyboard shows for an editor control (also before a new
                            //         anniversary or diary note opens its options)
    SavedInFolder = 3,      // info: folder idx; a save happened since the last report
    Close = 4,              // info 2 when opened from the recent list, else 0
    Deleted = 5,            // info: folder idx of the deleted note
    PreviousIdx = 6,        // question, info: note idx; answer: previous note's idx, -1 or NotListed
    NextIdx = 7,            // question, info: note idx; answer: next note's idx, -1 or NotListed
    SelectInList = 8,       // info: note idx; the list marks it selected
    EdgeTouch = 9,          // a touch ended within 10 points of the left edge (page back)
    ListReload = 10,        // right after SavedInFolder unless opened from the recent list
    DoneEdit = 12,          // end of every finished edit
    AddEvent = 13,          // the user chose a calendar event instead of a note
    AddReminder = 14,       // the user chose a reminder instead of a note
    FolderMoved = 15,       // info: folder idx; sent for the old, then the new folder
    NotListed = -2,         // answer of 6 and 7: the list's rows do not hold the note asked about
};
}

class EditorHost {
public:
    virtual ~EditorHost() = default;
    // One event of the editor (codes above). Questions 6 and 7 return the
    // answer; other codes return 0.
    virtual int responseTextEditor(int code, int info) = 0;
    // The editor answered for a note it showed, named by its number
    // (NoteEditSession::shownNote): a save of it was stored, or it was
    // deleted, or it was dropped unsaved as empty.
    virtual void noteAnswered(quint64 note) { (void)note; }

    // The drawing dialog, opened by the main screen for the editor: type 0 a
    // new drawing (path empty, index -1), 1 an existing picture (its full
    // path and attachment index); overlay: draw over a photo or the map.
    // The result comes back as TextEditor::addAttachDraw or reloadDrawAttach.
    virtual void showHandWriting(int type, const QString& path, int index, bool overlay)
    {
        Q_UNUSED(type) Q_UNUSED(path) Q_UNUSED(index) Q_UNUSED(overlay)
    }
    // The full-screen photo viewer on the note's photos, opened at index.
    virtual void showPhotoViewer(const QStringList& photoNames, int index)
    {
        Q_UNUSED(photoNames) Q_UNUSED(index)
    }
};
