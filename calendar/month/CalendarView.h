#pragma once
// The month calendar the note list shows above its table: the 44-point header
// over the paging month pages. The list creates it when its calendar is
// switched on, is its delegate, and deletes it when the calendar is closed.

#include "calendar/month/CalendarHeaderView.h"
#include "calendar/month/CalendarViewDelegate.h"
#include "calendar/month/MonthCalendarScrollView.h"

#include <QWidget>

class CalendarView : public QWidget, public MonthCalendarScrollViewDelegate, public CalendarHeaderViewDelegate {
    Q_OBJECT
public:
    // initWithFolderIdx:frame: — opened on the current date.
    CalendarView(int folderIdx, const QRect& frame, QWidget* parent = nullptr);
    ~CalendarView() override;

    void setDelegate(CalendarViewDelegate* delegate) { delegate_ = delegate; }
    CalendarViewDelegate* delegate() const { return delegate_; }

    // The shown folder changed, or the list was changed: every built page
    // reloads. Another folder clears the selection; a reload of the folder
    // shown keeps the picked day, which the list still shows.
    void changeFolderIdx(int folderIdx);
    // The month picker's answer: moves to that month.
    void selectDayPicker(double date);
    void OnToday();
    // The selected cell in the current page's coordinates; empty without one.
    QRectF getSelectedRect() const;
    // Drop target while a note is dragged; the point in this view's coordinates.
    bool checkOveredTile(double x, double y);
    // The targeted day at 00:00, or none.
    std::optional<double> dropOffTile();
    void dropCancel();

    MonthCalendarScrollView* monthView() const { return monthView_; }
    CalendarHeaderView* headerView() const { return headerView_; }

    void Response_MonthCalendarScrollView(bool notThisMonth, const QString& calendarTitle) override;
    void Response_MonthCalendarScrollView_SelectDate(std::optional<double> date, bool isLongTab) override;
    void Response_CalendarHeaderView(int code) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CalendarViewDelegate* delegate_ = nullptr;
    MonthCalendarScrollView* monthView_;
    CalendarHeaderView* headerView_;
};
