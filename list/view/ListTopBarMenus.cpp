// The top bar's menus and their answers, the month calendar and the close.

#include "list/view/ListTopBar.h"

#include "calendar/month/CalendarView.h"
#include "list/menus/ListMenuRules.h"
#include "list/view/ListFolderChooser.h"
#include "list/view/ListHost.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/Popover.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

ListTopBar::ListTopBar(ListView& list) : v_(list) {}

ListTopBar::~ListTopBar()
{
    // Deleted at once instead of later, because the menu shown in it has this object as its
    // delegate.
    if (popover_)
        delete popover_.data();
}

QuickNoteView* ListTopBar::bar() const { return v_.quickNoteView_ ? v_.quickNoteView_->bar() : nullptr; }

bool ListTopBar::popoverVisible() const { return popover_ && popover_->isOpen(); }

// Closes the popover from code. The pointer is cleared before dismiss() so that the handler set in
// showMenu no longer recognises its popover and does not answer -1. After a choice of row 2, for
// example, the menu answers 2 and no -1 follows.
void ListTopBar::dismissPopover()
{
    if (popover_) {
        Popover* p = popover_;
        popover_ = nullptr;
        popoverMenu_ = -1;
        p->dismiss();
    }
}

void ListTopBar::showPopover(QWidget* content, const QString& title, QWidget* anchor, const QRect& local)
{
    // At most one popover is open; an earlier one closes without an answer.
    dismissPopover();
    QWidget* window = v_.window();
    auto* pop = new Popover(content, window);
    popover_ = pop;
    pop->setTitle(title);
    QObject::connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    // The anchor's local rectangle is translated to the window, in which the popover is placed.
    const QRect r(anchor->mapTo(window, local.topLeft()), local.size());
    pop->presentFromRect(r, Popover::Arrow::Up);
    // A turn of the window moves the button: the menu goes with it.
    pop->followWidget(anchor, Popover::Arrow::Up, local);
}

// Opens a PopupMenuCtrl with this object as its delegate. The meaning of extra depends on the
// menu: the second sort value for sorting, the mask of allowed kinds for the add and quick entry
// menus, -1 for the view menu.
void ListTopBar::showMenu(int type, int preSelected, int extra, QWidget* anchor, const QRect& local)
{
    auto* menu = new PopupMenuCtrl(type, preSelected, extra);
    menu->setDelegate(this);
    showPopover(menu, menu->title(), anchor, local);
    // Set after showPopover, which resets it to -1 when it closes an earlier popover.
    popoverMenu_ = type;
    // Closed without a choice: the menu answers -1.
    QObject::connect(popover_.data(), &Popover::dismissed, menu, [this, type, pop = popover_.data()] {
        // Still equal only when the popover was closed from outside, not through dismissPopover
        // and not replaced by a newer one.
        if (popover_ == pop) {
            popover_ = nullptr;
            popoverMenu_ = -1;
            Response_PopupMenuCtrl(type, -1);
        }
    });
}

void ListTopBar::OnSort()
{
    // A second tap while a popover is open does nothing, and without a folder there is no order to
    // show.
    if (popoverVisible() || !v_.folderData_)
        return;
    showMenu(ListMenuRules::kSortMenu, v_.folderData_->listorder(), v_.folderData_->listorder2(), v_.btnSort_,
             v_.btnSort_->rect());
}

void ListTopBar::OnView()
{
    if (popoverVisible() || !v_.folderData_)
        return;
    showMenu(ListMenuRules::kViewMenu, v_.folderData_->listviewmode(), -1, v_.btnView_, v_.btnView_->rect());
}

int ListTopBar::kindMask() const
{
    // With no folder loaded a fixed filter takes the place of the folder's own, and without a
    // store both grants count as 0.
    const int filter = v_.folderData_ ? v_.folderData_->filter() : 0x1111;
    return ListMenuRules::kindMask(filter, platformVersion, gDBAccess ? gDBAccess->calendarGrant() : 0,
                                   gDBAccess ? gDBAccess->reminderGrant() : 0);
}

void ListTopBar::OnAddDownNote()
{
    if (popoverVisible())
        return;
    showMenu(ListMenuRules::kAddMenu, -1, kindMask(), v_.addBtn_, v_.addBtn_->rect());
}

void ListTopBar::showQuickNoteTypeMenu()
{
    QuickNoteView* b = bar();
    if (!b)
        return;
    b->cancelEdit();
    // Points at the 50 by 50 square in the bar's top left corner, not at the whole bar.
    showMenu(ListMenuRules::kQuickKindMenu, b->getQuickNoteType(), kindMask(), b, QRect(0, 0, 50, 50));
}

void ListTopBar::setSortBtn(int listorder)
{
    // An order without an image gives an empty name, and the button then keeps the image it has.
    const QString name = ListMenuRules::sortButtonImage(listorder);
    if (!name.isEmpty())
        v_.btnSort_->setImage(ImageCatalog::image(name), DrawnButton::Normal);
}

void ListTopBar::setViewBtn(int listviewmode)
{
    const QString name = ListMenuRules::viewButtonImage(listviewmode);
    if (!name.isEmpty())
        v_.btnView_->setImage(ImageCatalog::image(name), DrawnButton::Normal);
}

void ListTopBar::storeFolder()
{
    if (!v_.folderData_)
        return;
    if (v_.folderData_->idx() < 1) {
        v_.folderData_->updateFolderData();   // settings variables only
        return;
    }
    // The job works on its own copy, so it does not matter if the list changes folder or settings
    // before the job runs.
    Data_Folder copy = *v_.folderData_;
    // A refused save only loses the list's look for the next opening: the
    // list shows it now either way.
    v_.runOnStore([copy]() mutable {
        if (!copy.updateFolderData())
            qCWarning(lcStore) << "the list settings of folder" << copy.idx() << "could not be saved";
    });
}

// Starts a new item. Kinds 7 and 2 have their own calls on the host; the others go out as code 4.
// Kind 4 in folder 12 with no day chosen becomes listResponse(4, 12, 0.0, 4.0).
void ListTopBar::addOfKind(int kind, bool fromAddMenu)
{
    (void)fromAddMenu;
    // A chosen day counts only while the calendar is open.
    const std::optional<double> day = v_.isCalendarOpen() ? v_.selectedCalendarDate_ : std::nullopt;
    if (kind == 7)
        v_.host_->addReminder(day);
    else if (kind == 2)
        v_.host_->addEvent(day);
    else
        v_.host_->listResponse(4, v_.folderIdx_, day.value_or(0.0), double(kind));
}

void ListTopBar::performAddByLongBtn(int row)
{
    if (row == -1)
        return;
    const int kind = ListMenuRules::addMenuKind(row);
    if (v_.quickNoteView_)
        v_.quickNoteView_->cancelEdit();
    // The Today folder adds through the quick entry bar and returns in either case, so without a
    // bar nothing is added there.
    if (v_.isTodayFolder()) {
        if (v_.quickNoteView_) {
            v_.quickNoteView_->changeQuickNoteType(kind);
            v_.quickNoteView_->addQuickNote();
        }
        return;
    }
    addOfKind(kind, true);
}

// Takes the answers of all the menus opened here. A row of -1 means closed without a choice; any
// other row first closes the popover and is then read by the rules of its menu type.
void ListTopBar::Response_PopupMenuCtrl(int type, int row)
{
    using namespace ListMenuRules;
    if (row == -1) {
        // These menus belong to adding, so the add button must not stay drawn as pressed.
        if (type == kAddMenu || type == kQuickKindMenu || type == kDayMenu)
            v_.addBtn_->setDown(false);
        return;
    }
    dismissPopover();
    auto& f = v_.folderData_;
    switch (type) {
    case kSortMenu:
        // The rule changes the folder in place; when it returns false there is nothing to store or
        // reload.
        if (!f || !applySortRow(*f, row))
            return;
        setSortBtn(f->listorder());
        storeFolder();
        v_.onReloadList(true, false);
        break;
    case kViewMenu:
        if (!f || !applyViewRow(*f, row))
            return;
        setViewBtn(f->listviewmode());
        // The sort button is set again too, from the order the folder has after the view rule ran.
        setSortBtn(f->listorder());
        storeFolder();
        v_.onReloadList(true, false);
        v_.changeViewMode();
        break;
    case kAddMenu:
        performAddByLongBtn(row);
        v_.addBtn_->setEnabled(true);
        break;
    case kLaterMenu:
        // The drop codes belong to the drag and drop of notes.
        (void)laterDropCode(row);
        break;
    case kQuickKindMenu:
        // A row that stands for no kind gives an empty optional, and the bar keeps its kind.
        if (const auto kind = quickMenuKind(row); kind && v_.quickNoteView_)
            v_.quickNoteView_->changeQuickNoteType(*kind);
        break;
    case kDayMenu:
        if (v_.selectedCalendarDate_)
            addOfKind(dayMenuKind(row), false);
        break;
    default: break;
    }
}

// ---- Month calendar -------------------------------------------------------------------

void ListTopBar::setCalendarMaker(std::function<QWidget*(int, const QRect&)> maker) { calendarMaker_ = std::move(maker); }

void ListTopBar::OnCalendar()
{
    showCalendar(!v_.isCalendarOpen());
}

void ListTopBar::showCalendar(bool show)
{
    // Asking for the state already reached does nothing, so no second calendar is built and
    // closing twice does not reload the list.
    if (show == v_.isCalendarOpen())
        return;
    if (show) {
        const QRect frame(8, 62, 430, 416);
        QWidget* cal = nullptr;
        if (calendarMaker_) {
            // A calendar from the maker gets no delegate here; the maker has to connect it itself.
            cal = calendarMaker_(v_.folderIdx_, frame);
        } else {
            auto* cv = new CalendarView(v_.folderIdx_, frame);
            cv->setDelegate(this);
            cal = cv;
        }
        if (v_.quickNoteView_)
            v_.quickNoteView_->closeKeyboard();
        v_.setMonthCalendar(cal);
        if (v_.isTodayFolder() && bar())
            bar()->setIsShowCalendar(true);
    } else {
        // Every way of closing forgets the day picked, and the list shows the
        // whole folder again: the close button and the main screen too.
        const bool hadDay = v_.selectedCalendarDate_.has_value();
        QWidget* cal = v_.calendarView_;
        v_.setMonthCalendar(nullptr);
        // Deleted later, because the closing may come from the calendar's own report through
        // Response_CalendarView, while its code is still running.
        if (cal)
            cal->deleteLater();
        if (v_.isTodayFolder() && bar())
            bar()->setIsShowCalendar(false);
        // Without a chosen day the list already shows the whole folder, so the reload is saved.
        // The flag is read before the calendar is taken away, as the day is forgotten with it.
        if (hadDay)
            v_.onReloadList(true, false);
    }
}

void ListTopBar::refreshCalendar()
{
    // The cast gives null when no calendar is open or the maker supplied another kind of widget;
    // then nothing is refreshed.
    if (auto* cv = qobject_cast<CalendarView*>(v_.calendarView_.data()))
        cv->changeFolderIdx(v_.folderIdx_);
}

void ListTopBar::Response_CalendarView(int code)
{
    // OnCalendar toggles, so code 0 closes the calendar that sent it.
    if (code == 0)
        OnCalendar();
}

void ListTopBar::Response_CalendarView_ShowDatePicker(int, double) {}

void ListTopBar::Response_CalendarView_SelectDate(std::optional<double> date, bool)
{
    // The day is set before the reload, which is to build the list for it; an empty date clears
    // the choice.
    v_.setSelectedCalendarDate(date);
    v_.onReloadList(true, false);
}

// ---- Close -------------------------------------------------------------------------------

void ListTopBar::OnClose()
{
    // The lock goes into the rule with the folder's idx, so what is remembered for a locked folder
    // is decided in ListMenuRules. No folder counts as not locked.
    const bool locked = v_.folderData_ && v_.folderData_->lock();
    gSettings.OPT_LATESTFOLDER = ListMenuRules::latestFolderToStore(v_.folderIdx_, locked);
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(QStringLiteral("OPT_LATESTFOLDER"), gSettings.OPT_LATESTFOLDER);
    // The application is closing, so the value is written out now instead of being left for later.
    d.synchronize();
}
