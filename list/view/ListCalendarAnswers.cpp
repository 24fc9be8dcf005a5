#include "list/view/ListCalendarAnswers.h"

#include "calendar/month/CalendarView.h"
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
    if (popover_)
        popover_->deleteLater();
}

void ListCalendarAnswers::show(QWidget* content, const QRect& r)
{
    if (popover_)
        popover_->dismiss();
    popover_ = new Popover(content, env_.panel->window());
    QObject::connect(popover_, &Popover::dismissed, popover_, &QObject::deleteLater);
    popover_->presentFromRect(QRect(env_.panel->mapTo(env_.panel->window(), r.topLeft()), r.size()),
                              Popover::Arrow::Up);
    popover_->followWidget(env_.panel, Popover::Arrow::Up, r);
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
    const QRect header(cal->x(), cal->y(), cal->width(), 44);
    popover_ = MonthPickerController::present(date, this, env_.panel, header);
}

void ListCalendarAnswers::Response_MonthPickerController(int code, double selectedDate)
{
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
    if ((tile.x() == 0 && tile.width() == 0) || (env_.popoverVisible && env_.popoverVisible()))
        return;
    lastMask_ = EventDates::addOnDayRowMask(env_.folderFilter(), platformVersion, env_.reminderAccess(),
                                            env_.calendarAccess());
    auto* menu = new PopupMenuCtrl(16, -1, lastMask_);
    menu->setDelegate(this);
    const QRect inList = QRect(cal->mapTo(env_.panel, tile.toAlignedRect().topLeft()), tile.toAlignedRect().size())
                             .translated(0, 44);
    show(menu, inList);
}

void ListCalendarAnswers::Response_PopupMenuCtrl(int menuType, int row)
{
    if (menuType != 16)
        return;
    if (popover_)
        popover_->dismiss();
    if (row < 0 || !day_)
        return;
    env_.addOnDay(EventDates::addOnDayKind(row), *day_);
}
