#include "settings/folderlist/FolderListEditor.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"

FolderListEditor::FolderListEditor(Mode mode, int selIdx, Respond respond)
    : mode_(mode), selIdx_(selIdx), preSelIdx_(mode == Mode::Chooser ? selIdx : -1), respond_(std::move(respond))
{
}

FolderListEditor FolderListEditor::makeEditor(Respond respond, const std::function<void()>& setListRefresh)
{
    FolderListEditor e(Mode::Editor, 0, std::move(respond));
    if (gDBAccess->checkDuplicateOrderIdx() && setListRefresh)
        setListRefresh();
    e.reload();
    return e;
}

FolderListEditor FolderListEditor::makeChooser(int selIdx, Respond respond)
{
    FolderListEditor e(Mode::Chooser, selIdx, std::move(respond));
    e.reload();
    return e;
}

void FolderListEditor::reload()
{
    gDBAccess->reloadFolderList();
    list_ = gDBAccess->getFolderList();
}

int FolderListEditor::rowCount() const
{
    return FolderListRows::rowCount(mode_, int(list_.size()));
}

FolderListEditor::FolderRef FolderListEditor::folderAtRow(int row) const
{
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
    const FolderRef f = folderAtRow(row);
    return mode_ == Mode::Chooser && f && FolderListRows::chooserCanSelect(row, f->type());
}

int FolderListEditor::checkedRow() const
{
    if (mode_ != Mode::Chooser)
        return -1;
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

int FolderListEditor::addSeparator(bool fromTwoButtonSheet)
{
    const int idx = gDBAccess->insertFolderWithTitle({}, {}, {}, 0, 0, false, 0, 0, 0, 0, 0, 0, true, -2, 0, 0);
    if (idx < 0)
        return -1;
    reload();
    if (fromTwoButtonSheet)
        changeFolderList_ = true;
    if (respond_)
        respond_(4, 0);
    // The new separator is last; in the chooser the root adds one row.
    return FolderListRows::rowOfPosition(mode_, int(list_.size()) - 1);
}

bool FolderListEditor::moveRow(int from, int to)
{
    if (list_.isEmpty() || !canMoveRow(from) || !canMoveRow(to))
        return false;
    const FolderRef a = folderAtRow(from);
    const FolderRef b = folderAtRow(to);
    gDBAccess->changeOrderFolderFromOrderIdx(a->orderidx(), b->orderidx());
    reload();
    changeFolderList_ = true;
    if (respond_)
        respond_(4, 0);
    return true;
}

FolderListEditor::DeleteGate FolderListEditor::beginDelete(int row)
{
    if (!canDeleteRow(row))
        return DeleteGate::Nothing;
    const FolderRef f = folderAtRow(row);
    willDeleteRow_ = row;
    willDeleteFolderIdx_ = f ? f->idx() : -1;
    if (f && f->lock() && gSettings.OPT_PASSCODELOCK.size() == 4)
        return DeleteGate::AskPasscode;
    return DeleteGate::Confirm;
}

bool FolderListEditor::passcodeAnswered(int result, int extraInfo)
{
    if (result == 1 && extraInfo == 1 && willDeleteFolderIdx_ != -1)
        return true;
    cancelDelete();
    return false;
}

FolderListEditor::Confirmation FolderListEditor::confirmation(QString* sheetTitle)
{
    const FolderRef f = willDeleteFolderIdx_ > 0 ? gDBAccess->getFolderWithIdx(willDeleteFolderIdx_) : nullptr;
    if (!f || f->idx() != willDeleteFolderIdx_) {
        cancelDelete();
        return Confirmation::None;
    }
    if (FolderListRows::isSeparator(f->type()))
        return Confirmation::AtOnce;
    const QString key = FolderListRows::isMirror(f->type()) ? QStringLiteral("108_05") : QStringLiteral("20_01");
    if (sheetTitle)
        *sheetTitle = LocalizedString(key).replace(QStringLiteral("%@"), f->title());
    return FolderListRows::isMirror(f->type()) ? Confirmation::MirrorSheet : Confirmation::FolderSheet;
}

bool FolderListEditor::deletePending(bool withNotes)
{
    const int idx = willDeleteFolderIdx_;
    const FolderRef f = idx > 0 ? gDBAccess->getFolderWithIdx(idx) : nullptr;
    if (!f || f->idx() != idx) {
        cancelDelete();
        return false;
    }
    if (!gDBAccess->beginTransaction()) {
        cancelDelete();
        return false;
    }
    const bool deleted = gDBAccess->deleteFolderByData(f.get(), withNotes);
    if (!deleted || !gDBAccess->endTransaction()) {
        if (gDBAccess->transactionDepth() > 0)
            gDBAccess->rollbackTransaction();
        cancelDelete();
        reload();
        return false;
    }
    gDBAccess->requestCompaction();   // compacted at close, not while the user waits
    changeFolderList_ = true;
    reload();
    willDeleteRow_ = -1;
    willDeleteFolderIdx_ = -1;
    if (respond_)
        respond_(3, idx);
    return true;
}

void FolderListEditor::cancelDelete()
{
    willDeleteRow_ = -1;
    willDeleteFolderIdx_ = -1;
}

void FolderListEditor::folderSettingsAnswered(int code)
{
    if (code != 1 && code != 2)
        return;
    changeFolderList_ = true;
    reload();
    if (respond_)
        respond_(code == 1 ? 3 : 7, 0);
}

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
    selIdx_ = folderAtRow(row)->idx();
    return true;
}

std::pair<int, int> FolderListEditor::done()
{
    int code = 0;
    if (mode_ == Mode::Editor)
        code = changeFolderList_ ? 2 : 0;
    else
        code = selIdx_ != preSelIdx_ ? 1 : 0;
    if (respond_)
        respond_(code, selIdx_);
    return {code, selIdx_};
}
