#pragma once
// One page of the paging month calendar: a month of one folder. It asks the
// item source for its items, lays them out (MonthLayout) and draws them
// (MonthPagePainter); reports taps and 0.4-second long presses on days to its
// delegate; and is the drop target while a note is dragged over the calendar.
// Main thread only. A page is bound to its page number; clearView() detaches
// it so that a late "NOTI_LOADCALITEMS" for its number changes nothing.

#include "calendar/monthlayout/MonthLayout.h"
#include "calendar/monthlayout/MonthPageMetrics.h"
#include "calendar/monthlayout/MonthSelection.h"
#include "model/Data_Note.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class MonthCalendarSubViewDelegate {
public:
    virtual ~MonthCalendarSubViewDelegate() = default;
    virtual void Response_MonthCalendarSubView_SelectDate(std::optional<double> date, bool isLongTab) = 0;
};

class MonthCalendarSubView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 400;

    // Builds the page (nothing loaded yet) and starts observing the load notice.
    MonthCalendarSubView(int folderIdx, int year, int month, int calendarViewIdx, const QRect& frame,
                         QWidget* parent = nullptr);
    ~MonthCalendarSubView() override;

    void setDelegate(MonthCalendarSubViewDelegate* delegate) { delegate_ = delegate; }
    MonthCalendarSubViewDelegate* delegate() const { return delegate_; }
    int yearNumber() const { return grid_.year; }
    int monthNumber() const { return grid_.month; }
    int calendarViewIdx() const { return calendarViewIdx_; }
    int folderIdx() const { return folderIdx_; }

    // Empties the page and asks the source for its items (nothing once detached).
    void loadScheduleData();
    // Loads the folder's items afresh. Another folder clears the selection;
    // the folder already shown (its items changed) keeps it.
    void changeFolderIdx(int folderIdx);
    // Takes the loaded items over from the source and lays them out.
    void reloadSchedule();
    // Selects a day (none clears) and reports it.
    void selectDate(std::optional<QDate> day, bool isLongTap);
    // The selected cell's rectangle in page coordinates; empty without a selection.
    QRectF getSelectedRect() const;
    // The selected day at 00:00, else the 1st of the page's month at 00:00.
    double getCurrentDate() const;
    void resetToday();
    // A new day or time zone: the page's days begin at other moments now, so
    // its items are asked for again, and today's mark moves to today.
    void turnToTimeChange();
    // Drop target; point in page coordinates.
    bool checkOveredTile(double x, double y);
    // The targeted day at 00:00, or none; forgets the target.
    std::optional<double> dropOffTile();
    void dropCancel();
    // Detaches the page (calendarViewIdx -1) and takes it out of its parent.
    void clearView();

    // For tests, the bench and the drawing.
    const MonthGrid& grid() const { return grid_; }
    const MonthLayout& layout() const { return layout_; }
    const MonthPageMetrics& metrics() const { return metrics_; }
    const QList<Data_Note>& items() const { return items_; }
    int todayPos() const { return todayPos_; }
    int selectedDayPos() const { return selectedDayPos_; }
    int droppedDayPos() const { return droppedDayPos_; }
    // Why this page's items could not be read; empty when they were.
    QString readError() const { return readError_; }
    std::optional<QDate> selectedDay() const { return selection_.selected(); }
    // Draws the page as it stands into a painter (the widget's own paint does the same).
    void render(QPainter& painter) const;

    // Tap and long-press entry points (also used by the mouse handling).
    void tapAt(const QPointF& point);
    void longPressAt(const QPointF& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onLoadNotice(int page);
    void relayoutMetrics();
    void report(const MonthSelectionReport& r);

    MonthCalendarSubViewDelegate* delegate_ = nullptr;
    int folderIdx_ = 0;
    int calendarViewIdx_ = -1;
    MonthGrid grid_;
    MonthLayout layout_;
    MonthPageMetrics metrics_;
    MonthSelection selection_;
    QList<Data_Note> items_;
    QString readError_;        // shown over the grid instead of an empty month
    double firstDate_ = 0;     // the first cell's day at 00:00
    int todayPos_ = -1;
    int selectedDayPos_ = -1;
    int droppedDayPos_ = -1;
    QTimer longPress_;
    QPointF pressPoint_;
    bool pressActive_ = false;
    bool longPressed_ = false;
};
