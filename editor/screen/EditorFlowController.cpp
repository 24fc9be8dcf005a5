// Opening, new notes, saving, closing and navigation of the editor panel.

#include "editor/screen/EditorFlowController.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/NewNoteDefaults.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/ToolbarLook.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/NoteDeletion.h"
#include "store/StoreWriter.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QTimer>

namespace {
const QString kAutoSync = QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT");
}

EditorFlowController::EditorFlowController(Parts parts, Panel& panel)
    : panel_(panel)
    , view_(parts.view)
    , notePage_(&parts.notePage)
    , companions_(&parts.companions)
    , body_(&parts.body)
    , session_(parts.session)
    , frames_(parts.frames)
    , infoPanel_(parts.infoPanel)
    , done_(parts.done)
    , add_(parts.add)
    , prev_(parts.prev)
    , next_(parts.next)
    , share_(parts.share)
    , settings_(parts.settings)
    , attach_(parts.attach)
    , lock_(parts.lock)
    , isShowActionSheet_(parts.isShowActionSheet)
    , isWhileClosing_(parts.isWhileClosing)
{
    // Posted by the roll-forward (calendar/todo/TodoManager.h), on whichever thread it ran.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("NOTI_REPEATHANDEDOVER_EVENT"), [this](const Notification& n) {
            const QVariantList pair = n.object.toList();
            if (pair.size() == 2)
                repeatHandedOver(pair[0].toInt(), pair[1].toInt());
        });
}

// ---- Showing a stored note --------------------------------------------------------

void EditorFlowController::loadNote(int idx, int folderIdx, bool showOptionFirst, bool fromRecent)
{
    if (memoData() && session_.isEditMode && memoData()->idx() == idx)
        return;
    fromRecentList_ = fromRecent;
    session_.isSaveRecentNote = false;
    if (memoData()) {
        // The shown note is saved first; when the store refuses, it stays.
        doneEdit(true, [this, idx, folderIdx, showOptionFirst] { showStoredNote(idx, folderIdx, showOptionFirst); });
        return;
    }
    showStoredNote(idx, folderIdx, showOptionFirst);
}

void EditorFlowController::showStoredNote(int idx, int folderIdx, bool showOptionFirst)
{
    session_.setFolderIdx(folderIdx);
    session_.isEditMode = true;
    const std::optional<Data_Note> note = gDBAccess ? gDBAccess->getNoteWithIdx(idx) : std::nullopt;
    if (note)
        loadNoteData(*note);
    done_->hide();
    add_->show();
    view_.show();
    if (showOptionFirst)
        QTimer::singleShot(0, this, [this] { panel_.showInfoSettings(); });
    isShowedEditor_ = true;
}

void EditorFlowController::loadNoteData(const Data_Note& note)
{
    removeInfoPanel();
    session_.loadNoteData(note);
    panel_.loadTagList();
    if (panel_.kindButtonShown())
        panel_.fadeKindButton(false);
    hasShownNote_ = true;
    panel_.applyLook();
    panel_.resizeScrollView();
    if (note.html() != 0) {
        panel_.showIndi(true);
        QTimer::singleShot(0, this, &EditorFlowController::showNote);
    } else {
        showNote();
    }
}

void EditorFlowController::showNote()
{
    panel_.applyLook();
    session_.showNote();
    showTemplete();
    panel_.showIndi(false);
    resetNoteInfo();
}

void EditorFlowController::removeInfoPanel()
{
    infoPanel_.reset();
}

void EditorFlowController::showTemplete()
{
    if (!memoData())
        return;
    const int kind = memoData()->notetype();
    if (kind == 1 || kind == 3 || kind == 4) {
        if (!infoPanel_) {
            QPointer<EditorFlowController> self(this);
            infoPanel_ = companions_->makeInfoPanel(body_->widget(), *session_.memoData(), [self](int code) {
                if (self)
                    self->panel_.infoAnswered(code);
            });
            if (infoPanel_)
                infoPanel_->setChangeGate([self] { return self && !self->panel_.refuseWhenLocked(); });
        }
        if (infoPanel_)
            infoPanel_->redraw(*session_.memoData());
    } else {
        removeInfoPanel();
    }
    panel_.resizeScrollView();
    body_->scrollToTop();
    panel_.resetInset();
}

void EditorFlowController::resetNoteInfo()
{
    if (!memoData())
        return;
    prevNoteIdx_ = nextNoteIdx_ = -1;
    if (askNeighbours())
        panel_.post(EditorCode::SelectInList, memoData()->idx());
    attach_->setEnabled(true);
    settings_->setEnabled(true);
    lock_->setEnabled(true);
    share_->setEnabled(true);
    applyEditLock();
}

bool EditorFlowController::askNeighbours()
{
    const bool inList = memoData() && session_.isEditMode && !fromRecentList_;
    const int prev = inList ? panel_.post(EditorCode::PreviousIdx, memoData()->idx()) : -1;
    const int next = inList ? panel_.post(EditorCode::NextIdx, memoData()->idx()) : -1;
    if (prev == EditorCode::NotListed || next == EditorCode::NotListed) {
        // The note shown left the list (moved to another folder): Previous and
        // Next lead to the rows it lay between, as long as the list holds them.
        const auto listed = [this](int idx) {
            return idx > 0 && panel_.post(EditorCode::NextIdx, idx) != EditorCode::NotListed;
        };
        prevNoteIdx_ = listed(prevNoteIdx_) ? prevNoteIdx_ : -1;
        nextNoteIdx_ = listed(nextNoteIdx_) ? nextNoteIdx_ : -1;
    } else {
        prevNoteIdx_ = prev;
        nextNoteIdx_ = next;
    }
    prev_->setEnabled(prevNoteIdx_ != -1);
    next_->setEnabled(nextNoteIdx_ != -1);
    return inList;
}

// ---- Starting a new note ----------------------------------------------------------

void EditorFlowController::newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit, int kind,
                                   std::function<void()> started, std::function<void()> refused)
{
    session_.isSaveRecentNote = false;
    if (memoData()) {
        doneEdit(
            true,
            [this, folderIdx, addFromNote, createDate, beginEdit, kind, started = std::move(started)] {
                startNewNote(folderIdx, addFromNote, createDate, beginEdit, kind);
                if (started)
                    started();
            },
            std::move(refused));
        return;
    }
    startNewNote(folderIdx, addFromNote, createDate, beginEdit, kind);
    if (started)
        started();
}

void EditorFlowController::startNewNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit,
                              int kind)
{
    editingNoteIdx = -1;
    removeInfoPanel();
    initDate_ = createDate;

    const DBAccess::FolderRef& shownFolder = session_.folderData();
    if (!session_.isEditMode && memoData() && shownFolder && shownFolder->idx() == folderIdx) {
        if (beginEdit) {
            initNoteType_ = kind;
            beginEditForNewNote();
        }
        return;
    }

    noteDataChanged = false;
    session_.clearModified();
    panel_.initTagList();
    initType_ = kind;
    session_.setFolderIdx(folderIdx);
    session_.isEditMode = false;

    Data_Folder& folder = *session_.folderData();
    std::optional<Data_Note> previous = addFromNote ? memoData() : std::nullopt;
    const NewNoteDefaults::Theme theme = NewNoteDefaults::theme(
        folder, previous ? &*previous : nullptr,
        [] { return int(QRandomGenerator::global()->bounded(1 << 30)); });

    Data_Note note;
    note.setFolderidx(NewNoteDefaults::folderOfNewNote(folderIdx));
    note.setNoteType(kind == 6 ? 0 : kind);
    note.setBgidx(theme.bgidx);
    note.setFontidx(theme.fontidx);
    note.setFontsize(theme.fontsize);
    NewNoteDefaults::setNoteWithInitDate(note, initDate_, Clock::now());
    session_.startNewNote(note);

    panel_.applyLook();
    panel_.resizeScrollView();
    prev_->setEnabled(false);
    next_->setEnabled(false);
    view_.show();

    if (beginEdit) {
        initNoteType_ = kind;
        if (hasShownNote_)
            turnPage(true, [this] { beginEditForNewNote(); });
        else
            beginEditForNewNote();
    }
    hasShownNote_ = true;
    isShowedEditor_ = true;
}

void EditorFlowController::beginEditForNewNote()
{
    if (!memoData())
        return;
    Data_Note& note = *session_.memoData();
    NewNoteDefaults::beginEditDates(note, initNoteType_, initDate_, Clock::now());
    panel_.refreshFolderAndDate();
    showTemplete();
    resetNoteInfo();
    const int type = note.notetype();
    if (type == 1) {
        QTimer::singleShot(0, this, [this] { panel_.editTitle(); });
    } else if (initNoteType_ == 6) {
        // A photo note starts with the camera; its photo goes in as the first picture.
        QTimer::singleShot(0, this, [this] { panel_.takePhoto(); });
    } else if (type == 0) {
        panel_.fadeKindButton(true);
        panel_.showKeyboard();
    } else {
        panel_.post(EditorCode::KeyboardWillShow, 0);
        QTimer::singleShot(0, this, [this] { panel_.showInfoSettings(); });
    }
}

// ---- Ending an edit and saving ------------------------------------------------------

void EditorFlowController::syncRewroteNote(int noteIdx)
{
    if (!memoData() || !session_.isEditMode || memoData()->idx() != noteIdx)
        return;
    auto reloadStored = [this, noteIdx] {
        const std::optional<Data_Note> note = gDBAccess ? gDBAccess->getNoteWithIdx(noteIdx) : std::nullopt;
        if (!note)
            return;
        session_.clearModified();
        panel_.removeAllUndo();
        loadNoteData(*note);
    };
    if (!session_.anyModified() && !body_->canUndo()) {
        reloadStored();
        return;
    }
    AlertQuestion q;
    q.message = LocalizedString(QStringLiteral("editor.syncRewrote"));
    q.buttons = {LocalizedString(QStringLiteral("editor.keepMine")), LocalizedString(QStringLiteral("editor.takeSynced"))};
    q.cancelIndex = 0;
    QPointer<EditorFlowController> self(this);
    showAlert(&view_, q, [self, noteIdx, reloadStored](int index, const QStringList&) {
        if (!self || !self->memoData() || self->memoData()->idx() != noteIdx)
            return;
        if (index == 1) {
            reloadStored();
        } else {
            // Saved: the note goes out with the next sync, and the synced
            // copy's pictures it does not name go.
            self->session_.overruleStoredCopy();
            self->doneEdit(false);
        }
    });
}

void EditorFlowController::repeatHandedOver(int from, int to)
{
    if (handOverWaiting_ && handOverWaiting_->second == from && to > 0) {
        // A later roll handed the rule on from the copy the editor is waiting
        // to follow: it follows the newest copy, never one already retired.
        handOverWaiting_->second = to;
        return;
    }
    if (!memoData() || !session_.isEditMode || memoData()->idx() != from || to <= 0 || deleting_)
        return;
    if (panel_.asksAboutTheNote()) {
        // The question was asked about `from`: it answers for it, and the
        // editor follows the copy once it is closed.
        handOverWaiting_ = std::make_pair(from, to);
        if (!handOverWait_) {
            handOverWait_ = new QTimer(this);
            handOverWait_->setInterval(100);
            connect(handOverWait_, &QTimer::timeout, this, [this] {
                if (!handOverWaiting_) {
                    handOverWait_->stop();
                    return;
                }
                if (panel_.asksAboutTheNote() || deleting_ || inStore_ > 0)
                    return;
                handOverWait_->stop();
                const auto [waitingFrom, waitingTo] = *std::exchange(handOverWaiting_, std::nullopt);
                repeatHandedOver(waitingFrom, waitingTo);
            });
        }
        handOverWait_->start();
        return;
    }
    handOverWaiting_.reset();
    // Stored on `from` they would give it a rule again: a second series.
    const std::optional<NoteEditSession::ScheduleEdit> edit = session_.takeScheduleEdit();
    QPointer<EditorFlowController> self(this);
    doneEdit(
        true,
        [self, from, to, edit] {
            if (!self || !self->memoData() || self->memoData()->idx() != from || !gDBAccess)
                return;
            const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(to);
            if (!note)
                return;
            self->panel_.removeAllUndo();
            self->loadNoteData(*note);
            // Stored by the next save, like any change made in the options;
            // shown as it will be stored.
            if (edit) {
                self->session_.applyScheduleEdit(*edit);
                if (self->infoPanel_ && self->session_.memoData())
                    self->infoPanel_->redraw(*self->session_.memoData());
                self->panel_.refreshFolderAndDate();
            }
        },
        [self, edit] {
            // Refused: the shown note keeps every change, to be stored later.
            if (self && edit)
                self->session_.applyScheduleEdit(*edit);
        });
}

void EditorFlowController::reportSaveFailure()
{
    showMessage(&view_, QString(), session_.lastError(), LocalizedString(QStringLiteral("editor.ok")));
}

void EditorFlowController::saveThen(std::function<void()> then, std::function<void()> refused)
{
    if (inStore_ > 0) {
        // One save at a time: the next is built once the store answered the
        // ones under way (a new note has its row only then).
        waitingSaves_.push_back({std::move(then), std::move(refused)});
        return;
    }
    std::optional<NoteEditSession::PreparedSave> prepared = session_.prepareSave(infoPanel_ != nullptr);
    panel_.removeAllUndo();   // the body's edits so far belong to this save
    if (!prepared) {
        // A new note left empty is dropped unsaved: answered all the same.
        if (memoData() && !session_.isEditMode)
            panel_.noteAnswered(session_.shownNote());
        if (then)
            then();
        return;
    }
    submitSave(std::move(*prepared), std::move(then), std::move(refused));
}

void EditorFlowController::writeAhead()
{
    if (inStore_ == 0)
        return;
    // An unchanged stored note builds nothing (and is not entered as viewed).
    if (session_.isEditMode && !session_.takeFieldChanges())
        return;
    std::optional<NoteEditSession::PreparedSave> prepared = session_.prepareSave(infoPanel_ != nullptr);
    panel_.removeAllUndo();
    if (prepared)
        submitSave(std::move(*prepared), {}, {});
}

void EditorFlowController::submitSave(NoteEditSession::PreparedSave prepared, std::function<void()> then,
                                      std::function<void()> refused)
{
    auto save = std::make_shared<NoteEditSession::PreparedSave>(std::move(prepared));
    // Behind the insert of the same new note: that insert's row is the one
    // to write (the writer runs them in order, so its idx is known by then).
    std::shared_ptr<const NoteEditSession::PreparedSave> inserting;
    if (!save->update) {
        if (insertInStore_ && insertInStore_->shownNote == save->shownNote)
            inserting = insertInStore_;
        insertInStore_ = save;
    }
    ++inStore_;
    QPointer<EditorFlowController> self(this);
    const std::function<void(Data_Note&)> renew = session_.services().renewAlarm;
    // The answer is taken by the application, not the editor: a change saved
    // after the main screen released the editor still renews its alarm and
    // reaches the lists.
    StoreWriter::shared().submit<bool>(
        QCoreApplication::instance(),
        [save, inserting](DBAccess& db) {
            if (inserting && inserting->note.idx() > 0) {
                save->update = true;
                save->note.setIdx(inserting->note.idx());
            }
            return NoteEditSession::writeSave(db, *save);
        },
        [self, save, renew, then = std::move(then), refused = std::move(refused)](bool ok) {
            if (self) {
                self->saveAnswered(*save, ok, then, refused);
                return;
            }
            if (!ok) {
                showMessage(QApplication::activeWindow(), QString(), LocalizedString(QStringLiteral("editor.saveFailed")),
                            LocalizedString(QStringLiteral("editor.ok")));
                return;
            }
            noteDataChanged = true;
            if (renew) {
                Data_Note stored = save->note;
                renew(stored);
            }
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
            NotificationCenter::defaultCenter().postNotification(kAutoSync);
        });
}

void EditorFlowController::saveAnswered(const NoteEditSession::PreparedSave& save, bool ok, const std::function<void()>& then,
                              const std::function<void()>& refused)
{
    if (--inStore_ == 0)
        insertInStore_.reset();
    const bool sameNote = session_.isShownNote(save);
    session_.finishSave(save, ok);
    if (!ok) {
        // Whatever waited for this save is refused with it; the text stays,
        // unless a delete goes on all the same: then the note goes with it.
        std::deque<WaitingSave> waiting;
        waiting.swap(waitingSaves_);
        if (!deleting_)
            reportSaveFailure();
        QPointer<EditorFlowController> self(this);
        if (refused)
            refused();
        for (WaitingSave& w : waiting)
            if (self && w.refused)
                w.refused();
        return;
    }
    if (sameNote) {
        // Only now may the files of pictures taken out of the note go; a
        // picture put in while the store worked is kept too.
        NoteContent::Body keep = save.body;
        keep.attachments += body_->content().attachments;
        panel_.settleAttachments(keep);
    }
    QPointer<EditorFlowController> self(this);
    panel_.noteAnswered(save.shownNote);
    if (self && then)
        then();
    if (self)
        runWaitingSaves();
}

void EditorFlowController::runWaitingSaves()
{
    QPointer<EditorFlowController> self(this);
    // A save that builds nothing answers at once: the next one's turn.
    while (self && inStore_ == 0 && !waitingSaves_.empty()) {
        WaitingSave next = std::move(waitingSaves_.front());
        waitingSaves_.pop_front();
        saveThen(std::move(next.then), std::move(next.refused));
    }
}

void EditorFlowController::doneEdit(bool end, std::function<void()> then, std::function<void()> refused)
{
    panel_.closeKeyboard();
    QPointer<EditorFlowController> self(this);
    saveThen(
        [self, end, then = std::move(then)] {
            if (!self)
                return;
            self->finishEditing(end);
            if (self && then)
                then();
        },
        std::move(refused));
}

void EditorFlowController::finishEditing(bool end)
{
    if (!end)
        return;
    done_->hide();
    add_->show();
    if (noteDataChanged) {
        panel_.post(EditorCode::SavedInFolder, session_.folderData() ? session_.folderData()->idx() : 0);
        if (infoPanel_ && memoData())
            infoPanel_->resetUI(*memoData());
        if (!fromRecentList_)
            panel_.post(EditorCode::ListReload, 0);
        noteDataChanged = false;
        editingNoteIdx = -1;
    }
    panel_.post(EditorCode::DoneEdit, 0);
}

void EditorFlowController::OnClose(std::function<void()> then, std::function<void()> refused)
{
    editingNoteIdx = -1;
    // The closing save may be the run's last (a quit): it goes to the store
    // now, behind any save under way, not once that one has answered.
    panel_.closeKeyboard();
    writeAhead();
    // After the save, so that a change saved only now is announced too.
    doneEdit(
        false,
        [this, then = std::move(then)] {
            if (session_.modifiedNoteForSync)
                NotificationCenter::defaultCenter().postNotification(kAutoSync);
            if (then)
                then();
        },
        std::move(refused));
}

void EditorFlowController::OnUserClose()
{
    isWhileClosing_ = true;
    editingNoteIdx = -1;
    doneEdit(
        true,
        [this] {
            if (session_.modifiedNoteForSync)
                NotificationCenter::defaultCenter().postNotification(kAutoSync);
            isShowedEditor_ = false;
            if (!session_.isSaveRecentNote && !gSettings.OPT_RECENTLISTMODE && noteDataChanged && memoData()) {
                const Data_Note viewed = *memoData();
                StoreWriter::shared().submit<bool>(nullptr, [viewed](DBAccess& db) {
                    if (!db.addRecentNote(viewed, false, false))
                        qCWarning(lcStore) << "the viewed note did not enter the recent list";
                    return true;
                });
                session_.isSaveRecentNote = true;
            }
            panel_.post(EditorCode::Close, fromRecentList_ ? 2 : 0);
        },
        // Nothing is lost: the editor stays open with the text.
        [this] { isWhileClosing_ = false; });
}

// ---- Previous and next ------------------------------------------------------------

void EditorFlowController::moveToNeighbour(int idx, bool forward)
{
    if (!session_.isEditMode) {
        showNeighbour(idx, forward);
        return;
    }
    // The save also asks the body whether it was edited, so typed text is
    // never left behind; an unchanged note is entered as viewed. The page
    // turns once the store took the save, and not at all when it refused.
    saveThen([this, idx, forward] {
        panel_.showEditingLook(false);
        showNeighbour(idx, forward);
    });
}

void EditorFlowController::showNeighbour(int idx, bool forward)
{
    if (idx != -1 && gDBAccess) {
        if (const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx))
            loadNoteData(*note);
    }
    turnPage(forward, {});
}

void EditorFlowController::OnPrevNote()
{
    moveToNeighbour(prevNoteIdx_, false);
}

void EditorFlowController::OnNextNote()
{
    moveToNeighbour(nextNoteIdx_, true);
}

void EditorFlowController::turnPage(bool forward, std::function<void()> done)
{
    if (!gSettings.animateTransitions || !view_.isVisible()) {
        if (done)
            done();
        return;
    }
    // A slide of the page stands in for the page curl.
    auto* a = new QPropertyAnimation(notePage_, "pos", &view_);
    a->setDuration(600);
    a->setEasingCurve(QEasingCurve::OutCubic);
    const QPoint home = frames_.page.topLeft();
    a->setStartValue(home + QPoint(forward ? 60 : -60, 0));
    a->setEndValue(home);
    connect(a, &QPropertyAnimation::finished, this, [done] {
        if (done)
            done();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Delete, share, lock ----------------------------------------------------------

void EditorFlowController::OnDelete()
{
    if (isShowActionSheet_)
        return;
    isShowActionSheet_ = true;
    const AlertQuestion sheet = destructiveSheet(LocalizedString(QStringLiteral("23_14")), LocalizedString(QStringLiteral("31_06")), settings_);
    showAlert(&view_, sheet, [this](int index, const QStringList&) { answerDelete(index); });
}

void EditorFlowController::answerDelete(int index)
{
    isShowActionSheet_ = false;
    if (index != 0 || !memoData() || !gDBAccess || deleting_)
        return;
    // The note is saved first (a new one gets its row); a refused save does
    // not stop the delete.
    deleting_ = true;
    saveThen([this] { deleteShownNote(); }, [this] { deleteShownNote(); });
}

void EditorFlowController::deleteShownNote()
{
    if (!memoData()) {
        deleting_ = false;
        return;
    }
    const Data_Note note = *memoData();
    if (note.idx() <= 0) {
        // Never stored (its save was refused): gone with this answer, and
        // not stored by the close or the save that follows.
        deleting_ = false;
        const QStringList files = session_.forgetUnstored();
        if (!files.isEmpty())
            StoreWriter::shared().submit<bool>(nullptr, [files](DBAccess& db) {
                db.removeFilesAfterCommit(files);
                return true;
            });
        panel_.noteAnswered(session_.shownNote());
        finishDelete(note);
        return;
    }
    // The store deletes on its writer; the note stays on screen until that
    // succeeded, and stays for good when it failed.
    StoreWriter::shared().submit<DeleteOutcome>(
        this, [note](DBAccess& db) { return NoteDeletion::deleteItems(db, {note}); },
        [this, note](DeleteOutcome o) {
            deleting_ = false;
            if (!o.ok) {
                showMessage(&view_, QString(), o.error, LocalizedString(QStringLiteral("editor.ok")));
                return;
            }
            finishDelete(note);
        });
}

void EditorFlowController::finishDelete(const Data_Note& note)
{
    noteDataChanged = true;
    panel_.post(EditorCode::Deleted, note.folderidx());
    // The user may have moved to another note while the store worked.
    if (!memoData() || memoData()->idx() != note.idx()) {
        NotificationCenter::defaultCenter().postNotification(kAutoSync);
        return;
    }
    // A roll handed the rule on while the delete was asked: the series goes
    // on in its newest copy, which the editor follows (a neighbour in the
    // list may be a copy a later roll already retired).
    if (handOverWaiting_ && handOverWaiting_->first == note.idx()) {
        const int to = std::exchange(handOverWaiting_, std::nullopt)->second;
        if (const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(to)) {
            session_.isEditMode = true;
            panel_.removeAllUndo();
            loadNoteData(*n);
            NotificationCenter::defaultCenter().postNotification(kAutoSync);
            return;
        }
    }
    if (nextNoteIdx_ != 0 && nextNoteIdx_ != -1) {
        if (const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(nextNoteIdx_)) {
            session_.isEditMode = true;
            loadNoteData(*n);
        }
    } else if (prevNoteIdx_ != 0 && prevNoteIdx_ != -1) {
        if (const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(prevNoteIdx_)) {
            session_.isEditMode = true;
            loadNoteData(*n);
        }
    } else {
        panel_.attachmentsGone();
        panel_.post(EditorCode::Close, 0);
        isShowedEditor_ = false;
    }
    NotificationCenter::defaultCenter().postNotification(kAutoSync);
}

void EditorFlowController::OnShare()
{
    if (isShowActionSheet_ || !memoData())
        return;
    isShowActionSheet_ = true;
    AlertQuestion sheet;
    sheet.style = AlertQuestion::Style::ActionSheet;
    sheet.buttons = {LocalizedString(QStringLiteral("32_11")), LocalizedString(QStringLiteral("32_12"))};
    sheet.anchor = QRect(share_->mapTo(view_.window(), QPoint()), share_->size());
    showAlert(&view_, sheet, [this](int index, const QStringList&) {
        isShowActionSheet_ = false;
        if (index != 0 && index != 1)
            return;
        panel_.showIndi(true);
        QTimer::singleShot(0, this, [this, index] {
            if (!memoData()) {
                panel_.showIndi(false);
                return;
            }
            QPointer<EditorFlowController> self(this);
            ShareContent content{memoData()->title(), body_->content(),
                                 ToolbarLook::noteFont(memoData()->fontidx(), memoData()->fontsize())};
            content.body.mapInfo = body_->mapInfo();
            companions_->share(&view_, index, content, [self] {
                if (self)
                    self->panel_.showIndi(false);
            });
        });
    });
}

void EditorFlowController::OnEditLock()
{
    if (!memoData())
        return;
    Data_Note& note = *session_.memoData();
    const bool wasLocked = note.editlock() != 0;
    note.setEditlock(wasLocked ? 0 : 1);
    showPopupMessage(LocalizedString(wasLocked ? QStringLiteral("31_03") : QStringLiteral("31_04")), &view_);
    applyEditLock();
    panel_.applyLook();
    session_.modifiedNote = true;
}

void EditorFlowController::applyEditLock()
{
    const bool locked = memoData() && memoData()->editlock() != 0;
    lock_->setSelected(locked);
    settings_->setEnabled(!locked);
    attach_->setEnabled(!locked);
    share_->setEnabled(true);
    panel_.closeKeyboard();   // neither a locked nor a just unlocked note keeps the keyboard
    body_->setReadOnly(locked);
    panel_.lockTagRow(locked);
}
