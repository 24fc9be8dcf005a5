#pragma once
// The editor's flows: showing a stored note, starting a new one, saving
// (through NoteEditSession and the store's writer, one save at a time),
// closing, turning to the previous or next note, deleting, sharing and the
// edit lock. The rules of a save are NoteEditSession's and those of a new
// note NewNoteDefaults'; this class runs them in order on the panel.

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorLayout.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DrawnButton;
class QTimer;
class QWidget;
class SingleViewBody;
class UIButtonWithLongTap;

class EditorFlowController : public QObject {
    Q_OBJECT
public:
    // What the flows ask of the rest of the panel.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual int post(int code, int info) = 0;
        // The host hears that the editor answered for the note shown as `note`.
        virtual void noteAnswered(quint64 note) = 0;
        // Look and layout.
        virtual void applyLook() = 0;
        virtual void resizeScrollView() = 0;
        virtual void refreshFolderAndDate() = 0;
        virtual void showEditingLook(bool editing) = 0;
        virtual void showIndi(bool on) = 0;
        // Keyboard and undo.
        virtual void closeKeyboard() = 0;
        virtual void showKeyboard() = 0;
        virtual void editTitle() = 0;
        virtual void removeAllUndo() = 0;
        // The tag row.
        virtual void loadTagList() = 0;
        virtual void initTagList() = 0;
        virtual void resetInset() = 0;
        virtual void lockTagRow(bool locked) = 0;
        // The tool bar: the kind button of a new note, the info panel's options and answers.
        virtual void fadeKindButton(bool in) = 0;
        virtual bool kindButtonShown() = 0;
        virtual void showInfoSettings() = 0;
        virtual void infoAnswered(int code) = 0;
        // Attachments: the camera of a photo note, and the files a stored save still names.
        virtual void takePhoto() = 0;
        virtual void settleAttachments(const NoteContent::Body& keep) = 0;
        // The shown note was deleted: the files of its pictures are its no more.
        virtual void attachmentsGone() = 0;
        // The edit lock's gate: true (the lock message shown) on a locked note.
        virtual bool refuseWhenLocked() = 0;
        // A dialog acting on the shown note is open (a question, a popover,
        // a sheet, a menu; not the info panel's options, whose picks a
        // roll-forward carries to the copy): its answer is for that note.
        virtual bool asksAboutTheNote() const { return false; }
    };

    // The panel's parts the flows use; all outlive the controller.
    struct Parts {
        QWidget& view;       // the editor: shown, parent of alerts
        QWidget& notePage;   // the page that turns
        EditorCompanions& companions;
        SingleViewBody& body;
        NoteEditSession& session;
        const EditorLayout::Frames& frames;
        std::unique_ptr<InfoPanel>& infoPanel;
        DrawnButton* done;
        UIButtonWithLongTap* add;
        DrawnButton* prev;
        DrawnButton* next;
        DrawnButton* share;
        DrawnButton* settings;
        DrawnButton* attach;
        DrawnButton* lock;
        bool& isShowActionSheet;
        bool& isWhileClosing;
    };

    EditorFlowController(Parts parts, Panel& panel);

    void loadNote(int idx, int folderIdx, bool showOptionFirst, bool fromRecent);
    // started: once the new note is shown (after the shown note's save);
    // refused: the store refused that save, and the shown note stays.
    void newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind,
                 std::function<void()> started = {}, std::function<void()> refused = {});
    void OnClose(std::function<void()> then, std::function<void()> refused);
    void OnUserClose();
    void doneEdit(bool end, std::function<void()> then = {}, std::function<void()> refused = {});
    bool isDeleting() const { return deleting_; }
    bool isSaving() const { return inStore_ > 0 || !waitingSaves_.empty(); }
    void OnPrevNote();
    void OnNextNote();
    // Asks the list for the neighbours of the stored note shown (none for a
    // new note or one opened from the recent list) and enables Previous and
    // Next by the answers: when the note is shown, and again whenever the
    // list shows its rows afresh. True when the list was asked.
    bool askNeighbours();
    void OnDelete();
    void OnShare();
    void OnEditLock();
    void syncRewroteNote(int noteIdx);
    // The roll-forward handed the rule and the alarm of note `from` on to
    // its copy `to`: when `from` is shown, the editor ends its edit (what was
    // typed is stored on `from`, the day it was typed on) and shows `to`,
    // the to-do that repeats now, as the store holds it; a rule, alarm or
    // date changed in the options and not yet stored goes to `to`. While a
    // dialog of the shown note is open (Panel::asksAboutTheNote) the switch
    // waits for it to close: its answer acts on `from`, the note it was
    // opened for; a note deleted or left meanwhile is followed no more.
    void repeatHandedOver(int from, int to);
    void showTemplete();

    bool isShowedEditor() const { return isShowedEditor_; }
    int prevNoteIdx() const { return prevNoteIdx_; }
    int nextNoteIdx() const { return nextNoteIdx_; }
    const std::optional<double>& initDate() const { return initDate_; }
    // The kind a new note was started as (6: a photo note).
    const int& initType() const { return initType_; }

private:
    void loadNoteData(const Data_Note& note);
    void showNote();
    void removeInfoPanel();
    void resetNoteInfo();
    void beginEditForNewNote();
    void applyEditLock();
    void turnPage(bool forward, std::function<void()> done);
    void showStoredNote(int idx, int folderIdx, bool showOptionFirst);
    void startNewNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind);
    // Saves the shown note when it changed, off the UI thread; then `then`,
    // or on a refusal the alert and `refused`. Saves run one after another.
    void saveThen(std::function<void()> then, std::function<void()> refused = {});
    // Puts what the note holds now into the store's queue behind the save
    // under way, without waiting for that save's answer (which a quit never
    // sees). Saves asked before it still answer in their order.
    void writeAhead();
    void submitSave(NoteEditSession::PreparedSave prepared, std::function<void()> then, std::function<void()> refused);
    void saveAnswered(const NoteEditSession::PreparedSave& save, bool ok, const std::function<void()>& then,
                      const std::function<void()>& refused);
    // Builds the saves that waited, in order, while none is in the store.
    void runWaitingSaves();
    void finishEditing(bool end);
    void moveToNeighbour(int idx, bool forward);
    void showNeighbour(int idx, bool forward);
    void answerDelete(int index);
    void deleteShownNote();
    void finishDelete(const Data_Note& note);
    void reportSaveFailure();
    const std::optional<Data_Note>& memoData() const { return session_.memoData(); }

    Panel& panel_;
    QWidget& view_;
    QWidget* notePage_;
    EditorCompanions* companions_;
    SingleViewBody* body_;
    NoteEditSession& session_;
    const EditorLayout::Frames& frames_;
    std::unique_ptr<InfoPanel>& infoPanel_;
    DrawnButton* done_;
    UIButtonWithLongTap* add_;
    DrawnButton* prev_;
    DrawnButton* next_;
    DrawnButton* share_;
    DrawnButton* settings_;
    DrawnButton* attach_;
    DrawnButton* lock_;
    bool& isShowActionSheet_;
    bool& isWhileClosing_;

    struct WaitingSave {
        std::function<void()> then, refused;
    };
    int inStore_ = 0;   // saves submitted and not answered yet
    // The latest of them built as an insert: a save of the same new note
    // written ahead updates the row that one inserts. Its fields the writer
    // sets are read on the writer only.
    std::shared_ptr<const NoteEditSession::PreparedSave> insertInStore_;
    std::deque<WaitingSave> waitingSaves_;
    bool isShowedEditor_ = false;
    bool fromRecentList_ = false;
    bool deleting_ = false;   // the store is deleting the shown note
    // A roll's hand-over waiting for the shown note's dialog to close.
    std::optional<std::pair<int, int>> handOverWaiting_;
    QTimer* handOverWait_ = nullptr;
    bool hasShownNote_ = false;
    int prevNoteIdx_ = -1;
    int nextNoteIdx_ = -1;
    std::optional<double> initDate_;
    int initType_ = 0;
    int initNoteType_ = 0;
};
