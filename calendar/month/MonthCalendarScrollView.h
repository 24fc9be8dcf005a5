#pragma once
// The pager of the month calendar: one page per month from December 1899
// (page 0) to December 2043 (the last page), built lazily around the page in
// view. At rest only the current page and its neighbours stay built; a drag
// builds further neighbours as it goes. Main thread only; pages receive their
// items asynchronously and the pager never waits for them.

#include "calendar/month/MonthCalendarSubView.h"

#include <QHash>
#include <QWidget>

#include <optional>

class PagingScroller;

class MonthCalendarScrollViewDelegate {
public:
    virtual ~MonthCalendarScrollViewDelegate() = default;
    // The title of the page in view; notThisMonth when it is not today's month.
    virtual void Response_MonthCalendarScrollView(bool notThisMonth, const QString& calendarTitle) = 0;
    virtual void Response_MonthCalendarScrollView_SelectDate(std::optional<double> date, bool isLongTab) = 0;
};

class MonthCalendarScrollView : public QWidget, public MonthCalendarSubViewDelegate {
    Q_OBJECT
public:
    // selectedDate: the date to open on (seconds).
    MonthCalendarScrollView(int folderIdx, double selectedDate, const QRect& frame, QWidget* parent = nullptr);
    ~MonthCalendarScrollView() override;

    void setDelegate(MonthCalendarScrollViewDelegate* delegate) { delegate_ = delegate; }

    // Runs once: goes to the kept date's page (the nearest end page when the
    // date lies outside the range) without animation and sets the title.
    void initCalendar();
    // Another folder: every built page clears its selection and reloads.
    // The folder shown: every built page reloads, the selection kept.
    void changeFolderIdx(int folderIdx);
    // Every built page reloads for the pager's folder.
    void onReload();
    // A new day or time zone ("NOTI_CHANGEDATE"): every built page marks the
    // new today and reloads its items for the zone.
    void turnToTimeChange();
    // Moves to the month of a date with animation (the month picker's answer).
    void changeDateFromPicker(double date);
    // Moves to today's month with animation and clears the selection there.
    void OnToday();
    double getCurrentDate() const;
    QRectF getSelectedRect() const;
    // Drop target of the page in view; the point in that page's coordinates.
    bool checkOveredTile(double x, double y);
    std::optional<double> dropOffTile();
    void dropCancel();
    // The page number of a date (may lie outside the range).
    static int getPageCount(double date);

    // State, for the owner and tests.
    int currentPage() const { return currentPage_; }
    bool pageControlUsed() const { return pageControlUsed_; }
    int folderIdx() const { return folderIdx_; }
    MonthCalendarSubView* pageAt(int page) const { return slots_.value(page, nullptr); }
    MonthCalendarSubView* currentPageView() const { return pageAt(currentPage_); }
    QList<int> builtPages() const;
    PagingScroller* scroller() const { return scroller_; }

    void Response_MonthCalendarSubView_SelectDate(std::optional<double> date, bool isLongTab) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPageOfCalendar(int page, bool animated);
    void loadcalendarScrollViewWithPage(int page);
    void onScrolled();
    void loadCurrentCalendar();
    void setMonthTitle();
    void discard(int page);
    void clearSelectionOffPage();

    MonthCalendarScrollViewDelegate* delegate_ = nullptr;
    PagingScroller* scroller_;
    QHash<int, MonthCalendarSubView*> slots_;   // built pages; a missing number is an empty slot
    bool pageControlUsed_ = false;
    int currentPage_ = -1;
    bool isInit_ = false;
    int folderIdx_ = 0;
    double selectedDate_ = 0;
    int selectedPage_ = -1;   // the month holding the day picked, -1 when none
};
