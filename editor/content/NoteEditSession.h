#pragma once
// The save and load rules of the editor, apart from any widget: which note is
// shown, what changed since it was loaded or saved, when a save writes, and
// the columns it writes (through NoteContent and the store).
//
// There is no autosave: the screen calls saveNote when editing ends, when the
// editor closes (also when the app resigns active or quits), when another
// note is shown and before actions that need the stored note.

#include "editor/content/NoteContent.h"
#include "store/DBAccess.h"
#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <functional>
#include <optional>

// What the save and load rules need of the screen: the body and the title field.
class NoteEditFields {
public:
    virtual ~NoteEditFields() = default;
    virtual NoteContent::Body bodyContent() const = 0;
    virtual void setBodyContent(const NoteContent::Body& body) = 0;
    // The body holds any text (pictures and checkboxes count).
    virtual bool bodyHasText() const = 0;
    // The body's text was edited (its undo history is not empty).
    virtual bool bodyIsModified() const = 0;
    virtual QString titleFieldText() const = 0;
    virtual void setTitleFieldText(const QString& text) = 0;
    // Stores tags typed since the last save; true when they changed.
    virtual bool storeChangedTags() { return false; }
};

class NoteEditSession {
public:
    enum class SaveResult { NotNeeded, Saved, Failed };

    // Services of the save, replaceable in tests. Defaults: the toolkit
    // object's alarm renewal and repeat roll-forward (nothing without it).
    struct Services {
        std::function<void(Data_Note&)> renewAlarm;
        std::function<void(Data_Note&)> rollRepeat;
    };

    explicit NoteEditSession(NoteEditFields& fields);
    void setServices(Services services) { services_ = std::move(services); }

    // ---- State ------------------------------------------------------------
    const std::optional<Data_Note>& memoData() const { return memo_; }
    std::optional<Data_Note>& memoData() { return memo_; }
    const DBAccess::FolderRef& folderData() const { return folder_; }
    // The store's folder of idx, or the all-notes folder when it has none.
    void setFolderIdx(int idx);

    bool isEditMode = false;        // the note is stored
    bool modifiedNote = false;      // text, title, tags or checkboxes changed
    bool modifiedImage = false;
    bool modifiedDraw = false;
    bool modifiedMap = false;
    bool modifiedNoteForSync = false;   // a save stored a change since the note was opened
    bool isSetTitle = false;        // the title field holds a typed title
    bool isSaveRecentNote = false;  // entered in the recent list since it was opened

    bool anyModified() const { return modifiedNote || modifiedImage || modifiedDraw || modifiedMap; }
    void clearModified() { modifiedNote = modifiedImage = modifiedDraw = modifiedMap = false; }

    // ---- Load -------------------------------------------------------------
    // Takes the note as the shown one: flags cleared, title field and typed
    // title from the note. The body is filled by showNote.
    void loadNoteData(const Data_Note& note);
    // Reads the stored content of the shown note into the body.
    void showNote();
    // A new, not yet stored note (the screen set its defaults).
    void startNewNote(const Data_Note& note);

    // ---- Save -------------------------------------------------------------
    // Saves when anything changed; a new note goes to saveNewNote.
    // infoPanelShown: a repeating to-do or anniversary is rolled forward first.
    SaveResult saveNote(bool infoPanelShown);
    // Saves a new note unless it is empty; an empty one is dropped and the
    // title field shows the placeholder title again.
    SaveResult saveNewNote(bool infoPanelShown);
    // Settles title and settitle from the title field or the body.
    void makeNote();
    // Builds and writes every content column; update false inserts a row.
    // False, with the note and the editor's text as they were, when the store
    // refused the write (lastError() says so).
    bool saveNoteData(bool update);

    // Why the last save failed (a text for the user), empty after a success.
    QString lastError() const { return lastError_; }

    // The placeholder title (key "05_03").
    static QString placeholderTitle();

private:
    void rollRepeatIfNeeded(bool infoPanelShown);

    NoteEditFields& fields_;
    Services services_;
    std::optional<Data_Note> memo_;
    DBAccess::FolderRef folder_;
    QString lastError_;
};
