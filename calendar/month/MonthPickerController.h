#pragma once
// The popover content in which the user picks a month for the month calendar:
// 400 x 500, one page per year from 1900 to 2043, each a 4 x 3 grid of month
// tiles, the year as title and arrows to the neighbouring years. Year pages
// are built lazily; at rest the current year and its neighbours stay built.

#include "calendar/month/CalendarViewDelegate.h"
#include "calendar/month/MonthDatePicker.h"

#include <QHash>
#include <QWidget>

class DrawnButton;
class PagingScroller;
class Popover;
class QLabel;

class MonthPickerController : public QWidget, public MonthDatePickerDelegate {
    Q_OBJECT
public:
    // initWithDate: opened at the year of the date with its month highlighted.
    explicit MonthPickerController(double date, QWidget* parent = nullptr);

    void setDelegate(MonthPickerControllerDelegate* delegate) { delegate_ = delegate; }

    // Shows the picker in a popover pointing at a rectangle of anchor (arrow up).
    static Popover* present(double date, MonthPickerControllerDelegate* delegate, QWidget* anchor,
                            const QRect& anchorRect);

    void goToPage(int yearPage, bool animated);
    void OnLeft();
    void OnRight();
    // A touch-up on the tile of a month (1..12) of the current page.
    void chooseMonth(int month);

    int currentPage() const { return currentPage_; }
    QString title() const;
    QList<int> builtPages() const;
    MonthDatePicker* tile(int yearPage, int month) const;
    PagingScroller* scroller() const { return scroller_; }

    void Response_MonthDatePicker(MonthDatePicker* picker) override;

private:
    void loadPage(int yearPage);
    void onScrolled();
    void onRest();
    void setTitleForPage(int yearPage);

    MonthPickerControllerDelegate* delegate_ = nullptr;
    PagingScroller* scroller_;
    QLabel* titleLabel_;
    DrawnButton* btnLeft_;
    DrawnButton* btnRight_;
    QHash<int, QWidget*> pages_;
    int currentPage_ = -1;
    double selectedDate_;
    QDate selectedDay_;
};
