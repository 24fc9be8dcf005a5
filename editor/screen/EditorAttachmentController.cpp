// The editor's attachment actions (photos, camera, paste, drawings, maps, the
// picture menu, the delete question, the viewer, checkboxes).

#include "editor/screen/EditorAttachmentController.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/body/BodyObjects.h"
#include "editor/body/TapRules.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/KeyBar.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/SingleViewBody.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "model/EditingNote.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"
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

qint64 nowSeconds() { return qint64(Clock::now()); }

QStringList knownNames(const AttachmentLedger& ledger)
{
    // Gives the file names alone, the form in which the pictures are held.
    QStringList names;
    for (const AttachmentLedger::Entry& e : ledger.known())
        names << e.second;
    return names;
}

} // namespace

EditorAttachmentController::EditorAttachmentController(Parts parts, Panel& panel)
    : panel_(panel)
    , view_(parts.view)
    , host_(parts.host)
    , companions_(&parts.companions)
    , body_(&parts.body)
    , session_(parts.session)
    , state_(parts.state)
    , keyBar_(parts.keyBar)
    , attach_(parts.attach)
    , popover_(parts.popover)
    , popoverVisible_(parts.popoverVisible)
    , isShowActionSheet_(parts.isShowActionSheet)
    , initType_(parts.initType)
{
    SingleViewBody* b = body_;
    // A toggled checkbox needs no more than this mark; the picture signals go to methods that
    // check the lock themselves where they change the note.
    connect(b, &SingleViewBody::checkboxToggled, this, [this] { session_.modifiedNote = true; });
    connect(b, &SingleViewBody::imagePasted, this, &EditorAttachmentController::savePasteImage);
    connect(b, &SingleViewBody::pictureDeleteAsked, this, &EditorAttachmentController::answerDeleteAttach);
    connect(b, &SingleViewBody::pictureMenuRequested, this, &EditorAttachmentController::showPictureMenu);
    connect(b, &SingleViewBody::pictureOpenRequested, this, &EditorAttachmentController::openPicture);
}

// ---- The attach menu -------------------------------------------------------------------

void EditorAttachmentController::OnAttach() { openAttachMenu(attach_); }

void EditorAttachmentController::OnAttachFromKeyboard() { openAttachMenu(keyBar_->key(KeyBar::Attach)); }

void EditorAttachmentController::openAttachMenu(QWidget* anchor)
{
    // A second tap while a popover is open does nothing, so two menus never stack up.
    if (popover_ && popover_->isOpen())
        return;
    if (panel_.refuseWhenLocked())
        return;
    // Asked at each opening, so the menu follows a camera that came or went since the last time.
    // Type 7 has a camera row and type 2 has none, and attachMenuAnswer reads the rows by that
    // type.
    canTakePhoto_ = companions_->cameraAvailable();
    gSettings.cameraAvailable = canTakePhoto_;
    auto* menu = new PopupMenuCtrl(canTakePhoto_ ? 7 : 2, 0, 0);
    auto* pop = new Popover(menu, view_.window());
    pop->setTitle(menu->title());
    pop->setContentSize(menu->contentSize());
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { panel_.popupMenuAnswered(type, row); });
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    popover_ = pop;
    // Stays true until the popover is dismissed, so that a keyboard shown meanwhile isn't taken
    // for another screen's, which would close the editor.
    popoverVisible_ = true;
    connect(pop, &Popover::dismissed, this, [this] { popoverVisible_ = false; });
    pop->presentFromRect(QRect(anchor->mapTo(view_.window(), QPoint()), anchor->size()), Popover::Arrow::Down);
    pop->followWidget(anchor, Popover::Arrow::Down);
}

// Calls hold directly and not holdShownPictures, so no writer job is queued while the editor goes
// away.
EditorAttachmentController::~EditorAttachmentController()
{
    // Nothing is shown any more; what waited goes with the store's next change.
    ShownPictures::hold({});
}

void EditorAttachmentController::bodyReplaced(const NoteContent::Body& body)
{
    ledger_.reset(body);
    // The pictures the note names but the body does not show are named again
    // by its next save: they are held as the shown ones are.
    holdShownPictures(knownNames(ledger_) + session_.unshownPictures().fileNames());
    // The index and the position belong to the old body; kept, they could delete or insert at the
    // wrong place in the new one.
    willDeleteObject_ = -1;
    latestCursorLocation_ = 0;
}

void EditorAttachmentController::settle(const NoteContent::Body& keep)
{
    // The ledger comes first, because the list of held names is built from it.
    ledger_.settle(keep);
    holdShownPictures(knownNames(ledger_) + session_.unshownPictures().fileNames());
}

void EditorAttachmentController::noteGone()
{
    // An empty ledger and an empty hold list let go of every file at once, the unshown pictures'
    // too. The writer job then removes those that no note names.
    ledger_.reset({});
    holdShownPictures({});
}

void EditorAttachmentController::holdShownPictures(const QStringList& names)
{
    // When hold answers false, no job is submitted.
    if (!ShownPictures::hold(names))
        return;
    // Files let go now are removed on the writer, unless a note names them.
    StoreWriter::shared().submit<bool>(nullptr, [](DBAccess& db) {
        // takeReleased runs inside the job, so it takes what has been released by the time the
        // writer gets to it, not what was released at the submit.
        db.removeFilesAfterCommit(ShownPictures::takeReleased());
        return true;
    });
}

void EditorAttachmentController::attachMenuAnswer(int menuType, int row)
{
    // Answers of other menu types are not for this controller and are dropped.
    if (menuType != 2 && menuType != 7)
        return;
    // Menu 2 has no camera row: its rows after the first move up by one.
    const int action = menuType == 7 ? row : (row >= 1 ? row + 1 : row);
    // In menu 2, row 0 stays the photo, row 1 becomes 2, the map, and row 2 becomes 3, the
    // drawing. Action 1, the camera, can only come from menu 7.
    switch (action) {
    case 0: OnAttachPhoto(); break;
    case 1: OnTakePhoto(); break;
    case 2: OnAttachMap(); break;
    case 3: OnAttachDraw(); break;
    default: break;
    }
}

// Must run before a picker or dialog opens, because that may take the focus and with it the only
// sign that the user was typing. With focus, the picture goes to the cursor and the keyboard comes
// back later; without it, the picture goes to the end of the text and the keyboard stays away.
void EditorAttachmentController::setCusorPosForInsertedAttach()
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

void EditorAttachmentController::OnAttachPhoto()
{
    setCusorPosForInsertedAttach();
    // The picker is the editor's own: its text fields taking the keyboard
    // must not close the note (as another screen's would).
    popoverVisible_ = true;
    // The picker answers later, perhaps after the editor is gone; the guarded pointer makes such
    // an answer harmless.
    QPointer<EditorAttachmentController> self(this);
    companions_->pickPhoto(&view_, [self](const QImage& img) {
        if (!self)
            return;
        // Cleared before the image is looked at, so a cancelled picker, which gives a null image,
        // ends the popover state as well.
        self->popoverVisible_ = false;
        self->didFinishPickingImage(img, false);
    });
}

void EditorAttachmentController::OnTakePhoto()
{
    // The same steps as for the picker, but the answer is marked as coming from the camera, which
    // decides about the album copy.
    setCusorPosForInsertedAttach();
    popoverVisible_ = true;
    QPointer<EditorAttachmentController> self(this);
    companions_->takePhoto(&view_, [self](const QImage& img) {
        if (!self)
            return;
        self->popoverVisible_ = false;
        self->didFinishPickingImage(img, true);
    });
}

void EditorAttachmentController::didFinishPickingImage(const QImage& image, bool fromCamera)
{
    if (image.isNull())
        return;   // cancelled: nothing changes
    // Asked again here, since the note may have been locked while the picker was open.
    if (panel_.refuseWhenLocked())
        return;
    // Only a camera photo is copied to the album, and only while OPT_SAVEPHOTOALBUM is false. If
    // the copy fails, a message says so and the photo still goes into the note.
    if (fromCamera && !gSettings.OPT_SAVEPHOTOALBUM) {
        QString error;
        if (!AttachmentFiles::saveToAlbum(image, nowSeconds(), &error))
            showMessage(&view_, QString(), error, LocalizedString(QStringLiteral("editor.ok")));
    }
    const AttachmentFiles::SavedPhoto saved =
        AttachmentFiles::savePhoto(image, fromCamera, nowSeconds(), FunctionAppearance::getDefaultImageWidth(),
                                   FunctionAppearance::getDefaultImageQuality());
    // The file is written before the note is touched, so a failed save leaves the note as it was.
    if (!saved.ok()) {
        showMessage(&view_, LocalizedString(QStringLiteral("editor.body.photoNotSaved")), saved.error,
                    LocalizedString(QStringLiteral("editor.ok")));
        return;
    }
    session_.modifiedImage = true;
    addAttachImage(saved.fileName);
}

// Saves a pasted picture like a picked one, but never to the album, and returns its file name. The
// name is empty when the image is null, the note is locked or the save failed.
QString EditorAttachmentController::savePasteImage(const QImage& image)
{
    if (image.isNull() || panel_.refuseWhenLocked())
        return QString();
    const AttachmentFiles::SavedPhoto saved =
        AttachmentFiles::savePhoto(image, false, nowSeconds(), FunctionAppearance::getDefaultImageWidth(),
                                   FunctionAppearance::getDefaultImageQuality());
    if (!saved.ok()) {
        showMessage(&view_, LocalizedString(QStringLiteral("editor.body.photoNotSaved")), saved.error,
                    LocalizedString(QStringLiteral("editor.ok")));
        return QString();
    }
    session_.modifiedImage = true;
    // A paste comes with no earlier step that noted the cursor, so it is noted here, just before
    // the insert.
    setCusorPosForInsertedAttach();
    addAttachImage(saved.fileName);
    return saved.fileName;
}

void EditorAttachmentController::addAttachImage(const QString& fileName)
{
    // The session's flag goes in by reference, so addAttachFile marks photos and drawings apart
    // without knowing which kind it has.
    addAttachFile(KindPhoto, fileName, NoteContent::kHtmlPhotos, session_.modifiedImage);
}

void EditorAttachmentController::addAttachDraw(const QString& fileName)
{
    addAttachFile(KindDrawing, fileName, NoteContent::kHtmlDrawings, session_.modifiedDraw);
}

void EditorAttachmentController::addAttachFile(int kind, const QString& fileName, int htmlBit, bool& modifiedFlag)
{
    const QString path = AttachmentFiles::path(kind, fileName);
    // All checks come before the first change: a file that is missing on disk never gets a place
    // in the text.
    if (path.isEmpty() || !QFileInfo::exists(path) || !memoData() || panel_.refuseWhenLocked())
        return;
    modifiedFlag = true;
    // The first photo or drawing sets its kind's bit in html and marks the note. For a later one
    // the bit is already there, and only modifiedFlag is set here.
    if (!(memoData()->html() & htmlBit)) {
        session_.memoData()->setHtml(memoData()->html() | htmlBit);
        session_.modifiedNote = true;
    }
    insertAttach(latestCursorLocation_, kind, fileName);
}

// The common end of every insert. For a photo or drawing, value is the file name; for a map it is
// the map info, from which the file name is derived.
void EditorAttachmentController::insertAttach(int pos, int kind, const QString& value)
{
    body_->insertPicture(pos, kind, value);
    // The ledger keeps file names, so a map's info is turned into its name first; the raw info
    // would match no file.
    ledger_.add(kind, kind == KindMap ? NoteContent::mapFileName(value) : value);
    holdShownPictures(knownNames(ledger_));
    // The keyboard returns if the body had it when the position was noted, or if initType_ is 6.
    // Otherwise the view just scrolls to the new picture.
    if (needShowKeyboardAfterInsertAttach_ || initType_ == 6)
        body_->takeFocus();
    else
        body_->scrollCursorIntoView();
    // Used up by this insert, so the next one doesn't bring up the keyboard on an old note of the
    // focus.
    needShowKeyboardAfterInsertAttach_ = false;
    latestCursorLocation_ = body_->cursorPosition();
}

// ---- Drawings and maps ------------------------------------------------------------------

void EditorAttachmentController::OnAttachDraw()
{
    if (panel_.refuseWhenLocked())
        return;
    // addAttachDraw inserts at the position noted here, so it has to be taken before the drawing
    // dialog covers the editor.
    setCusorPosForInsertedAttach();
    panel_.saveWithoutEnding();
    // A new drawing has no file and no picture index yet, hence the empty path and -1.
    if (host_)
        host_->showHandWriting(0, QString(), -1, false);
}

void EditorAttachmentController::OnShowDraw(int index)
{
    const QStringList names = body_->pictureFileNames();
    // The index counts the body's pictures of all kinds in order, so it is checked against that
    // list before it picks a name.
    if (index < 0 || index >= names.size())
        return;
    panel_.saveWithoutEnding();
    // A locked note's drawing opens too, to be looked at: the main screen
    // asks the editor (noteLocked) and the dialog keeps the drawing as it is.
    if (host_)
        host_->showHandWriting(1, AttachmentFiles::path(KindDrawing, names.at(index)), index, false);
}

void EditorAttachmentController::drawOnMap(int index)
{
    const QStringList names = body_->pictureFileNames();
    // Unlike OnShowDraw this refuses a locked note, because drawing on the map changes it.
    if (index < 0 || index >= names.size() || panel_.refuseWhenLocked())
        return;
    panel_.saveWithoutEnding();
    if (host_)
        host_->showHandWriting(1, AttachmentFiles::path(KindMap, names.at(index)), index, true);
}

// For a drawing that was changed in place: picture n is loaded again where it stands. No picture
// is added or removed, so the two flags are what records the change.
void EditorAttachmentController::reloadDrawAttach(int n)
{
    if (panel_.refuseWhenLocked())
        return;
    body_->reloadPicture(n);
    session_.modifiedDraw = true;
    session_.modifiedNote = true;
}

// Serves both a new map and the one already in the note, as openPicture calls it too for a tap on
// the map.
void EditorAttachmentController::OnAttachMap()
{
    setCusorPosForInsertedAttach();
    const QString map = body_->mapInfo();
    // The map counts as known only if its info has four parts between bars and its file is among
    // the body's pictures. Info such as a|b|c has three parts, so the dialog opens for a new map.
    const bool known = map.split(QLatin1Char('|')).size() == 4 &&
                       body_->pictureFileNames().contains(NoteContent::mapFileName(map));
    // A locked note's map opens to be looked at; a new map would change the note.
    if (!known && panel_.refuseWhenLocked())
        return;
    // Can be true only for a known map, since a new one was refused above on a locked note.
    const bool viewOnly = panel_.noteLocked();
    panel_.saveWithoutEnding();
    // The map sheet is the editor's own popover: its search field and its
    // alerts taking the keyboard must not close the note.
    popoverVisible_ = true;
    QPointer<EditorAttachmentController> self(this);
    const QRect anchor(attach_->mapTo(view_.window(), QPoint()), attach_->size());
    Popover* pop = companions_->openMap(&view_, anchor, known ? map : QString(),
                                        known ? NoteContent::mapFileName(map) : QString(), viewOnly,
                                        [self](bool saved, const QString& value) {
                                            if (self)
                                                self->Response_MapDlg(saved, value);
                                        });
    // No popover means that no dismissed signal will come, so the flag is put back here.
    if (!pop) {
        // No dialog shown: it answered already.
        popoverVisible_ = false;
        return;
    }
    // The dialog answers before its popover closes. Until it is gone the
    // keyboard it may still hand to its search field (Save moves the focus
    // there) is the editor's own, not another screen's taking it.
    connect(pop, &Popover::dismissed, this, [this] { popoverVisible_ = false; });
    // A turn of the window moves the attach button: the dialog goes with it.
    pop->followWidget(attach_, Popover::Arrow::Up);
}

void EditorAttachmentController::Response_MapDlg(bool saved, const QString& mapInfo)
{
    // After a cancel nothing is inserted, so the keyboard that insertAttach would have brought
    // back is brought back here.
    if (!saved) {
        if (needShowKeyboardAfterInsertAttach_)
            body_->takeFocus();
        return;
    }
    if (panel_.refuseWhenLocked())
        return;
    session_.modifiedMap = true;
    session_.modifiedNote = true;
    const QStringList names = body_->pictureFileNames();
    // Looked up before setMapInfo, because the old map's file name comes from the old info.
    const int n = names.indexOf(NoteContent::mapFileName(body_->mapInfo()));
    body_->setMapInfo(mapInfo);
    // A note keeps one map: if its bit is set and its picture is found, that picture is reloaded
    // in place. Otherwise the bit is set and the map goes in at the noted cursor position.
    if (memoData() && (memoData()->html() & NoteContent::kHtmlMap) && n >= 0) {
        body_->reloadPicture(n);
        return;
    }
    if (memoData())
        session_.memoData()->setHtml(memoData()->html() | NoteContent::kHtmlMap);
    insertAttach(latestCursorLocation_, KindMap, mapInfo);
}

// ---- Opening a picture, its menu, deleting ---------------------------------------------------

void EditorAttachmentController::openPicture(int index, int kind)
{
    if (kind == KindPhoto)
        OnShowImage(index);
    else if (kind == KindDrawing)
        OnShowDraw(index);
    else if (kind == KindMap)
        OnAttachMap();
}

void EditorAttachmentController::OnShowImage(int index)
{
    const QStringList names = body_->pictureFileNames();
    if (index < 0 || index >= names.size())
        return;
    panel_.saveWithoutEnding();
    // The viewer gets photos only, so the tapped index is changed to one among the photos. With a
    // photo, a map and a photo in the body, a tap on index 2 gives two names and at = 1.
    QStringList photos;
    int at = 0;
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

void EditorAttachmentController::showPictureMenu(int index, int kind, const QRectF& line)
{
    // Kept until the menu answers, because its signal carries a code and no index.
    willDeleteObject_ = index;
    // A menu still on screen gives way to the new one, so there is just one picture menu to track.
    if (pictureMenu_)
        pictureMenu_->deleteLater();
    // B: the line's bottom in the editor's coordinates.
    const QPoint origin = body_->textEdit()->viewport()->mapTo(&view_, QPoint());
    const double bottom = origin.y() + line.bottom();
    const QRectF r = TapRules::menuRect(line.translated(origin.x(), 0), bottom, kind == KindMap);
    // The type is the kind number of PopoverRules::menuButtons: 1 photo, 2 map, 3 drawing. The
    // overlay covers the whole editor, so a tap beside the buttons closes it.
    auto* menu = new PopupMenu(view_.rect(), kind == KindMap ? 2 : kind == KindDrawing ? 3 : 1, r, &view_);
    connect(menu, &PopupMenu::responsePopupMenu, this, &EditorAttachmentController::Response_PopupMenu);
    pictureMenu_ = menu;
    menu->show();
    menu->raise();
}

void EditorAttachmentController::Response_PopupMenu(int code)
{
    // The menu fades out and removes itself; 0 says it is gone.
    if (code == 0 || code == -1)
        pictureMenu_ = nullptr;
    // Code 0 follows each button's code once the fade is over, while the delete question may still
    // be open. So it leaves willDeleteObject_ alone; only -1, the tap on the background, forgets
    // the index here.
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

void EditorAttachmentController::answerDeleteAttach(int index)
{
    // Done before any check, so the keyboard goes away even when no question follows.
    body_->giveUpFocus();
    if (isShowActionSheet_ || index < 0 || index >= body_->document().pictureCount())
        return;
    if (panel_.refuseWhenLocked()) {
        willDeleteObject_ = -1;
        return;
    }
    // The answer reads this member and not a copy. If the body is replaced while the question is
    // open, bodyReplaced sets it to -1, and deleteObject then deletes nothing.
    willDeleteObject_ = index;
    isShowActionSheet_ = true;
    const AlertQuestion sheet = destructiveSheet(LocalizedString(QStringLiteral("21_15")), LocalizedString(QStringLiteral("31_06")));
    showAlert(&view_, sheet, [this](int answer, const QStringList&) {
        isShowActionSheet_ = false;
        // Answer 0 is the delete button; any other answer leaves the picture and forgets the
        // index.
        if (answer == 0)
            deleteObject(willDeleteObject_);
        else
            willDeleteObject_ = -1;
    });
}

void EditorAttachmentController::answerDeleteMapAttach()
{
    const QStringList names = body_->pictureFileNames();
    for (int i = 0; i < names.size(); ++i) {
        // The map is found by its file name and not by the menu's index; the first name containing
        // MAP, in either case, is taken.
        if (names.at(i).contains(QLatin1String("MAP"), Qt::CaseInsensitive)) {
            answerDeleteAttach(i);
            return;
        }
    }
}

void EditorAttachmentController::deleteObject(int index)
{
    const QStringList names = body_->pictureFileNames();
    // The lock is asked again, as the note may have been locked while the question was open.
    if (index < 0 || index >= names.size() || panel_.refuseWhenLocked())
        return;
    // The name has to be read before deletePicture, after which the index means another picture or
    // none.
    const int kind = NoteContent::typeFromAttachFileName(names.at(index));
    session_.modifiedNote = true;
    if (kind == KindDrawing) {
        session_.modifiedDraw = true;
    } else if (kind == KindMap) {
        session_.modifiedMap = true;
        // Response_MapDlg reads this bit to tell a reload from a new map, so it goes with the map.
        // Deleting a photo or drawing leaves html as it is, since others of the kind may remain.
        if (memoData())
            session_.memoData()->setHtml(memoData()->html() & ~NoteContent::kHtmlMap);
    } else {
        session_.modifiedImage = true;
    }
    // Takes the picture out of the text only; ledger_ isn't changed here, so this step alone
    // doesn't let go of the file.
    body_->deletePicture(index);
    willDeleteObject_ = -1;
}

void EditorAttachmentController::saveImage(int index)
{
    const QStringList names = body_->pictureFileNames();
    // The index came in by value, so the member can be cleared at once; no later answer then acts
    // on this picture.
    willDeleteObject_ = -1;
    if (index < 0 || index >= names.size())
        return;
    const int kind = NoteContent::typeFromAttachFileName(names.at(index));
    if (kind == NoteContent::KindNone)
        return;
    panel_.showIndi(true);
    QImageReader reader(AttachmentFiles::path(kind, names.at(index)));
    const QImage img = reader.read();
    // Holds the reader's message if the file can't be decoded. If it can, saveToAlbum gets the
    // same string to fill in, so the message below fits the step that failed.
    QString error = reader.errorString();
    const bool ok = !img.isNull() && AttachmentFiles::saveToAlbum(img, nowSeconds(), &error);
    panel_.showIndi(false);
    if (!ok)
        showMessage(&view_, LocalizedString(QStringLiteral("editor.body.albumFailed")), error,
                    LocalizedString(QStringLiteral("editor.ok")));
}

void EditorAttachmentController::addAttachTodo()
{
    // Works only while the body is the editing control, because the checkbox goes in at the
    // cursor; from the title or tag field it does nothing.
    if (state_.currentEditingControl != EditingState::BodyControl || !memoData() || panel_.refuseWhenLocked())
        return;
    session_.modifiedNote = true;
    session_.memoData()->setHtml(memoData()->html() | NoteContent::kHtmlCheckboxes);
    // The body is told that it is a checkbox note before the first box goes in.
    body_->setCheckboxNote(true);
    body_->insertCheckboxAtCursor();
}
