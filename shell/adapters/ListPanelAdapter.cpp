/*
 * Joins the ListView to the main screen in both directions. Calls from the main screen are passed
 * to the list, its top bar, its quick entry or its event handling, while the list's own reports
 * arrive through ListHost and go on to the delegate if one is set. The adapter creates the list
 * and deletes it, but holds it in a QPointer because a parent widget may destroy it first.
 * Keyboard notices and the folder settings popover are also handled here, with the list as the
 * context of their callbacks.
 */
#include "shell/adapters/ListPanelAdapter.h"

#include "shell/adapters/FolderChoosers.h"

#include "editor/content/SharedNoteFlags.h"
#include "list/view/ListTopBar.h"
#include "list/events/ListEvents.h"
#include "list/view/ListView.h"
#include "list/view/QuickEntry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folders/FolderSettingDlg.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/KeyboardModel.h"
#include "shell/main/MainView.h"
#include "model/Data_Folder.h"

namespace {

// The keyboard's height from its end frame (device portrait coordinates).
int keyboardHeightOf(const QRect& endFrame)
{
    // A frame 1024 high is a keyboard lying sideways in portrait coordinates, so its width is the
    // real height: 352 x 1024 gives 352, while 768 x 264 gives 264.
    return endFrame.height() == 1024 ? endFrame.width() : endFrame.height();
}

} // namespace

ListPanelAdapter::ListPanelAdapter()
{
    // The list receives this object as its host while the constructor is still running. delegate_
    // is already null by then, so a report sent this early is dropped in listResponse.
    list_ = new ListView(QRect(0, 0, 430, 1004), nullptr, this);
    list_->topBar()->setFolderChooser(std::make_shared<SettingsListFolderChooser>());
    // With list_ as the context, the connection ends with the list and the captured this is not
    // used after it.
    QObject::connect(list_, &ListView::listShown, list_, [this] { listResponse(12, 0, 0, 0); });
    observeKeyboard();
}

ListPanelAdapter::~ListPanelAdapter()
{
    // If a parent has already destroyed the list, the QPointer is null and the delete does
    // nothing.
    delete list_.data();
}

QWidget* ListPanelAdapter::view() { return list_; }
ListView* ListPanelAdapter::list() const { return list_; }

void ListPanelAdapter::observeKeyboard()
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // The list is the context: nothing arrives after it is gone.
    nc.addObserver(list_, KeyboardModel::kWillShow, [this](const Notification& n) {
        // The list is given the y of the keyboard's top edge, not its height: a list 1004 high and
        // a keyboard of 264 give 740.
        list_->keyboardWillShow(list_->height() - keyboardHeightOf(n.object.toRect()), 250);
    });
    // One hide notice drives both steps of the list, will and did, in that order.
    nc.addObserver(list_, KeyboardModel::kWillHide, [this](const Notification&) {
        list_->keyboardWillHide();
        list_->keyboardDidHide();
    });
}

void ListPanelAdapter::changeFolder(int folderIdx)
{
    // Set before the list changes folder, so a call back during the change already finds
    // hasCurrentFolder() true. Nothing here sets it back to false.
    hasFolder_ = true;
    list_->changeFolder(folderIdx);
}

// Asks the list itself; currentFolderVar_ is a separate value that the list stores through
// setCurrentFolderIdx and may differ.
int ListPanelAdapter::currentFolderIdx() const { return list_->folderIdx(); }

bool ListPanelAdapter::isCurrentFolderLocked() const
{
    // With no current folder the answer is false, the same as for an unlocked one.
    const std::shared_ptr<Data_Folder> f = list_->currentFolder();
    return f && f->lock();
}

void ListPanelAdapter::OnReloadList(bool needScroll, bool needRefreshNoteCount)
{
    list_->onReloadList(needScroll, needRefreshNoteCount);
}

void ListPanelAdapter::OnReloadFolderInfo(bool reload) { list_->onReloadFolderInfo(reload); }

void ListPanelAdapter::refreshCalendar() { list_->topBar()->refreshCalendar(); }
void ListPanelAdapter::reloadCalendar() { list_->topBar()->refreshCalendar(); }
void ListPanelAdapter::showCalendar(bool show) { list_->topBar()->showCalendar(show); }
void ListPanelAdapter::OnSearch() { list_->topBar()->OnSearch(); }

void ListPanelAdapter::resetTheme() { list_->resetTheme(); }
void ListPanelAdapter::closeKeyboard() { list_->closeKeyboard(); }
void ListPanelAdapter::OnAddNote() { list_->onAddNote(); }

// The row chosen in the folder panel's add menu.
void ListPanelAdapter::performAddByLongBtn(int row)
{
    // Before the first changeFolder there is no folder to add to, so the chosen row is ignored.
    if (hasFolder_)
        list_->topBar()->performAddByLongBtn(row);
}

void ListPanelAdapter::cancelQuicknote()
{
    // The list can be without a quick entry, so the pointer is checked here and in
    // enableQuickNote.
    if (QuickEntry* q = list_->quickEntry())
        q->cancelEdit();
}

void ListPanelAdapter::enableQuickNote(bool on)
{
    if (QuickEntry* q = list_->quickEntry())
        q->setEnable(on);
}

void ListPanelAdapter::selectNoteWithIdx(int noteIdx) { list_->selectNoteWithIdx(noteIdx); }
int ListPanelAdapter::getPrevNoteIdxWithNoteIdx(int noteIdx) { return list_->getPrevNoteIdx(noteIdx); }
int ListPanelAdapter::getNextNoteIdxWithNoteIdx(int noteIdx) { return list_->getNextNoteIdx(noteIdx); }
void ListPanelAdapter::resetSelectNote() { list_->resetSelectNote(); }
// Selects index -1 in place of a note; the animated flag has no effect.
void ListPanelAdapter::deselect(bool) { list_->selectNoteWithIdx(-1); }
void ListPanelAdapter::rotateScreen(bool isVertical) { list_->rotateScreen(isVertical); }

void ListPanelAdapter::statusBarTapped()
{
    if (scrollsToTop_ && list_)
        list_->scrollToTopOrToday();
}
void ListPanelAdapter::OnClose()
{
    list_->closeKeyboard();
    list_->topBar()->OnClose();
}

void ListPanelAdapter::listResponse(int code, int info, double info2, double info3)
{
    // Reports are dropped until setDelegate has been called with a delegate.
    if (delegate_)
        delegate_->Response_ListView(code, info, info2, info3);
}

void ListPanelAdapter::setNoteDataChanged(bool changed) { noteDataChanged = changed; }

int ListPanelAdapter::noFolderNoteCount() const { return gNoFolderNoteCount; }

void ListPanelAdapter::showKindMenu()
{
    // The add menu of six kinds, its rows enabled by the folder's kinds.
    list_->topBar()->OnAddDownNote();
}

Popover* ListPanelAdapter::settingsPopover() const { return settingsPopover_; }

// The index passed in is ignored: the settings are for the list's current folder. Nothing opens
// without a folder, while the top bar's popover is up, or while an earlier settings popover is
// still visible.
void ListPanelAdapter::openFolderSettings(int)
{
    const std::shared_ptr<Data_Folder> folder = list_->currentFolder();
    if (!folder || list_->topBar()->popoverVisible() || (settingsPopover_ && settingsPopover_->isVisible()))
        return;
    auto* dlg = new FolderSettingDlg(*folder, -1);
    auto* nav = new NavController(dlg);
    QWidget* anchor = list_->settingButton();
    // The button's rectangle is mapped to window coordinates, because the popover is presented
    // over the window and not inside the list.
    const QRect at(anchor->mapTo(list_->window(), QPoint()), anchor->size());
    Popover* pop = presentInPopover(nav, list_->window(), at, Popover::Arrow::Up);
    // A turn of the window moves the button: the settings go with it.
    pop->followWidget(anchor, Popover::Arrow::Up);
    // Deletion is deferred because the dismissal can start inside the dialog's own answer callback
    // below. settingsPopover_ becomes null by itself once the popover is deleted.
    QObject::connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    settingsPopover_ = pop;
    // The answer may come when the popover or the list is already gone, so the lambda holds
    // guarded pointers to both and not this.
    QPointer<Popover> guard(pop);
    QPointer<ListView> list(list_);
    dlg->setDelegate(list_, [list, guard](int code, int idx) {
        // The popover is dismissed before the list acts on the answer, so the list does its work
        // with the settings already told to close.
        if (guard)
            guard->dismiss();
        if (list)
            list->folderSettingAnswer(code, idx);
    });
}

bool ListPanelAdapter::dragInfo(int noteIdx, int folderIdx, int info, double x, double y)
{
    // Without a delegate the answer is false. The coordinates are narrowed from double to float
    // for the delegate.
    return delegate_ && delegate_->Response_ListViewDragInfo(noteIdx, folderIdx, info, float(x), float(y));
}

namespace {
// Where a popover of an item opened without a row points: the list's upper middle.
QRect itemAnchor(const QRect& row) { return row.isEmpty() ? QRect(100, 200, 230, 44) : row; }
} // namespace

void ListPanelAdapter::openEvent(const Data_Note& item, const QRect& anchor)
{
    // extratext3 goes in as the event's identifier, and duedate and createdate take the two places
    // where showEvent below passes the occurrence start twice.
    list_->events()->showEvent(item.extratext3(), item.duedate(), item.createdate(), itemAnchor(anchor));
}

void ListPanelAdapter::openReminder(const Data_Note& item, const QRect& anchor)
{
    list_->events()->showReminder(item.extratext3(), itemAnchor(anchor));
}

void ListPanelAdapter::addEvent(std::optional<double> day) { list_->events()->addEvent(day, QString()); }
void ListPanelAdapter::addReminder(std::optional<double> day) { list_->events()->addReminder(day, QString()); }

void ListPanelAdapter::refuseCalendarChange() { list_->events()->canModificationCalendar(false); }

// Uses the day selected in the list's calendar; an empty optional is passed on as it is.
void ListPanelAdapter::addEventFromNote() { addEvent(list_->selectedCalendarDate()); }
void ListPanelAdapter::addReminderFromNote() { addReminder(list_->selectedCalendarDate()); }

// The result of the first lookup decides: true ends the call, while false, or no recorded start,
// leads to a second lookup by identifier alone.
void ListPanelAdapter::showEvent(const QString& identifier, std::optional<double> occurrenceStart, const QRect& rect)
{
    // The occurrence recorded; one gone since (moved or removed) leaves the event's first.
    if (occurrenceStart && list_->events()->showEvent(identifier, occurrenceStart, occurrenceStart, rect))
        return;
    list_->events()->showEvent(identifier, std::nullopt, std::nullopt, rect);
}

void ListPanelAdapter::showReminder(const QString& identifier, const QRect& rect)
{
    list_->events()->showReminder(identifier, rect);
}

// When the list is gone the answer is true at once, so the caller still gets its reply.
void ListPanelAdapter::checkCurrentLoadedFolderIsValid(std::function<void(bool)> answer)
{
    if (list_)
        list_->checkCurrentLoadedFolderIsValid(std::move(answer));
    else
        answer(true);
}
