// The editor's attachment actions (photos, camera, paste, drawings, maps, the
// picture menu, the delete question, the viewer, checkboxes) and its key bar.

#include "editor/screen/TextEditor.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/body/BodyObjects.h"
#include "editor/body/TapRules.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/KeyBar.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/SingleViewBody.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QTextEdit>

using NoteContent::KindDrawing;
using NoteContent::KindMap;
using NoteContent::KindPhoto;

namespace {

// Drops the fraction of the clock's value; the photo and album savers below take whole seconds.
qint64 nowSeconds() { return qint64(Clock::now()); }

} // namespace

// Wires the body's signals to the editor, so it needs body_ to exist already. From here taps,
// pastes and deletions made inside the body reach the same methods that the menus and keys use.
void TextEditor::connectBody()
{
    SingleViewBody* b = body_.get();
    connect(b, &EditorBody::editingBegan, this, &TextEditor::bodyBegan);
    connect(b, &EditorBody::editingEnded, this, &TextEditor::bodyEnded);
    connect(b, &SingleViewBody::undoStateChanged, this, &TextEditor::refreshUndoKeys);
    // A ticked or cleared box goes through no other editor method, so the unsaved change is
    // recorded right here.
    connect(b, &SingleViewBody::checkboxToggled, this, [this] { session_.modifiedNote = true; });
    connect(b, &SingleViewBody::imagePasted, this, &TextEditor::savePasteImage);
    // A deletion asked for in the body goes to the question first; deleteObject runs only after
    // the user confirms.
    connect(b, &SingleViewBody::pictureDeleteAsked, this, &TextEditor::answerDeleteAttach);
    connect(b, &SingleViewBody::pictureMenuRequested, this, &TextEditor::showPictureMenu);
    connect(b, &SingleViewBody::pictureOpenRequested, this, &TextEditor::openPicture);
}

// ---- The attach menu -------------------------------------------------------------------

void TextEditor::OnAttach() { openAttachMenu(attach_); }

// Same menu as OnAttach, but it points at the key bar's attach key instead of the tool bar's
// button.
void TextEditor::OnAttachFromKeyboard() { openAttachMenu(keyBar_->key(KeyBar::Attach)); }

// Builds the attach menu inside a popover and returns at once; the chosen row comes back later
// through Response_PopupMenuCtrl. While a popover is still visible the request is dropped, so two
// menus cannot stack.
void TextEditor::openAttachMenu(QWidget* anchor)
{
    if (popover_ && popover_->isVisible())
        return;
    // Asked anew at each opening, because the answer picks the menu: 7 has a camera row, 2 has
    // none. Response_PopupMenuCtrl must decode the row by the same menu number.
    canTakePhoto_ = companions_->cameraAvailable();
    gSettings.cameraAvailable = canTakePhoto_;
    auto* menu = new PopupMenuCtrl(canTakePhoto_ ? 7 : 2, 0, 0);
    auto* pop = new Popover(menu, window());
    pop->setTitle(menu->title());
    pop->setContentSize(menu->contentSize());
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { Response_PopupMenuCtrl(type, row); });
    // Deletion is deferred to the event loop, so the popover is not destroyed while its own
    // dismissed signal is still being delivered.
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    popover_ = pop;
    popoverVisible_ = true;
    connect(pop, &Popover::dismissed, this, [this] { popoverVisible_ = false; });
    // The anchor's rectangle is converted to window coordinates, since the popover was created for
    // window() and the anchor may sit in a nested widget.
    pop->presentFromRect(QRect(anchor->mapTo(window(), QPoint()), anchor->size()), Popover::Arrow::Down);
    pop->followWidget(anchor, Popover::Arrow::Down);
}

void TextEditor::Response_PopupMenuCtrl(int menuType, int row)
{
    // Dismissal comes before the action. OnAttachPhoto and the others set popoverVisible_ to true
    // for their own pickers, and a dismissal after that would set it back to false.
    if (popover_)
        popover_->dismiss();
    // These three menus choose a note kind and attach nothing, so their rows must not reach the
    // mapping below.
    if (menuType == 11 || menuType == 17 || menuType == 18) {
        kindMenuAnswer(menuType, row);
        return;
    }
    if (menuType != 2 && menuType != 7)
        return;
    // Menu 2 has no camera row: its rows after the first move up by one.
    const int action = menuType == 7 ? row : (row >= 1 ? row + 1 : row);
    // With menu 2, row 0 stays 0 (photo), row 1 becomes 2 (map) and row 2 becomes 3 (drawing).
    // With menu 7 the row is the action itself.
    switch (action) {
    case 0: OnAttachPhoto(); break;
    case 1: OnTakePhoto(); break;
    case 2: OnAttachMap(); break;
    case 3: OnAttachDraw(); break;
    default: break;
    }
}

// Remembers where the next attachment goes and whether the body had the focus. It has to run
// before doneEdit or a picker, since both can end editing and the focus decides the result: the
// cursor position with focus, the end of the text without it.
void TextEditor::setCusorPosForInsertedAttach()
{
    if (body_->hasFocus()) {
        latestCursorLocation_ = body_->cursorPosition();
        needShowKeyboardAfterInsertAttach_ = true;
    } else {
        latestCursorLocation_ = body_->document().length();
        needShowKeyboardAfterInsertAttach_ = false;
    }
}

// ---- Photos -----------------------------------------------------------------------------

void TextEditor::OnAttachPhoto()
{
    setCusorPosForInsertedAttach();
    // The picker is the editor's own: its text fields taking the keyboard
    // must not close the note (as another screen's would).
    popoverVisible_ = true;
    // The picker answers later, when the editor may already be gone. The guarded pointer is then
    // null and the answer is dropped.
    QPointer<TextEditor> self(this);
    companions_->pickPhoto(this, [self](const QImage& img) {
        if (!self)
            return;
        // Cleared before the result is looked at, so a cancelled pick, which arrives as a null
        // image, also ends the popover state.
        self->popoverVisible_ = false;
        self->didFinishPickingImage(img, false);
    });
}

// Works as OnAttachPhoto does, but passes true for fromCamera, which is what allows the extra
// album copy in didFinishPickingImage.
void TextEditor::OnTakePhoto()
{
    setCusorPosForInsertedAttach();
    popoverVisible_ = true;
    QPointer<TextEditor> self(this);
    companions_->takePhoto(this, [self](const QImage& img) {
        if (!self)
            return;
        self->popoverVisible_ = false;
        self->didFinishPickingImage(img, true);
    });
}

void TextEditor::didFinishPickingImage(const QImage& image, bool fromCamera)
{
    if (image.isNull())
        return;   // cancelled: nothing changes
    // Only camera shots are copied to the album, and only while OPT_SAVEPHOTOALBUM is off. A
    // failed copy is reported but does not keep the photo out of the note.
    if (fromCamera && !gSettings.OPT_SAVEPHOTOALBUM) {
        QString error;
        if (!AttachmentFiles::saveToAlbum(image, nowSeconds(), &error))
            showMessage(this, QString(), error, LocalizedString(QStringLiteral("editor.ok")));
    }
    // The file has to be written before the insertion, because addAttachFile refuses a name whose
    // file does not exist.
    const AttachmentFiles::SavedPhoto saved =
        AttachmentFiles::savePhoto(image, fromCamera, nowSeconds(), FunctionAppearance::getDefaultImageWidth(),
                                   FunctionAppearance::getDefaultImageQuality());
    // Leaving here keeps the text and the session's flags as they were, so a failed write leaves
    // no reference to an absent file.
    if (!saved.ok()) {
        showMessage(this, LocalizedString(QStringLiteral("editor.body.photoNotSaved")), saved.error,
                    LocalizedString(QStringLiteral("editor.ok")));
        return;
    }
    session_.modifiedImage = true;
    addAttachImage(saved.fileName);
}

// Stores a pasted picture and inserts it. There was no picker step to remember the place, so that
// is done here, after the write has succeeded.
void TextEditor::savePasteImage(const QImage& image)
{
    if (image.isNull())
        return;
    const AttachmentFiles::SavedPhoto saved =
        AttachmentFiles::savePhoto(image, false, nowSeconds(), FunctionAppearance::getDefaultImageWidth(),
                                   FunctionAppearance::getDefaultImageQuality());
    if (!saved.ok()) {
        showMessage(this, LocalizedString(QStringLiteral("editor.body.photoNotSaved")), saved.error,
                    LocalizedString(QStringLiteral("editor.ok")));
        return;
    }
    session_.modifiedImage = true;
    setCusorPosForInsertedAttach();
    addAttachImage(saved.fileName);
}

void TextEditor::addAttachImage(const QString& fileName)
{
    addAttachFile(KindPhoto, fileName, NoteContent::kHtmlPhotos, session_.modifiedImage);
}

void TextEditor::addAttachDraw(const QString& fileName)
{
    addAttachFile(KindDrawing, fileName, NoteContent::kHtmlDrawings, session_.modifiedDraw);
}

// Common path for photos and drawings. modifiedFlag refers to the session's own flag for that
// kind, so setting it here marks the session. An unknown path, an absent file or no open note ends
// the call without a message, with nothing changed.
void TextEditor::addAttachFile(int kind, const QString& fileName, int htmlBit, bool& modifiedFlag)
{
    const QString path = AttachmentFiles::path(kind, fileName);
    if (path.isEmpty() || !QFileInfo::exists(path) || !memoData())
        return;
    modifiedFlag = true;
    // The bit records that the note holds this kind of attachment. It is written only when it is
    // new, so a second photo skips this block.
    if (!(memoData()->html() & htmlBit)) {
        session_.memoData()->setHtml(memoData()->html() | htmlBit);
        session_.modifiedNote = true;
    }
    // Uses the place stored by setCusorPosForInsertedAttach, not the present cursor, which may
    // have changed while a picker or dialog was open.
    insertAttach(latestCursorLocation_, kind, fileName);
}

// Last step for photos, drawings and maps. For the first two, value is the file name; for a map it
// is the whole map info text, so the ledger gets the file name derived from it.
void TextEditor::insertAttach(int pos, int kind, const QString& value)
{
    body_->insertPicture(pos, kind, value);
    ledger_.add(kind, kind == KindMap ? NoteContent::mapFileName(value) : value);
    // The focus returns if the body had it when the place was remembered; with initType_ 6 the
    // body takes it in either case. Otherwise the new picture is only scrolled into view.
    if (needShowKeyboardAfterInsertAttach_ || initType_ == 6)
        body_->takeFocus();
    else
        body_->scrollCursorIntoView();
    // The focus request serves one insertion. The remembered place moves to the cursor as it
    // stands now, so a further insertion with no new place set continues from here.
    needShowKeyboardAfterInsertAttach_ = false;
    latestCursorLocation_ = body_->cursorPosition();
}

// ---- Drawings and maps ------------------------------------------------------------------

void TextEditor::OnAttachDraw()
{
    // Must precede doneEdit, which ends editing: afterwards the body may no longer have the focus,
    // and the drawing would go to the end of the text.
    setCusorPosForInsertedAttach();
    doneEdit(false);
    // Mode 0 with no path and index -1 starts a new drawing; OnShowDraw passes mode 1 with a path
    // and an index to reopen one.
    if (host_)
        host_->showHandWriting(0, QString(), -1, false);
}

// Reopens the drawing at this index among the note's pictures. The index goes to the host as well,
// and reloadDrawAttach takes such an index to refresh the picture after a save.
void TextEditor::OnShowDraw(int index)
{
    const QStringList names = body_->pictureFileNames();
    if (index < 0 || index >= names.size())
        return;
    doneEdit(false);
    if (host_)
        host_->showHandWriting(1, AttachmentFiles::path(KindDrawing, names.at(index)), index, false);
}

// Like OnShowDraw, but it opens the map's picture file and sets the last argument to tell the host
// that a map is being drawn on.
void TextEditor::drawOnMap(int index)
{
    const QStringList names = body_->pictureFileNames();
    if (index < 0 || index >= names.size())
        return;
    doneEdit(false);
    if (host_)
        host_->showHandWriting(1, AttachmentFiles::path(KindMap, names.at(index)), index, true);
}

// The drawing keeps its place in the text and is only loaded again, so the change is put on record
// through both flags here.
void TextEditor::reloadDrawAttach(int n)
{
    body_->reloadPicture(n);
    session_.modifiedDraw = true;
    session_.modifiedNote = true;
}

// Serves the attach menu and a tap on a map already in the note. The present map info is read
// before doneEdit and decides whether the sheet opens on that map or empty.
void TextEditor::OnAttachMap()
{
    setCusorPosForInsertedAttach();
    const QString map = body_->mapInfo();
    // The info counts as a map only if it has four parts, as in "a|b|c|d", and its picture file is
    // still among the note's pictures. Text with two bars gives three parts and opens an empty
    // sheet.
    const bool known = map.split(QLatin1Char('|')).size() == 4 &&
                       body_->pictureFileNames().contains(NoteContent::mapFileName(map));
    doneEdit(false);
    // The map sheet is the editor's own popover: its search field and its
    // alerts taking the keyboard must not close the note.
    popoverVisible_ = true;
    QPointer<TextEditor> self(this);
    const QRect anchor(attach_->mapTo(window(), QPoint()), attach_->size());
    companions_->openMap(this, anchor, known ? map : QString(), known ? NoteContent::mapFileName(map) : QString(),
                               [self](bool saved, const QString& value) {
                                   if (!self)
                                       return;
                                   self->popoverVisible_ = false;
                                   self->Response_MapDlg(saved, value);
                               });
}

void TextEditor::Response_MapDlg(bool saved, const QString& mapInfo)
{
    if (!saved) {
        // A cancelled sheet changes nothing in the note; the focus goes back to the body if it was
        // there before.
        if (needShowKeyboardAfterInsertAttach_)
            body_->takeFocus();
        return;
    }
    session_.modifiedMap = true;
    session_.modifiedNote = true;
    const QStringList names = body_->pictureFileNames();
    // The picture is looked up by the old map info, so this must come before setMapInfo replaces
    // it.
    const int n = names.indexOf(NoteContent::mapFileName(body_->mapInfo()));
    body_->setMapInfo(mapInfo);
    // A map already in the text is refreshed in place. Without this branch, each edit of the map
    // would insert another picture.
    if (memoData() && (memoData()->html() & NoteContent::kHtmlMap) && n >= 0) {
        body_->reloadPicture(n);
        return;
    }
    if (memoData())
        session_.memoData()->setHtml(memoData()->html() | NoteContent::kHtmlMap);
    insertAttach(latestCursorLocation_, KindMap, mapInfo);
}

// ---- Opening a picture, its menu, deleting ---------------------------------------------------

void TextEditor::openPicture(int index, int kind)
{
    // Photos go to the viewer and drawings to the drawing screen, while a map opens its sheet
    // again. Other kinds are ignored.
    if (kind == KindPhoto)
        OnShowImage(index);
    else if (kind == KindDrawing)
        OnShowDraw(index);
    else if (kind == KindMap)
        OnAttachMap();
}

// Opens the viewer with the note's photos alone, so the index among all pictures has to be turned
// into one among photos.
void TextEditor::OnShowImage(int index)
{
    const QStringList names = body_->pictureFileNames();
    if (index < 0 || index >= names.size())
        return;
    doneEdit(false);
    QStringList photos;
    int at = 0;
    // For a drawing followed by two IMG files and index 2, the drawing is skipped, the first photo
    // is added, and at i = 2 the list holds one entry, so at becomes 1. The position is taken
    // before the name is appended.
    for (int i = 0; i < names.size(); ++i) {
        if (!names.at(i).contains(QLatin1String("IMG"), Qt::CaseInsensitive))
            continue;
        if (i == index)
            at = int(photos.size());
        photos << names.at(i);
    }
    if (host_)
        host_->showPhotoViewer(photos, at);
}

void TextEditor::showPictureMenu(int index, int kind, const QRectF& line)
{
    // The menu's answer carries only a code, so the picture it concerns is kept here for
    // Response_PopupMenu.
    willDeleteObject_ = index;
    if (pictureMenu_)
        pictureMenu_->deleteLater();
    // B: the line's bottom in the editor's coordinates.
    const QPoint origin = body_->textEdit()->viewport()->mapTo(this, QPoint());
    // The line is given in viewport coordinates and the menu is a child of the editor. With the
    // viewport 100 below the editor's top and a line bottom of 40, this is 140. Below, the
    // rectangle itself is shifted only sideways, as the vertical place is passed separately.
    const double bottom = origin.y() + line.bottom();
    const QRectF r = TapRules::menuRect(line.translated(origin.x(), 0), bottom, kind == KindMap);
    // The menu number follows the kind: 2 for a map, 3 for a drawing, 1 for the rest.
    auto* menu = new PopupMenu(rect(), kind == KindMap ? 2 : kind == KindDrawing ? 3 : 1, r, this);
    connect(menu, &PopupMenu::responsePopupMenu, this, &TextEditor::Response_PopupMenu);
    pictureMenu_ = menu;
    menu->show();
    menu->raise();
}

void TextEditor::Response_PopupMenu(int code)
{
    // The menu fades out and removes itself; 0 says it is gone.
    if (code == 0 || code == -1)
        pictureMenu_ = nullptr;
    // Code -1 also forgets the picture, while 0 leaves willDeleteObject_ alone, because a delete
    // question started from the menu may still need it.
    switch (code) {
    case -1: willDeleteObject_ = -1; break;
    case 1: saveImage(willDeleteObject_); break;
    case 2:
    case 3: answerDeleteAttach(willDeleteObject_); break;
    case 4: drawOnMap(willDeleteObject_); break;
    case 5: answerDeleteMapAttach(); break;
    default: break;
    }
}

void TextEditor::answerDeleteAttach(int index)
{
    // Done before the checks, so the body gives up the focus even when no question follows.
    body_->giveUpFocus();
    // Only one question may be open: a second would overwrite willDeleteObject_, and the first
    // answer would then delete the wrong picture.
    if (isShowActionSheet_ || index < 0 || index >= body_->document().pictureCount())
        return;
    willDeleteObject_ = index;
    isShowActionSheet_ = true;
    const AlertQuestion sheet = destructiveSheet(LocalizedString(QStringLiteral("21_15")), LocalizedString(QStringLiteral("31_06")));
    // The answer arrives later. Answer 0 deletes the remembered picture; any other forgets it, and
    // both allow the next question.
    showAlert(this, sheet, [this](int answer, const QStringList&) {
        isShowActionSheet_ = false;
        if (answer == 0)
            deleteObject(willDeleteObject_);
        else
            willDeleteObject_ = -1;
    });
}

// Finds the map by its file name instead of using the remembered index, and asks about the first
// match. With no match, no question is shown.
void TextEditor::answerDeleteMapAttach()
{
    const QStringList names = body_->pictureFileNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).contains(QLatin1String("MAP"), Qt::CaseInsensitive)) {
            answerDeleteAttach(i);
            return;
        }
    }
}

void TextEditor::deleteObject(int index)
{
    const QStringList names = body_->pictureFileNames();
    if (index < 0 || index >= names.size())
        return;
    // The kind comes from the file name and must be read before deletePicture takes the picture
    // out.
    const int kind = NoteContent::typeFromAttachFileName(names.at(index));
    session_.modifiedNote = true;
    if (kind == KindDrawing) {
        session_.modifiedDraw = true;
    } else if (kind == KindMap) {
        session_.modifiedMap = true;
        // Only the map's bit is cleared on deletion; the photo and drawing bits stay, as other
        // pictures of those kinds may remain.
        if (memoData())
            session_.memoData()->setHtml(memoData()->html() & ~NoteContent::kHtmlMap);
    } else {
        session_.modifiedImage = true;
    }
    body_->deletePicture(index);
    // The pictures after the deleted one move up, so an old index would now point at a different
    // picture.
    willDeleteObject_ = -1;
}

// Copies an attachment from its file to the album; the note itself is not changed. The remembered
// index can be reset first because index is a copy of it.
void TextEditor::saveImage(int index)
{
    const QStringList names = body_->pictureFileNames();
    willDeleteObject_ = -1;
    if (index < 0 || index >= names.size())
        return;
    const int kind = NoteContent::typeFromAttachFileName(names.at(index));
    if (kind == NoteContent::KindNone)
        return;
    showIndi(true);
    QImageReader reader(AttachmentFiles::path(kind, names.at(index)));
    const QImage img = reader.read();
    QString error = reader.errorString();
    // Starts from the reader's message, and the album is tried only if the image could be read.
    // The alert therefore gives the reading error or, if the album step fails, what that step put
    // into error.
    const bool ok = !img.isNull() && AttachmentFiles::saveToAlbum(img, nowSeconds(), &error);
    showIndi(false);
    if (!ok)
        showMessage(this, LocalizedString(QStringLiteral("editor.body.albumFailed")), error,
                    LocalizedString(QStringLiteral("editor.ok")));
}

void TextEditor::addAttachTodo()
{
    // The checkbox goes in at the cursor, so it is refused unless the body is the control being
    // edited.
    if (state_.currentEditingControl != EditingState::BodyControl || !memoData())
        return;
    session_.modifiedNote = true;
    session_.memoData()->setHtml(memoData()->html() | NoteContent::kHtmlCheckboxes);
    // The body is switched to checkbox mode before the first box goes in, matching the bit just
    // set on the note.
    body_->setCheckboxNote(true);
    body_->insertCheckboxAtCursor();
}

// ---- Key bar ----------------------------------------------------------------------------

void TextEditor::sendKey(int code)
{
    // Codes 5 to 7 become entries 0 to 2 of insertChar: code 6 gives entry 1, a bullet and a
    // space. Code 0 ends editing and also reports to the host. Codes with no case, such as 8 to
    // 10, do nothing.
    switch (code) {
    case 0: doneEdit(true); break;
    case 1: OnCursorLeft(); break;
    case 2: OnCursorRight(); break;
    case 3: undoEdit(); break;
    case 4: redoEdit(); break;
    case 5: insertChar(0); break;
    case 6: insertChar(1); break;
    case 7: insertChar(2); break;
    case 11: OnAttachFromKeyboard(); break;
    default: break;
    }
}

void TextEditor::insertChar(int which)
{
    static const char16_t* texts[] = {u"\t", u"\u2022 ", u"- "};
    // Keeps the index inside the three-entry table.
    if (which < 0 || which > 2)
        return;
    body_->insertThroughClipboard(QString::fromUtf16(texts[which]));
    session_.modifiedNote = true;
}

// Acts on whichever of body or title is being edited, since each keeps its own history. With
// neither in use, only the keys are refreshed.
void TextEditor::undoEdit()
{
    if (state_.currentEditingControl == EditingState::BodyControl)
        body_->undo();
    else if (state_.currentEditingControl == EditingState::TitleControl)
        titleField_->undo();
    refreshUndoKeys();
}

void TextEditor::redoEdit()
{
    if (state_.currentEditingControl == EditingState::BodyControl)
        body_->redo();
    else if (state_.currentEditingControl == EditingState::TitleControl)
        titleField_->redo();
    refreshUndoKeys();
}

bool TextEditor::canUndo() const { return body_->canUndo(); }
bool TextEditor::canRedo() const { return body_->canRedo(); }

void TextEditor::removeAllUndo()
{
    // Skips the call when there is nothing to undo or redo.
    if (body_->canUndo() || body_->canRedo())
        body_->clearUndoHistory();
}

// Runs on the body's undoStateChanged signal and after each undo or redo from the key bar, so the
// two keys follow the history.
void TextEditor::refreshUndoKeys()
{
    keyBar_->setUndoEnabled(canUndo());
    keyBar_->setRedoEnabled(canRedo());
}

void TextEditor::OnCursorLeft() { body_->cursorLeft(); }
void TextEditor::OnCursorRight() { body_->cursorRight(); }
