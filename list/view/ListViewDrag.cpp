// The list's part in dragging items out of it and in the device's events and
// reminders: it hands ListDrag and ListEvents its parts and hears their needs.

#include "list/view/ListView.h"

#include "calendar/month/CalendarView.h"
#include "list/drag/ListDrag.h"
#include "list/events/ListEvents.h"
#include "list/events/StoreEventsBackend.h"
#include "list/view/ListCalendarAnswers.h"
#include "list/view/ListHost.h"
#include "list/view/ListTopBar.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QLabel>

namespace {

// The calendar of the toolkit when the application made it; a device-zone one otherwise.
const FunctionDates* toolkitDates()
{
    // Looked up at each call, but setUpDragAndEvents keeps the pointer it gets, so a gFunction set
    // after that does not reach the parts already built.
    if (gFunction)
        return gFunction;
    // Built on first need and kept until the program ends, so the returned pointer stays valid.
    static FunctionDates fallback;
    return &fallback;
}

} // namespace

// Gives ListEvents its view of the list, reading the list's private members as a friend, and is
// also the delegate of the later menu. The list is held by a plain pointer and not owned; the list
// in turn owns this object through eventsHost_.
class ListViewEventsHost : public ListEventsHost, public PopupMenuCtrlDelegate {
public:
    explicit ListViewEventsHost(ListView* list) : l_(list) {}
    QWidget* eventsPanel() override { return l_; }
    bool eventsEditMode() const override { return l_->isEdit_; }
    QRect addButtonRect() const override { return l_->addBtn_->geometry(); }
    QRect quickEntryFrame() const override
    {
        QuickEntry* q = l_->quickNoteView_.get();
        // With no quick-entry bar a fixed rect stands in, so callers such as the drag's
        // showNoteOption still have a place to point at.
        return q ? q->widget()->geometry() : QRect(0, 110, 430, 44);
    }
    void endQuickEntry() override
    {
        if (QuickEntry* q = l_->quickNoteView_.get())
            q->cancelEdit();
    }
    void setLatestAdded(int noteIdx, const QString& id) override
    {
        l_->latestAddedNoteID_ = noteIdx;
        latestEventReminderId = id;
    }
    void reloadList(bool needScroll, bool recount) override { l_->onReloadList(needScroll, recount); }
    void reloadCalendar() override
    {
        // calendarView_ may be null or some other widget; the cast then gives null and nothing
        // happens.
        if (auto* c = qobject_cast<CalendarView*>(l_->calendarView_.data()))
            c->changeFolderIdx(l_->folderIdx_);
    }
    void setNoteDataChanged() override { l_->host_->setNoteDataChanged(true); }
    void openNoteOptions(const Data_Note& item) override { l_->host_->listResponse(0, item.idx(), 1.0, 0); }
    void addButtonHighlight(bool on) override { l_->addBtn_->setDown(on); }

    // The later menu (12) over the tab bar; its rows become the drop codes 3 to 9.
    void openLaterMenu(bool reminder)
    {
        // Without the Today tabs a bar at the top of the panel, 430 by 50, is assumed.
        QRect bar = l_->todoMenuView_ ? l_->todoMenuView_->geometry() : QRect(0, 0, 430, 50);
        const int mainX = l_->mainView_ ? l_->mainView_->x() : 0;
        // In list coordinates, corrected for the main view's x and raised 60 above the tab bar.
        // With the main view at x 20 and the bar at y 100 it starts at (66, 40). It is mapped to
        // the window below, because the popover is made on the window.
        const QRect from(86 - mainX, bar.y() - 60, bar.width(), bar.height());
        auto* menu = new PopupMenuCtrl(12, -1, reminder ? 1 : 0);
        menu->setDelegate(this);
        // An earlier menu is dismissed before the pointer is replaced; afterwards it could no
        // longer be reached from here.
        if (laterMenu_)
            laterMenu_->dismiss();
        laterMenu_ = new Popover(menu, l_->window());
        // The popover deletes itself once dismissed, and the QPointer then turns null, so the
        // checks on laterMenu_ hold. deleteLater lets the code that sent the signal finish first.
        QObject::connect(laterMenu_, &Popover::dismissed, laterMenu_, &QObject::deleteLater);
        laterMenu_->presentFromRect(QRect(l_->mapTo(l_->window(), from.topLeft()), from.size()), Popover::Arrow::Down);
    }
    void Response_PopupMenuCtrl(int menuType, int row) override
    {
        if (laterMenu_)
            laterMenu_->dismiss();
        // A negative row changes nothing, though the menu has been closed by then.
        if (menuType == 12 && row >= 0 && l_->drag_)
            l_->drag_->changeTodoStatus(1, row);
    }

    QString latestEventReminderId;

private:
    QPointer<Popover> laterMenu_;
    ListView* l_;
};

// Needs the table, the trash images and the top bar in place: the images are copied as pointers,
// the table's signal is connected and the top bar's callbacks are set right here. The buttons and
// tabs are read only when a callback runs.
void ListView::setUpDragAndEvents()
{
    // Host and backend come first because ListEvents takes plain pointers to them; neither may be
    // replaced while events_ uses them.
    eventsHost_ = std::make_shared<ListViewEventsHost>(this);
    // The backend asks for the folder through a function, so it follows each folder change without
    // being told.
    eventsBackend_ = std::make_shared<StoreEventsBackend>([this] { return folderData_; });
    events_ = new ListEvents(eventsHost_.get(), eventsBackend_.get(), toolkitDates(), this);

    // ListDrag sees the list only through these functions. They read the members at call time, so
    // folder, view mode, tabs and calendar are current even though the set is filled once.
    ListDragEnv env;
    env.panel = this;
    env.trash = imgTrash_;
    env.trashOpen = imgTrashOpen_;
    env.events = events_;
    env.dates = toolkitDates();
    env.tableFrame = [this] { return table_->geometry(); };
    env.pointerInPanel = [this](const QPointF& content) {
        // Takes the scroll offset off the content's y to reach the viewport, then maps to the
        // panel. A y of 500 with the list scrolled by 300 is 200 in the viewport.
        return table_->viewport()->mapTo(this, QPointF(content.x(), content.y() - table_->contentOffset()));
    };
    env.contentOffset = [this] { return double(table_->contentOffset()); };
    env.lockTable = [this](bool) { table_->setContentOffset(table_->contentOffset()); };
    env.lockButtons = [this](bool lock) {
        for (QWidget* b : {static_cast<QWidget*>(btnEdit_), static_cast<QWidget*>(btnSetting_),
                           static_cast<QWidget*>(btnSort_), static_cast<QWidget*>(addBtn_),
                           static_cast<QWidget*>(btnCalendar_)})
            b->setEnabled(!lock);
        // The view button is handled apart from the others: in folders of type -3 or -4 and in the
        // Today list (-2) it must stay disabled after unlocking too.
        const bool fixedView = folderData_ && (folderData_->type() == -3 || folderData_->type() == -4);
        btnView_->setEnabled(!lock && !fixedView && folderIdx_ != -2);
    };
    env.folderIdx = [this] { return folderIdx_; };
    env.todoMode = [this] { return viewMode() == 2; };
    env.portrait = [this] { return isVertical_; };
    env.isEdit = [this] { return isEdit_; };
    // Unmarking passes -1, which clears the whole selection whichever note is given.
    env.markRow = [this](const Data_Note& note, bool on) { selectNoteWithIdx(on ? note.idx() : -1); };
    env.tabBarFrame = [this] { return todoMenuView_ ? todoMenuView_->geometry() : QRect(); };
    // Without tabs the cursor is over none: false here, and -1 from the two tab queries below.
    env.tabCursor = [this](double x, double y) { return todoMenuView_ && todoMenuView_->setCursorPos(x, y); };
    env.overedTab = [this] { return todoMenuView_ ? todoMenuView_->overedTabIdx() : -1; };
    env.currentTab = [this] { return todoMenuView_ ? todoMenuView_->currentTabIdx() : -1; };
    env.setOverTab = [this](int tab) {
        if (todoMenuView_)
            todoMenuView_->setOverTab(tab);
    };
    // Stricter than isCalendarOpen(), which accepts any widget set as the calendar; the drag needs
    // a real CalendarView to drop on.
    env.calendarOpen = [this] { return qobject_cast<CalendarView*>(calendarView_.data()) != nullptr; };
    env.calendarFrame = [this] { return calendarView_ ? calendarView_->geometry() : QRect(); };
    env.calendarHover = [this](double x, double y) {
        auto* c = qobject_cast<CalendarView*>(calendarView_.data());
        return c && c->checkOveredTile(x, y);
    };
    env.calendarDropDay = [this]() -> std::optional<double> {
        auto* c = qobject_cast<CalendarView*>(calendarView_.data());
        // nullopt covers both no calendar and no day from the tile.
        return c ? c->dropOffTile() : std::nullopt;
    };
    env.calendarDropCancel = [this] {
        if (auto* c = qobject_cast<CalendarView*>(calendarView_.data()))
            c->dropCancel();
    };
    env.refreshCalendar = [this] { eventsHost_->reloadCalendar(); };
    env.send = [this](int code, int info, double info2) { host_->listResponse(code, info, info2, 0); };
    env.dragInfo = [this](int idx, int folder, int info, double x, double y) {
        // Info 3 is answered here, as the badge recount must include this list's own Today tabs;
        // the other infos go on to the host.
        if (info == 3) {
            recountBadges(idx, folder);
            return true;
        }
        return host_->dragInfo(idx, folder, info, x, y);
    };
    env.reload = [this](bool needScroll, bool recount) { onReloadList(needScroll, recount); };
    env.setNoteDataChanged = [this] { host_->setNoteDataChanged(true); };
    env.showNoteOption = [this](const Data_Note& note) { events_->showNoteOption(note, eventsHost_->quickEntryFrame()); };
    env.openLaterMenu = [this](bool reminder) { eventsHost_->openLaterMenu(reminder); };
    // The set is moved into ListDrag, so functions assigned to env after this line would not reach
    // it.
    drag_ = new ListDrag(std::move(env), this);

    connect(table_, &NoteTable::dragCell, drag_, &ListDrag::responseDragCell);

    ListCalendarEnv cal;
    cal.panel = this;
    cal.calendar = [this] { return qobject_cast<CalendarView*>(calendarView_.data()); };
    cal.closeCalendar = [this] { topBar_->showCalendar(false); };
    cal.selectDay = [this](std::optional<double> day) {
        // The day is stored before the reload is asked for, so the reload finds the new one;
        // nullopt drops the day.
        selectedCalendarDate_ = day;
        onReloadList(true, false);
    };
    cal.folderFilter = [this] { return folderData_ ? qint64(folderData_->filter()) : 0; };
    cal.popoverVisible = [this] { return events_->popover() && events_->popover()->isOpen(); };
    cal.reminderAccess = [this] { return eventsBackend_->reminderGranted(); };
    cal.calendarAccess = [this] { return eventsBackend_->calendarGranted(); };
    cal.addOnDay = [this](int kind, double day) {
        // Kinds 7 and 2 go to the device's reminders and events with an empty second argument.
        // Other kinds send the same code 4 as the + button, with the tapped day and the kind: kind
        // 0 in folder 12 gives listResponse(4, 12, day, 0.0).
        if (kind == 7)
            events_->addReminder(day, QString());
        else if (kind == 2)
            events_->addEvent(day, QString());
        else
            host_->listResponse(4, folderIdx_, day, double(kind));
    };
    calendarAnswers_ = std::make_shared<ListCalendarAnswers>(std::move(cal));
    // Every shown list ends a drag that is still under way.
    connect(this, &ListView::listShown, drag_, [this] {
        // A note may be held before isDragging() is true, so both are checked. The new list may no
        // longer have the row the drag began on.
        if (drag_->isDragging() || drag_->draggedNote())
            drag_->cancelDrag();
        // With no folder loaded this is false, which ends any observing.
        const bool observe = folderData_ && ListEvents::observesStores(folderIdx_, folderData_->filter(),
                                                                      folderData_->type(), platformVersion);
        // Compared first, so that setObserving runs only on a change and not after each load.
        if (observe != events_->isObserving())
            events_->setObserving(observe);
    });
    // Quick events and reminders typed into the quick entry take the device calendar's path.
    topBar_->addQuickEvent = [this](std::optional<double> day, const QString& title, bool showFirst) {
        events_->addQuickEvent(day, title, showFirst);
    };
    // The top bar keeps both callbacks and the list owns the top bar, so the captured list is
    // there whenever they are called from it.
    topBar_->addQuickReminder = [this](std::optional<double> day, const QString& title, bool showFirst) {
        events_->addQuickReminder(day, title, showFirst);
    };
}
