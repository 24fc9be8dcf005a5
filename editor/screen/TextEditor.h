#pragma once
// The note panel of the main screen. The main screen makes one when a note is
// shown or started, gives itself as the host, and releases it after code
// Close (EditorHost.h) or after OnClose. The editor shows a stored note or a
// new one, lets the user edit the title and the body, saves through
// NoteEditSession (there is no autosave), and moves to the previous or next
// note, deletes, shares and locks.
//
// The keyboard: this desktop has none on screen, so the main screen's
// keyboard model tells the editor when the keyboard (text input) shows and
// hides, and the editor reacts as to the platform's keyboard notices.

#include "editor/body/AttachmentLedger.h"
#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditingState.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorLayout.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/tags/TagListPanel.h"
#include "editor/toolbar/ToolbarRules.h"
#include "platform/popover/Popover.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class ActivityIndicator;
class DrawnButton;
class EditorBody;
class EditorHost;
class KeyBar;



class QLabel;
class QLineEdit;
class TagField;

class UIRoundedButton;
class UIButtonWithLongTap;

class TextEditor : public QWidget, private NoteEditFields {
    Q_OBJECT
public:
    // host: not owned, outlives the editor. companions: not owned; null uses placeholders.
    TextEditor(EditorHost* host, QWidget* parent = nullptr, EditorCompanions* companions = nullptr);
    ~TextEditor() override;

    // ---- Called by the main screen ----------------------------------------
    void loadNote(int idx, int folderIdx, bool showOptionFirst, bool fromRecent);
    // kind: 0 note, 1 to-do, 3 anniversary, 4 diary, 6 a note that starts with a camera photo (stored as 0).
    void newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind);
    // The main screen closes the editor, or the app resigns active or quits:
    // saves. then / refused as for doneEdit.
    void OnClose(std::function<void()> then = {}, std::function<void()> refused = {});
    void rotateScreen(bool portrait);
    void rotateScreenAfter();
    bool getEditingState() const { return state_.getEditingState(); }
    void closeKeyboard();
    const std::optional<Data_Note>& memoData() const { return session_.memoData(); }
    bool hasText() const;

    // The keyboard model's notices (height in points).
    void keyboardWillShow(int height);
    void keyboardDidShow();
    void keyboardWillHide();
    // A popover of the editor is open (then another screen's keyboard does not close it).
    void setPopoverVisible(bool visible) { popoverVisible_ = visible; }

    // ---- The user's actions (buttons) --------------------------------------
    void OnUserClose();
    // Ends editing and saves; with end, also reports to the host. The save is
    // written by the store's writer: `then` runs once the store took it (at
    // once when nothing needed saving). A refused save shows an alert, keeps
    // the text and runs `refused` instead.
    void doneEdit(bool end, std::function<void()> then = {}, std::function<void()> refused = {});
    // A save is being written or waits for the one being written.
    bool isSaving() const { return saving_ || !waitingSaves_.empty(); }
    void OnPrevNote();
    void OnNextNote();
    void OnDelete();
    void OnShare();
    void OnEditLock();
    void OnEditTitle();
    void showKeyboard();

    // ---- State, for the other editor parts and tests ----------------------
    NoteEditSession& session() { return session_; }
    const EditingState& editingState() const { return state_; }
    EditorBody* body() const { return body_.get(); }
    QLineEdit* titleField() const { return titleField_; }
    bool isShowedEditor() const { return isShowedEditor_; }
    bool isWhileClosing() const { return isWhileClosing_; }
    bool keyBarAttached() const { return keyBarAttached_; }
    int prevNoteIdx() const { return prevNoteIdx_; }
    int nextNoteIdx() const { return nextNoteIdx_; }
    InfoPanel* infoPanel() const { return infoPanel_.get(); }
    const EditorLayout::Frames& frames() const { return frames_; }
    // Buttons by role, for tests: "back", "add", "done", "prev", "next", "share", "settings", "attach", "lock".
    DrawnButton* button(const QString& role) const;

    // Lays out every control for the orientation, keyboard and editing state.
    void resizeScrollView();

    // ---- Attachments (TextEditorAttach.cpp) ---------------------------------
    SingleViewBody* singleView() const { return body_.get(); }
    KeyBar* keyBar() const { return keyBar_; }
    PopupMenu* pictureMenu() const { return pictureMenu_; }
    Popover* popover() const { return popover_; }
    int willDeleteObject() const { return willDeleteObject_; }
    // The attach menu at the tool bar's attach button or the key bar's attach key.
    void OnAttach();
    void OnAttachFromKeyboard();
    // Its rows: 0 photo, 1 camera, 2 map, 3 drawing (menu 7); without a camera 0 photo, 1 map, 2 drawing (menu 2).
    void Response_PopupMenuCtrl(int menuType, int row);
    void OnAttachPhoto();
    void OnTakePhoto();
    // A picked (fromCamera false) or taken photo; a null image was cancelled.
    void didFinishPickingImage(const QImage& image, bool fromCamera);
    // A pasted or handed-over picture: stored in the photo folder and inserted.
    void savePasteImage(const QImage& image);
    // Insert an existing file of the photo or drawing folder at the remembered place.
    void addAttachImage(const QString& fileName);
    void addAttachDraw(const QString& fileName);
    // The drawing dialog saved a changed drawing for attachment n.
    void reloadDrawAttach(int n);
    void OnAttachDraw();
    void OnShowDraw(int index);
    void drawOnMap(int index);
    void OnAttachMap();
    void Response_MapDlg(bool saved, const QString& mapInfo);
    void OnShowImage(int index);
    void Response_PopupMenu(int code);
    void answerDeleteAttach(int index);
    void answerDeleteMapAttach();
    void deleteObject(int index);
    void saveImage(int index);
    // The checkbox key and the typing rules: a checkbox at the cursor.
    void addAttachTodo();
    // ---- Key bar ------------------------------------------------------------
    void sendKey(int code);
    void insertChar(int which);
    void undoEdit();
    void redoEdit();
    bool canUndo() const;
    bool canRedo() const;
    void removeAllUndo();
    void OnCursorLeft();
    void OnCursorRight();

    // A sync run rewrote a note from the service's copy. For the open note:
    // unchanged, it is shown again as stored; with unsaved changes the user
    // chooses between keeping them (saved now, sent at the next sync) and
    // taking the synced copy. Nothing is overwritten unseen.
    void syncRewroteNote(int noteIdx);

    // ---- Tool bar, menus, kinds, paper and font (TextEditorToolbar.cpp) -----
    void OnFolder();
    void OnDate();
    void OnPriority();
    void OnSetting();
    // mode 0: the paper page, 1: the font page.
    void OnChangeTheme(int mode);
    void OnAddLongTap();
    void OnChangeTypeForNewNote();
    void OnEditSetting();
    void Response_NoteSettingMenuCtrl(int code);
    void Response_ChangeTheme(int bgIdx, int fontIdx, int fontSize, int closeType);
    void Response_ChangeDateTime(std::optional<double> date);
    void Response_EditFolderList(int code, int folderIdx);
    void Response_TempleteInfo(int code);
    // The kind menus' answers (11 add, 17 kind, 18 a new note's kind).
    void kindMenuAnswer(int menuType, int row);
    void changeTemplete(int kind);
    DrawnButton* doneButton() const { return done_; }
    DrawnButton* backButton() const { return back_; }
    DrawnButton* folderButton() const { return folderButton_; }
    DrawnButton* dateButton() const { return dateButton_; }
    DrawnButton* priorityButton() const { return priorityButton_; }
    DrawnButton* kindButton() const;
    int selectedTypeIdx() const { return selectedTypeIdx_; }

    // ---- Tag row (TextEditorTags.cpp) ---------------------------------------
    TagField* tagField() const { return tagField_; }
    TagListPanel* tagListView() const { return tagListView_; }
    int tagHeight() const { return tagHeight_; }
    bool tagRowShown() const { return tagRowShown_; }
    void addTag(const QString& text);
    void updateTag();
    bool isUpdateTag() const;
    void OnTagList();
    void Response_TagListView(int code, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // NoteEditFields
    NoteContent::Body bodyContent() const override;
    void setBodyContent(const NoteContent::Body& body) override;
    bool bodyHasText() const override;
    bool bodyIsModified() const override;
    bool storeChangedTags() override;
    QString titleFieldText() const override;
    void setTitleFieldText(const QString& text) override;

    void buildControls();
    void buildToolbarExtras();
    void applyToolbarLook();
    void openKindMenu(int menuType, QWidget* anchor, Popover::Arrow arrow);
    Popover* present(QWidget* content, const QString& title, QSize size, QWidget* anchor, Popover::Arrow arrow);
    bool popoverShowing() const;
    bool refuseWhenLocked();
    void fadeKindButton(bool in);
    void startNewNoteOfKind(int kind);
    void createTagDlg();
    void initTagList();
    void loadTagList();
    void resetTagEditorPos();
    void floatTagEditor(bool on);
    void resetInset();
    void tagListAnimation(bool show);
    void bodyScrolled(int value);
    void snapTagRow(int direction);
    void loadNoteData(const Data_Note& note);
    void showNote();
    void showTemplete();
    void removeInfoPanel();
    void resetNoteInfo();
    void beginEditForNewNote();
    void applyLook();
    void applyEditLock();
    void refreshFolderAndDate();
    void showEditingLook(bool editing);
    void showIndi(bool on);
    void turnPage(bool forward, std::function<void()> done);
    void showStoredNote(int idx, int folderIdx, bool showOptionFirst);
    void startNewNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind);
    // Saves the shown note when it changed, off the UI thread; then `then`,
    // or on a refusal the alert and `refused`. Saves run one after another.
    void saveThen(std::function<void()> then, std::function<void()> refused = {});
    void saveAnswered(const NoteEditSession::PreparedSave& save, bool ok, const std::function<void()>& then,
                      const std::function<void()>& refused);
    void finishEditing(bool end);
    void moveToNeighbour(int idx, bool forward);
    void showNeighbour(int idx, bool forward);
    void answerDelete(int index);
    void deleteShownNote();
    void finishDelete(const Data_Note& note);
    void reportSaveFailure();
    void applyEffects(const EditingState::Effects& e);
    void titleBegan();
    void titleEnded();
    void bodyBegan();
    void bodyEnded();
    int post(int code, int info);
    void connectBody();
    void refreshUndoKeys();
    void setCusorPosForInsertedAttach();
    void insertAttach(int pos, int kind, const QString& value);
    // A stored picture or drawing file into the text at the cursor, marking
    // the note's html bit for that kind and the given change flag.
    void addAttachFile(int kind, const QString& fileName, int htmlBit, bool& modifiedFlag);
    void openAttachMenu(QWidget* anchor);
    void showPictureMenu(int index, int kind, const QRectF& line);
    void openPicture(int index, int kind);

    EditorHost* host_;
    std::unique_ptr<EditorCompanions> ownCompanions_;
    EditorCompanions* companions_;
    NoteEditSession session_;
    EditingState state_;
    EditorLayout::Frames frames_;

    QWidget* notePage_ = nullptr;
    QLabel* background_ = nullptr;
    QWidget* bodyParent_ = nullptr;
    std::unique_ptr<SingleViewBody> body_;
    KeyBar* keyBar_ = nullptr;
    QPointer<PopupMenu> pictureMenu_;
    QPointer<Popover> popover_;
    AttachmentLedger ledger_;
    int willDeleteObject_ = -1;
    int latestCursorLocation_ = 0;
    bool needShowKeyboardAfterInsertAttach_ = false;
    bool canTakePhoto_ = false;
    QLineEdit* titleField_ = nullptr;
    QLabel* titleBackdrop_ = nullptr;
    DrawnButton* folderButton_ = nullptr;
    DrawnButton* dateButton_ = nullptr;
    DrawnButton* priorityButton_ = nullptr;
    DrawnButton* back_ = nullptr;
    UIButtonWithLongTap* add_ = nullptr;
    DrawnButton* done_ = nullptr;
    DrawnButton* prev_ = nullptr;
    DrawnButton* next_ = nullptr;
    DrawnButton* share_ = nullptr;
    DrawnButton* settings_ = nullptr;
    DrawnButton* attach_ = nullptr;
    DrawnButton* lock_ = nullptr;
    QLabel* progressBackdrop_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
    std::unique_ptr<InfoPanel> infoPanel_;
    UIRoundedButton* kindButton_ = nullptr;
    ToolbarRules::KindButtonFade kindFade_;
    int selectedTypeIdx_ = 0;
    enum class PopoverKind { None, Menu, Theme, Other };
    PopoverKind popoverKind_ = PopoverKind::None;
    TagField* tagField_ = nullptr;
    QPointer<TagListPanel> tagListView_;
    int tagHeight_ = 38;
    bool tagRowShown_ = false;
    bool isLoadingTag_ = false;
    QString editorTags_;   // the note's tags string in the editor's named form
    double lastScrollY_ = 0;
    int scrollDirection_ = 255;

    struct WaitingSave {
        std::function<void()> then, refused;
    };
    bool saving_ = false;
    std::deque<WaitingSave> waitingSaves_;
    bool isShowedEditor_ = false;
    bool fromRecentList_ = false;
    bool isWhileClosing_ = false;
    bool isShowActionSheet_ = false;
    bool deleting_ = false;   // the store is deleting the shown note
    bool popoverVisible_ = false;
    bool hasShownNote_ = false;
    bool keyBarAttached_ = false;
    int prevNoteIdx_ = -1;
    int nextNoteIdx_ = -1;
    std::optional<double> initDate_;
    int initType_ = 0;
    int initNoteType_ = 0;
    int fontHeight_ = 19;
};
