#pragma once
// The save and load rules of the editor, apart from any widget: which note is
// shown, what changed since it was loaded or saved, when a save writes, and
// the columns it writes (through NoteContent and the store).
//
// There is no autosave: the screen saves (prepareSave, writeSave on the
// store's writer, finishSave) when editing ends, when the editor closes (also
// when the app resigns active or quits), when another note is shown and before
// actions that need the stored note.

#include "editor/content/NoteContent.h"
#include "store/DBAccess.h"
#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <QSet>

#include <functional>
#include <memory>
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

    // Services of the save, replaceable in tests. Defaults: no alarm renewal
    // (the store's commit of the row plans its alarm) and the toolkit
    // object's repeat roll-forward (nothing without it).
    struct Services {
        std::function<void(Data_Note&)> renewAlarm;
        std::function<void(Data_Note&)> rollRepeat;
    };

    explicit NoteEditSession(NoteEditFields& fields);
    void setServices(Services services) { services_ = std::move(services); }
    const Services& services() const { return services_; }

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
    // The pictures the shown note named that its body does not show; every
    // save names them again, so their files stay.
    const NoteContent::Unshown& unshownPictures() const { return unshown_; }

    // ---- Save -------------------------------------------------------------
    // A save is built here on the UI thread (prepareSave), written by the
    // store's writer (writeSave, one transaction) and taken back here
    // (finishSave). The screen never waits for the write.

    // One save as built: the row and its columns as they will be stored.
    struct PreparedSave {
        bool update = false;             // false: a new row
        Data_Note note;                  // regdate, html, nodate set; idx set after an insert
        NoteContent::Columns columns;
        QString summary;
        NoteContent::Body body;          // the body as written
        bool recentListMode = false;
        // The folder row whose look follows its notes (null: none, or a
        // built-in folder).
        std::shared_ptr<Data_Folder> folderLook;
        // A built-in folder (0 all notes, -1 no folder, -2 Today) whose look
        // follows the note: its look is settings, set by finishSave on the
        // UI thread (the writer never touches the settings block).
        std::optional<int> builtInLook;
        // The files of pictures this editor had in the note (loaded, or
        // written by its saves) that this save no longer names: the only
        // ones it lets go. A sync's pictures written meanwhile are not among
        // them.
        QStringList dropFiles;
        // The changes this save took over; given back when it is refused.
        bool modifiedNote = false, modifiedImage = false, modifiedDraw = false, modifiedMap = false;
        quint64 shownNote = 0;           // which shown note it was built from

        // An update writes only what the user changed: the row the editor
        // loaded (or last stored) and the body's columns as shown then. A
        // field equal to it, and a body whose columns are unchanged, keep
        // what the store holds when the save is written (a roll-forward, a
        // sync, a drop or a tick stored while the note was open).
        std::optional<Data_Note> base;
        std::optional<NoteContent::Columns> baseColumns;
        bool tagsChanged = false;   // the tag field was changed
        bool keepBody = false;      // the user kept this body over a synced copy
        // The repeat's due date moved past today, on the row as written.
        std::function<void(Data_Note&)> rollRepeat;
        bool bodyWritten = true;    // set by writeSave: the body's columns were written
    };

    // Takes what the fields changed since the last save (tags typed, the
    // body edited, the title) into the change flags; true when any is set.
    bool takeFieldChanges();
    // Builds the save when anything changed (a new note is written even when
    // only its kind or date was set). Nullopt when nothing is to be written:
    // then an unchanged stored note is entered in the recent list as viewed
    // (on the writer). The modified flags are taken by the save.
    std::optional<PreparedSave> prepareSave(bool infoPanelShown);
    // On the store's writer: the row and every column in one transaction,
    // then the recent list and the folder's look. False when refused: the
    // stored note is as it was.
    static bool writeSave(DBAccess& db, PreparedSave& save);
    // Back on the UI thread: on success the shown note takes the stored
    // values (when it is still the note the save was built from) and its
    // alarm is renewed; on failure the taken flags come back, the text is
    // untouched and lastError() says why.
    SaveResult finishSave(const PreparedSave& save, bool ok);
    // The save was built from the note shown now.
    bool isShownNote(const PreparedSave& save) const { return memo_ && save.shownNote == shownNote_; }
    // The number of the note shown now (each note shown or started in the
    // run has its own; 0 none yet): what a save was built from
    // (PreparedSave::shownNote).
    quint64 shownNote() const { return shownNote_; }

    // The user deleted the shown note before it was ever stored (its saves
    // were refused): nothing of it is left for a later save to store, which
    // drops it as an empty new note. The paths of the picture files it held,
    // to go unless a stored note names them.
    [[nodiscard]] QStringList forgetUnstored();
    // The user kept the editor's text over the copy a sync stored: the
    // pictures that copy names become the editor's, to let go with its next
    // save, which writes the body whether or not it was edited.
    void overruleStoredCopy();

    // The repeat rule, the alarm and the due date of the shown note as the
    // user changed them and no save has stored yet (the options open while
    // the roll-forward handed the rule on): `base` as loaded, `mine` as
    // edited.
    struct ScheduleEdit {
        Data_Note base, mine;
    };
    // Takes those changes out of the shown note, which keeps the loaded
    // values; nullopt when there are none.
    std::optional<ScheduleEdit> takeScheduleEdit();
    // Puts them on the shown note (another row: the to-do that repeats now),
    // to be stored by the next save.
    void applyScheduleEdit(const ScheduleEdit& edit);

    // Settles title and settitle from the title field or the body.
    void makeNote();

    // Why the last save failed (a text for the user), empty after a success.
    QString lastError() const { return lastError_; }

    // The placeholder title (key "05_03").
    static QString placeholderTitle();

private:
    void rollRepeatIfNeeded(bool infoPanelShown);

    std::optional<PreparedSave> prepareNewNoteSave(bool infoPanelShown);
    PreparedSave buildSave(bool update);

    // Picture names by column: the image and draw columns and the map's picture.
    struct PictureNames {
        QSet<QString> image, draw, map;
        void add(const QStringList& images, const QStringList& draws, const QString& mapColumn);
    };

    NoteEditFields& fields_;
    Services services_;
    // The stored row and body the user's changes are taken against (see PreparedSave::base).
    std::optional<Data_Note> base_;
    std::optional<NoteContent::Columns> baseColumns_;
    bool tagsChanged_ = false;
    bool keepBody_ = false;
    PictureNames own_;   // the pictures this editor had in the shown note
    quint64 shownNote_ = 0;   // counts notes shown or started
    std::optional<Data_Note> memo_;
    NoteContent::Unshown unshown_;
    DBAccess::FolderRef folder_;
    QString lastError_;
};
