#pragma once
// The private part of TextEditor: the panel's child widgets, the state its
// concerns share (the edit session, the editing state, the frames, the open
// popover) and the controllers, one per concern. It lays the panel out,
// paints its look, follows the editing state and the keyboard, and hands
// each controller the few calls it makes into another concern.

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditingState.h"
#include "editor/screen/EditorAttachmentController.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorFlowController.h"
#include "editor/screen/EditorKeyBarController.h"
#include "editor/screen/EditorLayout.h"
#include "editor/screen/EditorTagController.h"
#include "editor/screen/EditorToolbarController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/KeyboardModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ActivityIndicator;
class DrawnButton;
class EditorHost;
class KeyBar;
class QEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class SingleViewBody;
class TextEditor;
class UIButtonWithLongTap;

class TextEditorPrivate : public QObject,
                          private NoteEditFields,
                          private EditorFlowController::Panel,
                          private EditorAttachmentController::Panel,
                          private EditorKeyBarController::Panel,
                          private EditorTagController::Panel,
                          private EditorToolbarController::Panel {
    Q_OBJECT
public:
    TextEditorPrivate(TextEditor& q, EditorHost* host, EditorCompanions* companions);
    ~TextEditorPrivate() override;

    // Lays out every control for the orientation, keyboard and editing state.
    void resizeScrollView() override;
    void rotateScreen(bool portrait);
    void rotateScreenAfter();
    DrawnButton* button(const QString& role) const;
    bool hasText() const;

    // Editing state and keyboard.
    void keyboardWillShow(int height);
    void keyboardDidShow();
    void keyboardWillHide();
    void closeKeyboard() override;
    void editTitle() override;
    void showKeyboard() override;
    // The editor's event filter (title field, body): true when the event was taken.
    bool filterEvent(QObject* watched, QEvent* event);
    void mouseReleased(QMouseEvent* event);

    // The one gate of the edit lock: every change of the shown note or its
    // files asks it first. A locked note shows the lock message and refuses.
    bool noteLocked() const override;
    bool refuseWhenLocked() override;
    // Something of the note shown asks the user (TextEditor::isAsking).
    bool isAsking() const;
    // The same but for the info panel's options (the flows' Panel).
    bool asksAboutTheNote() const override;

    // The answers of the attach, add and kind menus.
    void Response_PopupMenuCtrl(int menuType, int row);

    TextEditor& q;
    EditorHost* host;
    std::unique_ptr<EditorCompanions> ownCompanions;
    EditorCompanions* companions;
    NoteEditSession session;
    EditingState state;
    EditorLayout::Frames frames;

    QWidget* notePage = nullptr;
    QLabel* background = nullptr;
    QWidget* bodyParent = nullptr;
    std::unique_ptr<SingleViewBody> body;
    KeyBar* keyBar = nullptr;
    QLineEdit* titleField = nullptr;
    FocusEditing titleEditing;
    QLabel* titleBackdrop = nullptr;
    DrawnButton* folderButton = nullptr;
    DrawnButton* dateButton = nullptr;
    DrawnButton* priorityButton = nullptr;
    DrawnButton* back = nullptr;
    UIButtonWithLongTap* add = nullptr;
    DrawnButton* done = nullptr;
    DrawnButton* prev = nullptr;
    DrawnButton* next = nullptr;
    DrawnButton* share = nullptr;
    DrawnButton* settings = nullptr;
    DrawnButton* attach = nullptr;
    DrawnButton* lock = nullptr;
    QLabel* progressBackdrop = nullptr;
    ActivityIndicator* indicator = nullptr;
    std::unique_ptr<InfoPanel> infoPanel;

    QPointer<Popover> popover;
    bool popoverVisible = false;
    bool isShowActionSheet = false;
    bool isWhileClosing = false;
    bool keyBarAttached = false;
    int fontHeight = 19;

    // Made after the widgets, in this order (the kind button and the tag row
    // are widgets of their own controllers).
    std::unique_ptr<EditorFlowController> flows;
    std::unique_ptr<EditorAttachmentController> attachments;
    std::unique_ptr<EditorToolbarController> toolbar;
    std::unique_ptr<EditorTagController> tags;
    std::unique_ptr<EditorKeyBarController> keys;

private:
    void buildControls();
    void makeControllers();
    void titleBegan();
    void titleEnded();
    void bodyBegan();
    void bodyEnded();
    void applyEffects(const EditingState::Effects& e);
    const std::optional<Data_Note>& memoData() const { return session.memoData(); }

    // NoteEditFields
    NoteContent::Body bodyContent() const override;
    void setBodyContent(const NoteContent::Body& body) override;
    bool bodyHasText() const override;
    bool bodyIsModified() const override;
    bool storeChangedTags() override;
    QString titleFieldText() const override;
    void setTitleFieldText(const QString& text) override;

    // The calls the controllers make into the panel and into each other.
    int post(int code, int info) override;
    void noteAnswered(quint64 note) override;
    void applyLook() override;
    void refreshFolderAndDate() override;
    void showEditingLook(bool editing) override;
    void showIndi(bool on) override;
    void loadTagList() override;
    void initTagList() override;
    void resetInset() override;
    void lockTagRow(bool locked) override;
    void fadeKindButton(bool in) override;
    bool kindButtonShown() override;
    void showInfoSettings() override;
    void infoAnswered(int code) override;
    void takePhoto() override;
    void settleAttachments(const NoteContent::Body& keep) override;
    void attachmentsGone() override;
    void saveWithoutEnding() override;
    void doneEditing() override;
    void attachFromKeyBar() override;
    void removeAllUndo() override;
    void popupMenuAnswered(int menuType, int row) override;
    void bodyScrolled() override;
    void doneEdit(bool end, std::function<void()> then) override;
    void newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit,
                 int kind) override;
    void deleteNote() override;
    void showTemplete() override;
    void tintTagRow(const QColor& text, const QColor& icons) override;
    int tagRowHeight() const override;
    std::optional<double> initDate() const override;
};
