/*
 * Stacks the header over the month pager and passes messages between the two and the owner. Calls
 * from the owner go straight down to the pager. Pager titles go up into the header, picked days go
 * on to the owner, and header codes are either handled here or forwarded. The view keeps no date
 * or selection itself, so the pager stays the one source for both.
 */
#include "calendar/month/CalendarView.h"

#include "platform/core/Clock.h"

#include <QPainter>

CalendarView::CalendarView(int folderIdx, const QRect& frame, QWidget* parent) : QWidget(parent),
      monthView_(nullptr), headerView_(nullptr)
{
    // The widget is not shown yet, so Qt holds back its resize event. That matters because
    // resizeEvent() uses both children, which are still null here.
    setGeometry(frame);
    monthView_ = new MonthCalendarScrollView(folderIdx, Clock::now(),
                                             QRect(0, CalendarHeaderView::kHeight, frame.width(),
                                                   frame.height() - CalendarHeaderView::kHeight),
                                             this);
    headerView_ = new CalendarHeaderView(QRect(0, 0, frame.width(), CalendarHeaderView::kHeight), this);
    monthView_->setDelegate(this);
    headerView_->setDelegate(this);
    // Must come last: the pager sends its first title from here, which needs its delegate set and
    // the header already built. Without a delegate the title would be skipped.
    monthView_->initCalendar();
}

CalendarView::~CalendarView()
{
    // Qt deletes the children only after this class's part is gone, so they are cut off first and
    // cannot call back into a half-destroyed view.
    monthView_->setDelegate(nullptr);
    headerView_->setDelegate(nullptr);
}

void CalendarView::changeFolderIdx(int folderIdx) { monthView_->changeFolderIdx(folderIdx); }

void CalendarView::selectDayPicker(double date) { monthView_->changeDateFromPicker(date); }

void CalendarView::OnToday() { monthView_->OnToday(); }

QRectF CalendarView::getSelectedRect() const { return monthView_->getSelectedRect(); }

// With the pager 44 points down, the point (100, 60) reaches it as (100, 16).
bool CalendarView::checkOveredTile(double x, double y)
{
    // The list hands points in this view's coordinates; the pages start below the header.
    return monthView_->checkOveredTile(x - monthView_->x(), y - monthView_->y());
}

std::optional<double> CalendarView::dropOffTile() { return monthView_->dropOffTile(); }

void CalendarView::dropCancel() { monthView_->dropCancel(); }

void CalendarView::Response_MonthCalendarScrollView(bool, const QString& calendarTitle)
{
    headerView_->setTitle(calendarTitle);
}

void CalendarView::Response_MonthCalendarScrollView_SelectDate(std::optional<double> date, bool isLongTab)
{
    if (delegate_)
        delegate_->Response_CalendarView_SelectDate(date, isLongTab);
}

// Code 3 is settled here by moving the pager, without telling the owner. Codes 0 and 4 need the
// owner, and any other code is ignored.
void CalendarView::Response_CalendarHeaderView(int code)
{
    switch (code) {
    case 0:
        if (delegate_)
            delegate_->Response_CalendarView(0);
        break;
    case 3:
        OnToday();
        break;
    case 4:
        if (delegate_)
            delegate_->Response_CalendarView_ShowDatePicker(0, monthView_->getCurrentDate());
        break;
    default:
        break;
    }
}

void CalendarView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void CalendarView::resizeEvent(QResizeEvent*)
{
    headerView_->setGeometry(0, 0, width(), CalendarHeaderView::kHeight);
    monthView_->setGeometry(0, CalendarHeaderView::kHeight, width(), height() - CalendarHeaderView::kHeight);
}
