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
//
// The widget is thin: its child widgets and shared state are in
// TextEditorPrivate, and each concern is a controller of its own
// (EditorFlowController, EditorAttachmentController, EditorTagController,
// EditorToolbarController, EditorKeyBarController). The functions below
// forward to them.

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

class TextEditorPrivate;

class TextEditor : public QWidget {
    Q_OBJECT
public:
    // host: not owned, outlives the editor. companions: not owned; null uses placeholders.
    TextEditor(EditorHost* host, QWidget* parent = nullptr, EditorCompanions* companions = nullptr);
    ~TextEditor() override;

    // ---- Called by the main screen ----------------------------------------
    void loadNote(int idx, int folderIdx, bool showOptionFirst, bool fromRecent);
    // kind: 0 note, 1 to-do, 3 anniversary, 4 diary, 6 a note that starts with a camera photo (stored as 0).
    // started / refused: as the shown note's save goes (see EditorFlowController).
    void newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind,
                 std::function<void()> started = {}, std::function<void()> refused = {});
    // The main screen closes the editor, or the app resigns active or quits:
    // saves. then / refused as for doneEdit.
    void OnClose(std::function<void()> then = {}, std::function<void()> refused = {});
    void rotateScreen(bool portrait);
    void rotateScreenAfter();
    bool getEditingState() const;
    void closeKeyboard();
    const std::optional<Data_Note>& memoData() const;
    bool hasText() const;

    // The keyboard model's notices (height in points).
    void keyboardWillShow(int height);
    void keyboardDidShow();
    void keyboardWillHide();
    // A popover of the editor is open (then another screen's keyboard does not close it).
    void setPopoverVisible(bool visible);

    // ---- The user's actions (buttons) --------------------------------------
    void OnUserClose();
    // Ends editing and saves; with end, also reports to the host. The save is
    // written by the store's writer: `then` runs once the store took it (at
    // once when nothing needed saving). A refused save shows an alert, keeps
    // the text and runs `refused` instead.
    void doneEdit(bool end, std::function<void()> then = {}, std::function<void()> refused = {});
    // A save is being written or waits for the one being written.
    bool isSaving() const;
    // The note shown is locked against editing.
    bool noteLocked() const;
    // A popover, menu, sheet or question of the note shown is open, or the
    // store is still deleting it: its answer belongs to this note.
    bool isAsking() const;
    void OnPrevNote();
    void OnNextNote();
    // The list shows its rows afresh: Previous and Next follow them.
    void askNeighbours();
    void OnDelete();
    void OnShare();
    void OnEditLock();
    void OnEditTitle();
    void showKeyboard();

    // ---- State, for the other editor parts and tests ----------------------
    NoteEditSession& session();
    const EditingState& editingState() const;
    EditorBody* body() const;
    QLineEdit* titleField() const;
    bool isShowedEditor() const;
    bool isWhileClosing() const;
    bool keyBarAttached() const;
    int prevNoteIdx() const;
    int nextNoteIdx() const;
    InfoPanel* infoPanel() const;
    const EditorLayout::Frames& frames() const;
    // Buttons by role, for tests: "back", "add", "done", "prev", "next", "share", "settings", "attach", "lock".
    DrawnButton* button(const QString& role) const;

    // Lays out every control for the orientation, keyboard and editing state.
    void resizeScrollView();

    // ---- Attachments (EditorAttachmentController) ----------------------------
    SingleViewBody* singleView() const;
    KeyBar* keyBar() const;
    PopupMenu* pictureMenu() const;
    Popover* popover() const;
    int willDeleteObject() const;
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
    // The photo file's name; empty when it was not stored (the user was told).
    QString savePasteImage(const QImage& image);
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
    // ---- Key bar (EditorKeyBarController) -------------------------------------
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

    // ---- Tool bar, menus, kinds, paper and font (EditorToolbarController) ----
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
    DrawnButton* doneButton() const;
    DrawnButton* backButton() const;
    DrawnButton* folderButton() const;
    DrawnButton* dateButton() const;
    DrawnButton* priorityButton() const;
    DrawnButton* kindButton() const;
    int selectedTypeIdx() const;

    // ---- Tag row (EditorTagController) ----------------------------------------
    TagField* tagField() const;
    TagListPanel* tagListView() const;
    int tagHeight() const;
    bool tagRowShown() const;
    void addTag(const QString& text);
    void updateTag();
    bool isUpdateTag() const;
    void OnTagList();
    void Response_TagListView(int code, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<TextEditorPrivate> d;
};
