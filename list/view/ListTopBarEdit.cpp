// Edit mode: its buttons, the delete sheets and the move to a folder.

#include "list/view/ListTopBar.h"

#include "list/menus/ListMenuRules.h"

#include "list/events/CalendarReloadFlags.h"
#include "list/view/ListFolderChooser.h"
#include "list/view/ListHost.h"
#include "list/view/ListView.h"
#include "list/view/QuickEntry.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

namespace {

void postAfterEdit()
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
    nc.postNotification(QStringLiteral("NOTI_REQALLNOTECOUNT_EVENT"));
}

} // namespace

void ListTopBar::setFolderChooser(std::shared_ptr<ListFolderChooser> chooser) { chooser_ = std::move(chooser); }

void ListTopBar::OnEditList()
{
    const int type = v_.folderData_ ? v_.folderData_->type() : 0;
    // For a folder of type -3 whose content may not be changed, the button does nothing, and the
    // host gets no report either.
    if (platformVersion >= 5 && type == -3 && !v_.allowsContentModifications_)
        return;
    editNoteList(!v_.isEdit_);
    v_.host_->listResponse(6, 0, 0, 0);
}

// Switches edit mode on or off. The quick entry, the top button and the add button are disabled
// while it is on. Leaving it reloads the list, so callers that leave through here need no reload
// of their own.
void ListTopBar::editNoteList(bool on)
{
    // The list's own part: selection, rows, the four buttons and the hidden ones.
    v_.setEditMode(on);
    if (v_.quickNoteView_)
        v_.quickNoteView_->setEnable(!on);
    if (v_.btnTop_)
        v_.btnTop_->setEnabled(!on);
    v_.addBtn_->setEnabled(!on);
    if (on) {
        for (DrawnButton* b : {v_.selectDeleteBtn_, v_.selectMoveBtn_, v_.selectCancelBtn_, v_.deleteCompletedBtn_}) {
            QFont f = FunctionAppearance::defaultFontWithSize(16);
            f.setBold(true);
            b->setTitleFont(f);
            b->setAdjustsFontSizeToFitWidth(true);
            b->setContentLeftAligned(false);
            b->setTitleInsets(QMarginsF(0, 0, 0, 0));
            b->setAdjustsImageWhenDisabled(false);
        }
        // Marks left from an earlier edit session would otherwise be picked up by
        // EditOps::selectedItems and deleted or moved with the new choice.
        for (Data_Note& n : v_.noteArray_)
            n.setIsSelected(false);
    } else {
        const int type = v_.folderData_ ? v_.folderData_->type() : 0;
        // Folders of type -3 or -4 and the folder with idx -2 keep the view button disabled after
        // edit mode as well.
        v_.btnView_->setEnabled(!(type == -3 || type == -4 || v_.folderIdx_ == -2));
        v_.ignoreRefreshReloadlist_ = false;
        v_.onReloadList(false, true);
    }
    // The orientation is unchanged; the call serves to lay the panel out again for the buttons now
    // shown or hidden.
    v_.rotateScreen(v_.isVertical_);
}

// Asks before deleting. The tag goes on to runDelete unchanged: 2 stands for the selected items, 3
// for the completed ones.
void ListTopBar::askDelete(int tag, QWidget* from)
{
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    if (tag == 2)
        q.title = LocalizedString(QStringLiteral("23_06"));
    // The order matters: index 0 deletes and index 1 cancels, and both the two indexes below and
    // the answer's test for 0 rely on it.
    q.buttons = {LocalizedString(tag == 2 ? ListMenuRules::deleteSelectedKey(v_.selectNoteCount_)
                                          : QStringLiteral("21_14")),
                 LocalizedString(QStringLiteral("31_06"))};
    q.destructiveIndex = 0;
    q.cancelIndex = 1;
    if (from)
        q.anchor = QRect(from->mapTo(from->window(), QPoint(0, 0)), from->size());
    showAlert(&v_, q, [this, tag](int index, const QStringList&) {
        if (index == 0)
            runDelete(tag);
    });
}

void ListTopBar::OnSelectDelete() { askDelete(2, v_.selectDeleteBtn_); }

void ListTopBar::OnDeleteCompletedTask(QWidget* from) { askDelete(3, from); }

void ListTopBar::runDelete(int tag)
{
    CalendarReloadFlags::setBoth();
    v_.ignoreRefreshReloadlist_ = true;
    // The items are copied before the job starts, so the worker does not touch noteArray_, which
    // may be reloaded meanwhile.
    const QList<Data_Note> items =
        tag == 2 ? EditOps::selectedItems(v_.noteArray_) : EditOps::completedItems(v_.noteArray_);
    // Shared by both lambdas: the worker fills it, the finishing step reads it, and it lives until
    // the last of them is gone.
    auto result = std::make_shared<EditResult>();
    QPointer<ListView> list(&v_);
    v_.loader_->runOnWorker([items, result] { *result = EditOps::deleteItems(items); },
                            [this, list, result, tag] {
                                // The list owns this bar, so when the list is gone neither this
                                // nor v_ may be touched.
                                if (!list)
                                    return;
                                // Deleting the selection leaves edit mode even when nothing was
                                // deleted. Deleting completed items leaves it only if at least one
                                // went: with 0 deleted the user stays where they were.
                                const bool leave = tag == 2 || result->deleted > 0;
                                v_.ignoreRefreshReloadlist_ = false;
                                finishEdit(*result, leave);
                            });
}

void ListTopBar::finishEdit(const EditResult& r, bool leaveEdit)
{
    // The host and the calendar hear of the edit only when the store really changed.
    if (r.deleted > 0 || r.moved > 0) {
        v_.host_->listResponse(5, 0, 0, 0);
        v_.host_->setNoteDataChanged(true);
        refreshCalendar();
    }
    // editNoteList(false) reloads by itself, so the direct reload is needed only when edit mode
    // was already off.
    if (leaveEdit && v_.isEdit_)
        editNoteList(false);
    else if (leaveEdit)
        v_.onReloadList(false, true);
    if (r.moved == 0)
        postAfterEdit();
    // Comes after the refresh, so a job that failed halfway shows the list as it now is behind the
    // message.
    if (!r.ok) {
        showMessage(&v_, LocalizedString(QStringLiteral("list_edit_failed_title")), r.error,
                    LocalizedString(QStringLiteral("list_edit_ok")));
    }
    if (onEditDone)
        onEditDone(r);
}

void ListTopBar::OnSelectMove()
{
    if (!chooser_)
        return;
    QWidget* content = chooser_->makeChooser([this](int code, int folderIdx) { Response_EditFolderList(code, folderIdx); });
    // The chooser's own navigation bar carries its title; a popover title would be a second one.
    showPopover(content, QString(), v_.selectMoveBtn_, v_.selectMoveBtn_->rect());
}

void ListTopBar::Response_EditFolderList(int code, int folderIdx)
{
    if (code == 1) {
        // Only the idx numbers go to the worker; the notes themselves stay with the list.
        QList<int> idxs;
        for (const Data_Note& n : EditOps::selectedItems(v_.noteArray_))
            idxs << n.idx();
        auto result = std::make_shared<EditResult>();
        // Taken when the folder is chosen, so a busy worker does not shift the time given to the
        // moved notes.
        const double now = Clock::now();
        QPointer<ListView> list(&v_);
        v_.loader_->runOnWorker([idxs, folderIdx, now, result] { *result = EditOps::moveNotes(idxs, folderIdx, now); },
                                [this, list, result] {
                                    if (!list)
                                        return;
                                    // Edit mode ends whether or not the move succeeded; a failure
                                    // is reported further down.
                                    if (v_.isEdit_)
                                        editNoteList(false);
                                    v_.host_->setNoteDataChanged(true);
                                    v_.onReloadList(true, false);
                                    v_.host_->listResponse(5, 0, 0, 0);
                                    // An open month calendar no longer marks the
                                    // notes moved out of the folder shown.
                                    if (result->moved > 0)
                                        refreshCalendar();
                                    if (!result->ok)
                                        showMessage(&v_, LocalizedString(QStringLiteral("list_edit_failed_title")),
                                                    result->error, LocalizedString(QStringLiteral("list_edit_ok")));
                                    if (onEditDone)
                                        onEditDone(*result);
                                });
    }
    // Reached for every code, and without waiting for the store job: the chooser closes at once
    // and the list follows when the move is done.
    dismissPopover();
}
