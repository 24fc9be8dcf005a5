/*
 * Carries out the adding, moving, deleting and ticking of folders over list_, taken from the
 * store's cache by reload(). A write goes through submit(), which counts it in writesPending_ and
 * hands it to the writer; its result returns through Context to settled(), which runs that
 * action's follow-up or, on failure, reloads and alerts. A delete runs in steps that share
 * willDeleteFolderIdx_: beginDelete(), passcodeAnswered() if the gate asked for it,
 * confirmation(), then deletePending(). done() waits for the count to reach zero before
 * answerDone() reports to the owner.
 */
#include "settings/folderlist/FolderListEditor.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/FolderListChange.h"
#include "store/NewNoteFolder.h"
#include "store/StoreWriter.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

// A QObject so that a QPointer to it turns null when the editor is destroyed. It lives on the
// heap, so its address stays the same when the editor itself is moved.
struct FolderListEditor::Context : QObject {
    FolderListEditor* owner = nullptr;
};

// preSelIdx_ keeps the opening choice for answerDone() to compare with; an editor has none and
// gets -1.
FolderListEditor::FolderListEditor(Mode mode, int selIdx, Respond respond)
    : context_(std::make_unique<Context>()), mode_(mode), selIdx_(selIdx),
      preSelIdx_(mode == Mode::Chooser ? selIdx : -1), respond_(std::move(respond))
{
    context_->owner = this;
}

FolderListEditor::FolderListEditor(FolderListEditor&& o) noexcept
    : context_(std::move(o.context_)), listener_(std::move(o.listener_)),
      setListRefresh_(std::move(o.setListRefresh_)), writesPending_(o.writesPending_), mode_(o.mode_),
      selIdx_(o.selIdx_), preSelIdx_(o.preSelIdx_), changeFolderList_(o.changeFolderList_),
      willDeleteRow_(o.willDeleteRow_), willDeleteFolderIdx_(o.willDeleteFolderIdx_), list_(std::move(o.list_)),
      respond_(std::move(o.respond_))
{
    // Results still on their way hold the Context, not the editor, so pointing owner here makes
    // them arrive at the new object. The moved-from editor is left with a null context_.
    if (context_)
        context_->owner = this;
}

// Defined here because the unique_ptr needs the complete Context to delete it, and the header only
// declares that type.
FolderListEditor::~FolderListEditor() = default;

FolderListEditor FolderListEditor::makeEditor(Respond respond, std::function<void()> setListRefresh)
{
    // The 0 stays in selIdx_, since tickRow() refuses in this mode; it is the info sent with the
    // editor's Done.
    FolderListEditor e(Mode::Editor, 0, std::move(respond));
    e.setListRefresh_ = std::move(setListRefresh);
    e.reload();
    return e;
}

FolderListEditor FolderListEditor::makeChooser(int selIdx, Respond respond)
{
    FolderListEditor e(Mode::Chooser, selIdx, std::move(respond));
    e.reload();
    return e;
}

void FolderListEditor::submit(Write write, std::function<Outcome(DBAccess&)> work, Stored stored, Orphaned orphaned)
{
    ++writesPending_;
    // Taken on the calling side; the result handler tests it before touching the editor, which may
    // be gone by then.
    QPointer<Context> context(context_.get());
    // The editor settles the write while it lives. Closed meanwhile (its
    // popover dismissed some other way than Done), a stored write still
    // reaches the owner, so that the folder panel shows what is stored.
    if (mode_ != Mode::Editor)
        orphaned = nullptr;   // a chooser's owner may be gone with it
    // The application object is passed rather than the editor's Context, because the handler has
    // work to do even after the editor has closed.
    StoreWriter::shared().submit<Outcome>(
        QCoreApplication::instance(), std::move(work),
        [context, write, stored = std::move(stored), orphaned = std::move(orphaned)](Outcome outcome) {
            // A separator is a folder of the list too: its place on the panel
            // shows at once, whether Edit Folders or a chooser added it.
            if (outcome.ok && write == Write::Separator)
                FolderListChange::post();
            if (context)
                context->owner->settled(write, outcome, stored);
            else if (outcome.ok && orphaned)
                orphaned(outcome);
        });
}

// Copies respond_ and the two numbers into the returned function, which runs when the editor no
// longer exists and so must not capture this.
FolderListEditor::Orphaned FolderListEditor::answerOwner(int code, int info) const
{
    return [respond = respond_, code, info](const Outcome&) {
        if (respond)
            respond(code, info);
    };
}

void FolderListEditor::settled(Write write, const Outcome& outcome, const Stored& stored)
{
    // Counted down before the follow-up runs, so the test at the end sees only the writes still
    // out. With Done asked and two writes pending, the first success leaves 1 and sends nothing;
    // the second leaves 0 and answers.
    --writesPending_;
    if (outcome.ok) {
        stored(*this, outcome);
    } else {   // a failed repair is said too; the next opening tries again
        // Forgets a Done that was waiting, so a later success among the queued writes does not
        // send it; the user has to press Done again.
        doneAsked_ = false;
        // What is stored is what the rows show, whatever was shown meanwhile.
        reload();
        rowsChanged(-1);
        if (listener_.writeFailed)
            listener_.writeFailed(write == Write::Delete ? QStringLiteral("fl_delete_failed")
                                                         : QStringLiteral("store_write_failed"));
    }
    if (doneAsked_ && writesPending_ == 0)
        answerDone();
}

void FolderListEditor::rowsChanged(int scrollToRow)
{
    if (listener_.rowsChanged)
        listener_.rowsChanged(scrollToRow);
}

void FolderListEditor::repairOrder()
{
    if (mode_ != Mode::Editor)
        return;
    submit(
        Write::Repair,
        [](DBAccess& db) {
            const DBAccess::OrderRepair repair = db.checkDuplicateOrderIdx();   // one transaction of its own
            Outcome o;
            // Finding nothing to repair still counts as ok; the separate changed flag keeps that
            // case from refreshing anything.
            o.ok = repair != DBAccess::OrderRepair::Failed;
            o.changed = repair == DBAccess::OrderRepair::Repaired;
            return o;
        },
        [](FolderListEditor& e, const Outcome& o) {
            if (!o.changed)
                return;
            if (e.setListRefresh_)
                e.setListRefresh_();
            e.reload();
            e.rowsChanged(-1);
        },
        [refresh = setListRefresh_](const Outcome& o) {
            if (o.changed && refresh)
                refresh();
        });
}

void FolderListEditor::reload()
{
    // The cache is filled first, then given its overdue counts, and then taken into list_. Row
    // numbers noted before this call may mean other folders afterwards, which is why pending work
    // is kept by idx.
    gDBAccess->reloadFolderList();
    // The cache's folders are the folder panel's too (its tiles are made from
    // them again on a turn): they carry their overdue counts, as after the
    // panel's own reload.
    gDBAccess->setOverdueCountOfFolderArray();
    list_ = gDBAccess->getFolderList();
}

int FolderListEditor::rowCount() const
{
    return FolderListRows::rowCount(mode_, int(list_.size()));
}

FolderListEditor::FolderRef FolderListEditor::folderAtRow(int row) const
{
    // Both the row and the position it maps to are checked, so a row outside the list gives null
    // instead of a neighbouring folder.
    const int pos = FolderListRows::positionOfRow(mode_, row);
    if (row < 0 || pos < 0 || pos >= list_.size())
        return nullptr;
    return list_[pos];
}

QString FolderListEditor::rowTitle(int row) const
{
    const FolderRef f = folderAtRow(row);
    return f ? FolderListRows::title(mode_, *f, FolderListRows::positionOfRow(mode_, row)) : QString();
}

bool FolderListEditor::canSelectRow(int row) const
{
    // The chooser's rows start at the root, so a row number is also the list position that
    // chooserCanSelect() expects.
    const FolderRef f = folderAtRow(row);
    return mode_ == Mode::Chooser && f && FolderListRows::chooserCanSelect(row, f->type());
}

int FolderListEditor::checkedRow() const
{
    if (mode_ != Mode::Chooser)
        return -1;
    // Every row below rowCount() has a folder, so the result needs no null test. A selIdx_ that is
    // not in the list gives -1.
    for (int r = 0; r < rowCount(); ++r)
        if (folderAtRow(r)->idx() == selIdx_)
            return r;
    return -1;
}

QString FolderListEditor::mirrorButtonText(bool remindersGranted)
{
    return remindersGranted ? QStringLiteral(" %1 ").arg(LocalizedString(QStringLiteral("108_26")))
                            : LocalizedString(QStringLiteral("108_27"));
}

void FolderListEditor::addSeparator(bool fromTwoButtonSheet)
{
    submit(
        Write::Separator,
        [](DBAccess& db) {
            Outcome o;
            o.ok = StoreWriter::inTransaction(db, [&] {
                return db.insertFolderWithTitle({}, {}, {}, 0, 0, false, 0, 0, 0, 0, 0, 0, true, -2, 0, 0) >= 0;
            });
            return o;
        },
        [fromTwoButtonSheet](FolderListEditor& e, const Outcome&) {
            e.reload();
            // In the editor this flag decides whether Done later sends 2 or 0; the 4 below goes
            // out either way.
            if (fromTwoButtonSheet)
                e.changeFolderList_ = true;
            if (e.respond_)
                e.respond_(4, 0);
            // The new separator is last; in the chooser the root adds one row.
            e.rowsChanged(FolderListRows::rowOfPosition(e.mode_, int(e.list_.size()) - 1));
        },
        answerOwner(4, 0));
}

bool FolderListEditor::moveRow(int from, int to)
{
    if (list_.isEmpty() || from == to || !canMoveRow(from) || !canMoveRow(to))
        return false;
    // Both folders are read by idx before list_ is reordered, since the same row numbers point
    // elsewhere afterwards. With rows A, B, C, moving row 0 to row 2 shows B, C, A and asks the
    // store to move A to C.
    const int moved = folderAtRow(from)->idx();
    const int target = folderAtRow(to)->idx();
    // The row stays where the user put it while the store catches up.
    list_.move(FolderListRows::positionOfRow(mode_, from), FolderListRows::positionOfRow(mode_, to));
    submit(
        Write::Move,
        [moved, target](DBAccess& db) {
            Outcome o;
            // The folders as stored now: a move queued behind another sees
            // the earlier one done. Only the rows the user moved take new
            // numbers; hidden calendar and reminder-list folders keep theirs.
            o.ok = StoreWriter::inTransaction(db, [&] { return db.moveFolderInList(moved, target); });
            return o;
        },
        [](FolderListEditor& e, const Outcome&) {
            e.reload();
            e.changeFolderList_ = true;
            if (e.respond_)
                e.respond_(4, 0);
            e.rowsChanged(-1);
        },
        answerOwner(4, 0));
    return true;
}

FolderListEditor::DeleteGate FolderListEditor::beginDelete(int row)
{
    if (!canDeleteRow(row))
        return DeleteGate::Nothing;
    const FolderRef f = folderAtRow(row);
    willDeleteRow_ = row;
    // The idx identifies the folder through the later steps, during which a finished write may
    // reload the list and shift the rows.
    willDeleteFolderIdx_ = f ? f->idx() : -1;
    // A locked folder asks for the keypad only when a passcode of exactly four characters is set;
    // otherwise the delete goes straight to the confirmation.
    if (f && f->lock() && gSettings.OPT_PASSCODELOCK.size() == 4)
        return DeleteGate::AskPasscode;
    return DeleteGate::Confirm;
}

// Both numbers must be 1 and a delete must still be pending. Any other answer forgets the pending
// delete, so it cannot be confirmed later by mistake.
bool FolderListEditor::passcodeAnswered(int result, int extraInfo)
{
    if (result == 1 && extraInfo == 1 && willDeleteFolderIdx_ != -1)
        return true;
    cancelDelete();
    return false;
}

FolderListEditor::Confirmation FolderListEditor::confirmation(QString* sheetTitle)
{
    // Looked up again by idx, as the folder may have gone since beginDelete(). An idx of 0 or
    // below counts as nothing pending, and a lookup that returns a different folder counts as
    // gone.
    const FolderRef f = willDeleteFolderIdx_ > 0 ? gDBAccess->getFolderWithIdx(willDeleteFolderIdx_) : nullptr;
    if (!f || f->idx() != willDeleteFolderIdx_) {
        cancelDelete();
        return Confirmation::None;
    }
    // A separator needs no question, so sheetTitle is left untouched.
    if (FolderListRows::isSeparator(f->type()))
        return Confirmation::AtOnce;
    const QString key = FolderListRows::isMirror(f->type()) ? QStringLiteral("108_05") : QStringLiteral("20_01");
    if (sheetTitle)
        *sheetTitle = LocalizedString(key).replace(QStringLiteral("%@"), f->title());
    return FolderListRows::isMirror(f->type()) ? Confirmation::MirrorSheet : Confirmation::FolderSheet;
}

bool FolderListEditor::deletePending(bool withNotes)
{
    // Copied first, because cancelDelete() resets the member to -1.
    const int idx = willDeleteFolderIdx_;
    cancelDelete();   // the writer has it now
    if (idx <= 0)
        return false;
    submit(
        Write::Delete,
        [idx, withNotes](DBAccess& db) {
            Outcome o;
            o.ok = StoreWriter::inTransaction(db, [&] {
                // Read again inside the transaction, since a write queued earlier may have removed
                // the folder. A missing folder makes the work fail, which leads to the delete
                // alert.
                const FolderRef f = db.getFolderWithIdx(idx);
                return f && f->idx() == idx && db.deleteFolderByData(f.get(), withNotes);
            });
            if (o.ok)
                db.requestCompaction();   // compacted at close, not while the user waits
            return o;
        },
        [idx](FolderListEditor& e, const Outcome&) {
            NewNoteFolder::folderDeleted(idx);
            e.changeFolderList_ = true;
            e.reload();
            if (e.respond_)
                e.respond_(3, idx);
            e.rowsChanged(-1);
        },
        [idx, answer = answerOwner(3, idx)](const Outcome& o) {
            // The same notice as in the follow-up above, needed here because that one does not run
            // once the editor is gone.
            NewNoteFolder::folderDeleted(idx);
            answer(o);
        });
    return true;
}

void FolderListEditor::cancelDelete()
{
    willDeleteRow_ = -1;
    willDeleteFolderIdx_ = -1;
}

// Code 1 goes to the owner as 3 and code 2 as 7, both with info 0. The listener is not called
// here.
void FolderListEditor::folderSettingsAnswered(int code)
{
    if (code != 1 && code != 2)
        return;
    changeFolderList_ = true;
    reload();
    if (respond_)
        respond_(code == 1 ? 3 : 7, 0);
}

// Sends nothing to the owner now; the change is reported when Done answers 2.
void FolderListEditor::mirrorListAnswered(int code)
{
    if (code != 1)
        return;
    changeFolderList_ = true;
    reload();
}

bool FolderListEditor::tickRow(int row)
{
    if (!canSelectRow(row))
        return false;
    // Only the local choice changes; the owner learns of it from Done.
    selIdx_ = folderAtRow(row)->idx();
    return true;
}

void FolderListEditor::done()
{
    doneAsked_ = true;
    if (writesPending_ == 0)
        answerDone();
}

void FolderListEditor::answerDone()
{
    // Cleared before the owner is called, so one Done gives one answer.
    doneAsked_ = false;
    int code = 0;
    if (mode_ == Mode::Editor)
        code = changeFolderList_ ? 2 : 0;
    else
        code = selIdx_ != preSelIdx_ ? 1 : 0;
    if (respond_)
        respond_(code, selIdx_);
}
