/*
 * Turns the reports of the month calendar, the month picker and the add-on-a-day menu into calls
 * on the callbacks in env_. A chosen day is kept in day_ and passed to the list; a long press then
 * opens the menu at the day's tile, and the menu's answer reads day_ again to say which day gets
 * the new item. Picker and menu share popover_, so opening either one dismisses the other first.
 */
#include "list/view/ListCalendarAnswers.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/month/MonthPickerController.h"
#include "list/events/EventDates.h"
#include "platform/popover/Popover.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QWidget>

ListCalendarAnswers::ListCalendarAnswers(ListCalendarEnv env)
    : env_(std::move(env))
{
}

ListCalendarAnswers::~ListCalendarAnswers()
{
    // The popover outlives this object until the event loop deletes it, so the anchor source,
    // which captures this, has to be removed first.
    if (popover_) {
        // Its place was asked of this object.
        popover_->setAnchorSource({}, nullptr);
        popover_->deleteLater();
    }
}

void ListCalendarAnswers::show(QWidget* content, QWidget* movesWith, std::function<QRect()> placeInPanel)
{
    if (popover_)
        popover_->dismiss();
    popover_ = new Popover(content, env_.panel->window());
    // Once dismissed the popover deletes itself, and the QPointer then turns null without further
    // work here.
    QObject::connect(popover_, &Popover::dismissed, popover_, &QObject::deleteLater);
    const QRect r = placeInPanel();
    popover_->presentFromRect(QRect(env_.panel->mapTo(env_.panel->window(), r.topLeft()), r.size()),
                              Popover::Arrow::Up);
    // A turn of the window lays the calendar out again: asked anew, the
    // place follows the day instead of keeping the panel's old spot.
    QPointer<QWidget> panel(env_.panel);
    Popover* pop = popover_;
    popover_->setAnchorSource(
        [panel, pop, placeInPanel]() -> Popover::Anchor {
            // With the panel gone or no tile selected there is no new place to give, so the
            // popover keeps the anchor it has.
            const QRect now = panel ? placeInPanel() : QRect();
            if (now.isEmpty())
                return {pop->anchorRect(), Popover::Arrow::Up};
            return {QRect(panel->mapTo(panel->window(), now.topLeft()), now.size()), Popover::Arrow::Up};
        },
        movesWith);
}

QRect ListCalendarAnswers::selectedTileInPanel() const
{
    CalendarView* cal = env_.calendar ? env_.calendar() : nullptr;
    MonthCalendarSubView* page = cal ? cal->monthView()->currentPageView() : nullptr;
    if (!page)
        return {};
    // Rounds outwards to whole pixels, so the anchor covers the tile completely.
    const QRect tile = page->getSelectedRect().toAlignedRect();
    if (tile.isEmpty())
        return {};
    return QRect(page->mapTo(env_.panel, tile.topLeft()), tile.size());
}

void ListCalendarAnswers::Response_CalendarView(int code)
{
    if (code == 0 && env_.closeCalendar)
        env_.closeCalendar();
}

void ListCalendarAnswers::Response_CalendarView_ShowDatePicker(int, double date)
{
    CalendarView* cal = env_.calendar ? env_.calendar() : nullptr;
    if (!cal)
        return;
    if (popover_)
        popover_->dismiss();
    // The top 44 pixels of the calendar, in its parent's coordinates, because x() and y() are
    // relative to the parent.
    const QRect header(cal->x(), cal->y(), cal->width(), 44);
    popover_ = MonthPickerController::present(date, this, env_.panel, header);
}

void ListCalendarAnswers::Response_MonthPickerController(int code, double selectedDate)
{
    // Only code 1 carries a month to go to; after another code the calendar stays as it is.
    if (code != 1)
        return;
    if (CalendarView* cal = env_.calendar ? env_.calendar() : nullptr)
        cal->selectDayPicker(selectedDate);
    if (popover_)
        popover_->dismiss();
}

void ListCalendarAnswers::Response_CalendarView_SelectDate(std::optional<double> date, bool isLongTab)
{
    day_ = date;
    env_.selectDay(date);
    if (!isLongTab)
        return;
    CalendarView* cal = env_.calendar ? env_.calendar() : nullptr;
    if (!cal)
        return;
    const QRectF tile = cal->getSelectedRect();
    // A tile with both x and width at 0 counts as no tile, so there is nothing to point at. A
    // popover already open elsewhere in the list also keeps the menu away.
    if ((tile.x() == 0 && tile.width() == 0) || (env_.popoverVisible && env_.popoverVisible()))
        return;
    lastMask_ = EventDates::addOnDayRowMask(env_.folderFilter(), platformVersion, env_.reminderAccess(),
                                            env_.calendarAccess());
    auto* menu = new PopupMenuCtrl(16, -1, lastMask_);
    menu->setDelegate(this);
    show(menu, cal->monthView(), [this] { return selectedTileInPanel(); });
}

void ListCalendarAnswers::Response_PopupMenuCtrl(int menuType, int row)
{
    if (menuType != 16)
        return;
    if (popover_)
        popover_->dismiss();
    // A negative row is a menu closed without a choice. The day is tested too, because it is
    // dereferenced below.
    if (row < 0 || !day_)
        return;
    env_.addOnDay(EventDates::addOnDayKind(row), *day_);
}
