/*
 * Stands between the main screen and one TextEditor, which it creates, owns and gives a pointer to
 * itself. Calls from the screen go down to the editor, with arguments adapted where the two
 * differ, and keyboard notices are passed to it as well. In the other direction, the response and
 * show methods hand events to delegate_, and without a delegate they are dropped or get a default
 * answer. State queries read the editor's note and session at the time of the call.
 */
#include "shell/adapters/EditorPanelAdapter.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/KeyboardModel.h"
#include "shell/adapters/MapCompanions.h"

#include <algorithm>

namespace {

// A frame exactly 1024 high is read as lying sideways, so its width is the keyboard's height: 352
// x 1024 and 1024 x 352 both give 352.
int keyboardHeightOf(const QRect& endFrame)
{
    return endFrame.height() == 1024 ? endFrame.width() : endFrame.height();
}

} // namespace

EditorPanelAdapter::EditorPanelAdapter(std::unique_ptr<EditorCompanions> companions)
    : companions_(companions ? std::move(companions) : std::make_unique<MapCompanions>())
{
    editor_ = new TextEditor(this, nullptr, companions_.get());
    observeKeyboard();
}

EditorPanelAdapter::~EditorPanelAdapter()
{
    // Deleted in the destructor's body, before the members go, because the editor holds a plain
    // pointer to what companions_ owns.
    delete editor_.data();
}

QWidget* EditorPanelAdapter::view() { return editor_; }
TextEditor* EditorPanelAdapter::editor() const { return editor_; }

void EditorPanelAdapter::observeKeyboard()
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.addObserver(editor_, KeyboardModel::kWillShow,
                   [this](const Notification& n) { editor_->keyboardWillShow(keyboardHeightOf(n.object.toRect())); });
    nc.addObserver(editor_, KeyboardModel::kDidShow, [this](const Notification&) { editor_->keyboardDidShow(); });
    nc.addObserver(editor_, KeyboardModel::kWillHide, [this](const Notification&) { editor_->keyboardWillHide(); });
}

void EditorPanelAdapter::loadNote(int noteIdx, int folderIdx, bool showOptionFirst, bool fromRecent)
{
    editor_->loadNote(noteIdx, folderIdx, showOptionFirst, fromRecent);
}

// The editor learns only whether there is a source note, not which one. A `createDate` of 0 or
// less means no date is given.
void EditorPanelAdapter::newNote(int folderIdx, const Data_Note* fromNote, double createDate, bool beginEdit,
                                 int type)
{
    editor_->newNote(folderIdx, fromNote != nullptr, createDate > 0 ? std::optional<double>(createDate) : std::nullopt,
                     beginEdit, type);
}

void EditorPanelAdapter::OnClose()
{
    // The main screen closes the editor (or a tap on the dimming ends typing):
    // editing ends with its reports, so the list shows what was saved and the
    // dimming goes; then the closing save and its announcement.
    if (editor_->memoData())
        editor_->doneEdit(true);
    editor_->OnClose();
}

// Unlike OnClose(), this reports how the closing save ended. `done` must be callable, as it is
// invoked without a check.
void EditorPanelAdapter::closeAfterSave(std::function<void(bool)> done)
{
    if (editor_->memoData())
        editor_->doneEdit(true);
    // The closing save waits behind the ending one; both answer before the
    // main screen lets the editor go.
    editor_->OnClose([done] { done(true); }, [done] { done(false); });
}

bool EditorPanelAdapter::getEditingState() const { return editor_->getEditingState(); }

// Both conditions are needed: changes without an error are ordinary typing, and an error without
// changes leaves no text to lose.
bool EditorPanelAdapter::holdsRefusedText() const
{
    // A refused save gives its changes back to the session, with why.
    return editor_ && !editor_->session().lastError().isEmpty() && editor_->session().anyModified();
}

// Gives -1 both without a note and for a note whose idx is 0 or less, so a result above 0 is a
// real index.
int EditorPanelAdapter::noteIdx() const
{
    const auto& note = editor_->memoData();
    return note && note->idx() > 0 ? note->idx() : -1;
}

int EditorPanelAdapter::noteFolderIdx() const
{
    const auto& note = editor_->memoData();
    return note ? note->folderidx() : 0;
}

bool EditorPanelAdapter::holdsNote() const { return editor_->memoData().has_value(); }
void EditorPanelAdapter::listShown() { editor_->askNeighbours(); }

void EditorPanelAdapter::rotateScreen(bool isVertical) { editor_->rotateScreen(isVertical); }
void EditorPanelAdapter::rotateScreenAfter() { editor_->rotateScreenAfter(); }

// With no delegate, codes 6 and 7 answer -1 and other codes 0, so the editor still gets a value
// back.
int EditorPanelAdapter::responseTextEditor(int code, int info)
{
    return delegate_ ? delegate_->Response_TextEditor(code, info) : (code == 6 || code == 7 ? -1 : 0);
}

void EditorPanelAdapter::noteAnswered(quint64 note)
{
    if (delegate_)
        delegate_->Response_NoteAnswered(note);
}

void EditorPanelAdapter::showHandWriting(int type, const QString& path, int index, bool overlay)
{
    if (delegate_)
        delegate_->Response_ShowHandWriting(type, path, index, overlay);
}

void EditorPanelAdapter::showPhotoViewer(const QStringList& photoNames, int index)
{
    if (delegate_)
        delegate_->Response_PhotoViewer(photoNames, index);
}

QString EditorPanelAdapter::savePasteImage(const QImage& image) { return editor_->savePasteImage(image); }

quint64 EditorPanelAdapter::shownNote() const
{
    return editor_ && editor_->memoData() ? editor_->session().shownNote() : 0;
}

bool EditorPanelAdapter::showsPhoto(const QString& photo) const
{
    if (!editor_ || !editor_->memoData())
        return false;
    // Kept in a local so that both iterators below belong to the same object.
    const NoteContent::Body body = editor_->body()->content();
    return std::any_of(body.attachments.cbegin(), body.attachments.cend(), [&](const NoteContent::Attachment& a) {
        return a.kind() == NoteContent::KindPhoto && a.fileName == photo;
    });
}

// Starts an empty note of type 0, with no source note or date, and begins editing at once. `done`
// may be empty here; it gets true or false depending on which of the two callbacks the editor
// runs.
void EditorPanelAdapter::newNoteForPicture(int folderIdx, std::function<void(bool)> done)
{
    // Both answers come from the editor, which this adapter outlives.
    editor_->newNote(
        folderIdx, false, std::nullopt, true, 0,
        [done] {
            if (done)
                done(true);
        },
        [done] {
            if (done)
                done(false);
        });
}
// This query and the next answer false once the editor is gone, so they can be asked at that point
// too.
bool EditorPanelAdapter::noteLocked() const { return editor_ && editor_->noteLocked(); }
bool EditorPanelAdapter::isAsking() const { return editor_ && editor_->isAsking(); }

void EditorPanelAdapter::addAttachDraw(const QString& fileName) { editor_->addAttachDraw(fileName); }
void EditorPanelAdapter::reloadDrawAttach(int index) { editor_->reloadDrawAttach(index); }
