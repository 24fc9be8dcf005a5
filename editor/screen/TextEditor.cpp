// The editor panel's widget: it makes its private part and forwards each
// call to the part or the controller that holds the concern.

#include "editor/screen/TextEditor.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/TextEditorPrivate.h"
#include "platform/core/NotificationCenter.h"

// Sets up the bare widget first, then the private part that works on it, and last the focus and
// the sync observer, whose callback needs that part.
TextEditor::TextEditor(EditorHost* host, QWidget* parent, EditorCompanions* companions)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A starting size in portrait, set before the private part is made from this widget. The
    // editor stays hidden until something shows it.
    resize(EditorLayout::kEditorWidth, EditorLayout::kPortraitHeight);
    hide();
    // d is assigned only once the whole private part has been constructed. Events that reach
    // eventFilter before that still find it null.
    d = std::make_unique<TextEditorPrivate>(*this, host, companions);
    // The editor itself, not its first text control, has the focus when its
    // window activates: editing begins only when asked. It takes no focus
    // on a click: a press on Done or "‹" must not end the editing before the
    // button acts (Done would hide under the pointer).
    setFocusPolicy(Qt::NoFocus);
    setFocus(Qt::OtherFocusReason);
    // A sync run that rewrote the open note says so; the editor answers.
    NotificationCenter::defaultCenter().addObserver(this, kNotiSyncRewroteNote, [this](const Notification& n) {
        // The notification carries the note's index as its object. The public method is used, so a
        // direct call and a notification take the same path.
        syncRewroteNote(n.object.toInt());
    });
}

// Order matters here: the hold on the note is released while the session can still be asked for
// it, and the private part goes last. If this editor has note 12 and editingNoteIdx is 12, it
// becomes -1; if it is 15, it stays.
TextEditor::~TextEditor()
{
    // Gone, this editor edits its note no longer: the sync engines may send
    // it again (a run can end without the editor's close, or start again in
    // this process). Another editor's note stays held.
    if (const std::optional<Data_Note>& note = memoData(); note && editingNoteIdx.load() == note->idx())
        editingNoteIdx = -1;
    // These two are taken down while the rest of the private part still stands, so the controllers
    // outlive the panel and the body.
    d->infoPanel.reset();
    d->body.reset();
    // The controllers and their connections go before the child widgets do.
    d.reset();
}

bool TextEditor::eventFilter(QObject* watched, QEvent* event)
{
    // d is null before the private part is finished, and again while it is being destroyed,
    // because reset clears the pointer before it deletes. Events in those spans take the plain
    // widget path.
    if (d && d->filterEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // The private part sees the release first; the widget's own handling follows in each case.
    d->mouseReleased(event);
    QWidget::mouseReleaseEvent(event);
}

// ---- Called by the main screen ----------------------------------------------------

void TextEditor::loadNote(int idx, int folderIdx, bool showOptionFirst, bool fromRecent)
{
    // From here on the methods use d without a test, so they may be called only between the end of
    // the constructor and the start of the destructor. Loading, closing and moving between notes
    // all go through flows, which keeps their order in one place.
    d->flows->loadNote(idx, folderIdx, showOptionFirst, fromRecent);
}
void TextEditor::newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind,
                         std::function<void()> started, std::function<void()> refused)
{
    // Both callbacks are moved on and neither is called here; when they run is up to flows.
    // createDate may be empty and is passed on as it is.
    d->flows->newNote(folderIdx, addFromNote, createDate, beginEdit, kind, std::move(started), std::move(refused));
}
void TextEditor::OnClose(std::function<void()> then, std::function<void()> refused)
{
    // The call returning does not by itself mean that the editor has closed: what has to wait for
    // the close belongs in then, and what follows a refusal in refused.
    d->flows->OnClose(std::move(then), std::move(refused));
}
void TextEditor::rotateScreen(bool portrait) { d->rotateScreen(portrait); }
void TextEditor::rotateScreenAfter() { d->rotateScreenAfter(); }
// Answers from the EditingState that editingState() also exposes, so the two agree.
bool TextEditor::getEditingState() const { return d->state.getEditingState(); }
void TextEditor::closeKeyboard() { d->closeKeyboard(); }
// A reference to the session's own value, not a copy: it shows later changes of the note. Test it
// for a value before use, as the destructor does.
const std::optional<Data_Note>& TextEditor::memoData() const { return d->session.memoData(); }
bool TextEditor::hasText() const { return d->hasText(); }
void TextEditor::keyboardWillShow(int height) { d->keyboardWillShow(height); }
void TextEditor::keyboardDidShow() { d->keyboardDidShow(); }
void TextEditor::keyboardWillHide() { d->keyboardWillHide(); }
// Only records the flag for the private part; it neither opens nor closes a popover.
void TextEditor::setPopoverVisible(bool visible) { d->popoverVisible = visible; }

// ---- The user's actions --------------------------------------------------------------

void TextEditor::OnUserClose() { d->flows->OnUserClose(); }
void TextEditor::doneEdit(bool end, std::function<void()> then, std::function<void()> refused)
{
    // Takes the same pair of callbacks as OnClose and treats them alike: moved on, not called
    // here.
    d->flows->doneEdit(end, std::move(then), std::move(refused));
}
bool TextEditor::isSaving() const { return d->flows->isSaving(); }
bool TextEditor::noteLocked() const { return d->noteLocked(); }
bool TextEditor::isAsking() const { return d->isAsking(); }
void TextEditor::OnPrevNote() { d->flows->OnPrevNote(); }
void TextEditor::OnNextNote() { d->flows->OnNextNote(); }
void TextEditor::askNeighbours() { d->flows->askNeighbours(); }
void TextEditor::OnDelete() { d->flows->OnDelete(); }
void TextEditor::OnShare() { d->flows->OnShare(); }
void TextEditor::OnEditLock() { d->flows->OnEditLock(); }
void TextEditor::OnEditTitle() { d->editTitle(); }
void TextEditor::showKeyboard() { d->showKeyboard(); }
// Reached from outside and from the observer set up in the constructor; the index says which note
// was rewritten.
void TextEditor::syncRewroteNote(int noteIdx) { d->flows->syncRewroteNote(noteIdx); }

// ---- State --------------------------------------------------------------------------

NoteEditSession& TextEditor::session() { return d->session; }
const EditingState& TextEditor::editingState() const { return d->state; }
// The same object as singleView(), seen through the general interface. The private part owns it,
// and the pointer is no longer valid once the editor is destroyed.
EditorBody* TextEditor::body() const { return d->body.get(); }
QLineEdit* TextEditor::titleField() const { return d->titleField; }
bool TextEditor::isShowedEditor() const { return d->flows->isShowedEditor(); }
bool TextEditor::isWhileClosing() const { return d->isWhileClosing; }
bool TextEditor::keyBarAttached() const { return d->keyBarAttached; }
int TextEditor::prevNoteIdx() const { return d->flows->prevNoteIdx(); }
int TextEditor::nextNoteIdx() const { return d->flows->nextNoteIdx(); }
// The panel stays owned by the private part; callers must not delete it and should not keep the
// pointer beyond the editor's life.
InfoPanel* TextEditor::infoPanel() const { return d->infoPanel.get(); }
// A reference to the frames in use, so a caller that needs the values from before a new layout has
// to copy them.
const EditorLayout::Frames& TextEditor::frames() const { return d->frames; }
DrawnButton* TextEditor::button(const QString& role) const { return d->button(role); }
void TextEditor::resizeScrollView() { d->resizeScrollView(); }

// ---- Attachments ----------------------------------------------------------------------

SingleViewBody* TextEditor::singleView() const { return d->body.get(); }
KeyBar* TextEditor::keyBar() const { return d->keyBar; }
PopupMenu* TextEditor::pictureMenu() const { return d->attachments->pictureMenu(); }
Popover* TextEditor::popover() const { return d->popover; }
int TextEditor::willDeleteObject() const { return d->attachments->willDeleteObject(); }
void TextEditor::OnAttach() { d->attachments->OnAttach(); }
void TextEditor::OnAttachFromKeyboard() { d->attachments->OnAttachFromKeyboard(); }
// Goes to the private part itself and not to the attachments, unlike its neighbours;
// kindMenuAnswer takes the same pair of values to the tool bar.
void TextEditor::Response_PopupMenuCtrl(int menuType, int row) { d->Response_PopupMenuCtrl(menuType, row); }
void TextEditor::OnAttachPhoto() { d->attachments->OnAttachPhoto(); }
void TextEditor::OnTakePhoto() { d->attachments->OnTakePhoto(); }
void TextEditor::didFinishPickingImage(const QImage& image, bool fromCamera)
{
    // The flag travels with the image, so one entry point serves both picked pictures and those
    // from the camera.
    d->attachments->didFinishPickingImage(image, fromCamera);
}
QString TextEditor::savePasteImage(const QImage& image) { return d->attachments->savePasteImage(image); }
void TextEditor::addAttachImage(const QString& fileName) { d->attachments->addAttachImage(fileName); }
void TextEditor::addAttachDraw(const QString& fileName) { d->attachments->addAttachDraw(fileName); }
void TextEditor::reloadDrawAttach(int n) { d->attachments->reloadDrawAttach(n); }
void TextEditor::OnAttachDraw() { d->attachments->OnAttachDraw(); }
void TextEditor::OnShowDraw(int index) { d->attachments->OnShowDraw(index); }
void TextEditor::drawOnMap(int index) { d->attachments->drawOnMap(index); }
void TextEditor::OnAttachMap() { d->attachments->OnAttachMap(); }
void TextEditor::Response_MapDlg(bool saved, const QString& mapInfo) { d->attachments->Response_MapDlg(saved, mapInfo); }
void TextEditor::OnShowImage(int index) { d->attachments->OnShowImage(index); }
void TextEditor::Response_PopupMenu(int code) { d->attachments->Response_PopupMenu(code); }
void TextEditor::answerDeleteAttach(int index) { d->attachments->answerDeleteAttach(index); }
void TextEditor::answerDeleteMapAttach() { d->attachments->answerDeleteMapAttach(); }
void TextEditor::deleteObject(int index) { d->attachments->deleteObject(index); }
void TextEditor::saveImage(int index) { d->attachments->saveImage(index); }
void TextEditor::addAttachTodo() { d->attachments->addAttachTodo(); }

// ---- Key bar ------------------------------------------------------------------------------

void TextEditor::sendKey(int code) { d->keys->sendKey(code); }
void TextEditor::insertChar(int which) { d->keys->insertChar(which); }
void TextEditor::undoEdit() { d->keys->undoEdit(); }
void TextEditor::redoEdit() { d->keys->redoEdit(); }
bool TextEditor::canUndo() const { return d->keys->canUndo(); }
bool TextEditor::canRedo() const { return d->keys->canRedo(); }
void TextEditor::removeAllUndo() { d->keys->removeAllUndo(); }
void TextEditor::OnCursorLeft() { d->keys->OnCursorLeft(); }
void TextEditor::OnCursorRight() { d->keys->OnCursorRight(); }

// ---- Tool bar -------------------------------------------------------------------------------

void TextEditor::OnFolder() { d->toolbar->OnFolder(); }
void TextEditor::OnDate() { d->toolbar->OnDate(); }
void TextEditor::OnPriority() { d->toolbar->OnPriority(); }
void TextEditor::OnSetting() { d->toolbar->OnSetting(); }
void TextEditor::OnChangeTheme(int mode) { d->toolbar->OnChangeTheme(mode); }
void TextEditor::OnAddLongTap() { d->toolbar->OnAddLongTap(); }
void TextEditor::OnChangeTypeForNewNote() { d->toolbar->OnChangeTypeForNewNote(); }
void TextEditor::OnEditSetting() { d->toolbar->OnEditSetting(); }
void TextEditor::Response_NoteSettingMenuCtrl(int code) { d->toolbar->Response_NoteSettingMenuCtrl(code); }
void TextEditor::Response_ChangeTheme(int bgIdx, int fontIdx, int fontSize, int closeType)
{
    d->toolbar->Response_ChangeTheme(bgIdx, fontIdx, fontSize, closeType);
}
// An empty date is a valid argument and is passed on unchanged; its meaning is decided in the tool
// bar part.
void TextEditor::Response_ChangeDateTime(std::optional<double> date) { d->toolbar->Response_ChangeDateTime(date); }
void TextEditor::Response_EditFolderList(int code, int folderIdx) { d->toolbar->Response_EditFolderList(code, folderIdx); }
void TextEditor::Response_TempleteInfo(int code) { d->toolbar->Response_TempleteInfo(code); }
void TextEditor::kindMenuAnswer(int menuType, int row) { d->toolbar->kindMenuAnswer(menuType, row); }
void TextEditor::changeTemplete(int kind) { d->toolbar->changeTemplete(kind); }
// These buttons are held by the private part itself, while the kind button below is kept by the
// tool bar part and has to be asked for there.
DrawnButton* TextEditor::doneButton() const { return d->done; }
DrawnButton* TextEditor::backButton() const { return d->back; }
DrawnButton* TextEditor::folderButton() const { return d->folderButton; }
DrawnButton* TextEditor::dateButton() const { return d->dateButton; }
DrawnButton* TextEditor::priorityButton() const { return d->priorityButton; }
DrawnButton* TextEditor::kindButton() const { return d->toolbar->kindButton(); }
int TextEditor::selectedTypeIdx() const { return d->toolbar->selectedTypeIdx(); }

// ---- Tag row --------------------------------------------------------------------------------

TagField* TextEditor::tagField() const { return d->tags->tagField(); }
TagListPanel* TextEditor::tagListView() const { return d->tags->tagListView(); }
int TextEditor::tagHeight() const { return d->tags->tagHeight(); }
bool TextEditor::tagRowShown() const { return d->tags->tagRowShown(); }
void TextEditor::addTag(const QString& text) { d->tags->addTag(text); }
void TextEditor::updateTag() { d->tags->updateTag(); }
bool TextEditor::isUpdateTag() const { return d->tags->isUpdateTag(); }
void TextEditor::OnTagList() { d->tags->OnTagList(); }
void TextEditor::Response_TagListView(int code, const QString& name) { d->tags->Response_TagListView(code, name); }
