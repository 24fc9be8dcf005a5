/*
 * Runs a strip of year pages, each holding twelve month tiles, and reports the tile the user
 * picks. Programmatic moves enter through goToPage, while drags, wheel turns and animation frames
 * arrive as didScroll in onScrolled; both set currentPage_ and build pages through loadPage into
 * pages_. Once the strip rests, onRest discards the pages that are more than one year away. A
 * picked tile ends up in Response_MonthDatePicker, which combines the year of currentPage_ with
 * the tile's month for the delegate.
 */
#include "calendar/month/MonthPickerController.h"

#include "calendar/month/MonthCalendarEnv.h"
#include "calendar/month/PagingScroller.h"
#include "calendar/monthlayout/MonthPages.h"
#include "calendar/monthlayout/MonthPickerLayout.h"
#include "platform/popover/Popover.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/dates/FunctionDates.h"

#include <QLabel>

#include <algorithm>

using namespace MonthPickerLayout;

MonthPickerController::MonthPickerController(double date, QWidget* parent)
    : QWidget(parent),
      scroller_(new PagingScroller(MonthPages::kYearPageCount, this)),
      titleLabel_(new QLabel(this)),
      btnLeft_(new DrawnButton(this)),
      btnRight_(new DrawnButton(this)),
      selectedDate_(date),
      selectedDay_(MonthCalendarEnv::dayOf(date))
{
    // The geometry has to be set before goToPage at the end of the constructor: page frames,
    // scroll offsets and tile sizes are all computed from the scroller's width and height.
    resize(kContentSize.toSize());
    scroller_->setGeometry(kScrollFrame.toRect());
    titleLabel_->setGeometry(kTitleFrame.toRect());
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(MonthCalendarEnv::defaultFont(16));
    titleLabel_->setStyleSheet(QStringLiteral("color: rgb(70, 70, 70); background: transparent;"));
    btnLeft_->setGeometry(kLeftArrowFrame.toRect());
    btnRight_->setGeometry(kRightArrowFrame.toRect());
    const QColor tint = MonthCalendarEnv::colors().tint;
    btnLeft_->setTintColor(tint);
    btnRight_->setTintColor(tint);
    setButtonColor(btnLeft_, 0, ImageCatalog::image(QStringLiteral("calendar_left.png")), false);
    setButtonColor(btnRight_, 0, ImageCatalog::image(QStringLiteral("calendar_right.png")), false);
    connect(btnLeft_, &QAbstractButton::clicked, this, &MonthPickerController::OnLeft);
    connect(btnRight_, &QAbstractButton::clicked, this, &MonthPickerController::OnRight);
    connect(scroller_, &PagingScroller::didScroll, this, &MonthPickerController::onScrolled);
    // Queued, so pages are not discarded while the scroller is still inside its own signal. By the
    // time the slot runs, a new movement may have begun, which onRest checks for.
    connect(scroller_, &PagingScroller::didEndScrolling, this, &MonthPickerController::onRest,
            Qt::QueuedConnection);
    // A date outside the years has no page; the picker then shows the nearest year.
    const int page = MonthPages::yearPageOf(selectedDay_.year());
    // The clamp matters because goToPage returns without doing anything for an invalid page, which
    // would leave the picker with no tiles, no title and currentPage_ at -1.
    goToPage(std::clamp(page, 0, MonthPages::kYearPageCount - 1), false);
}

Popover* MonthPickerController::present(double date, MonthPickerControllerDelegate* delegate, QWidget* anchor,
                                        const QRect& anchorRect)
{
    // The anchor supplies both the window that hosts the popover and the coordinate system of
    // anchorRect, so without one nothing is created and the caller gets null.
    if (!anchor)
        return nullptr;
    auto* picker = new MonthPickerController(date);
    picker->setDelegate(delegate);
    auto* popover = new Popover(picker, anchor->window());
    popover->setContentSize(kContentSize.toSize());
    // presentFromRect receives window coordinates, while followWidget below receives the rectangle
    // in the anchor's own coordinates. Mapping the top left corner is enough, as the size stays
    // the same.
    const QRect inWindow(anchor->mapTo(anchor->window(), anchorRect.topLeft()), anchorRect.size());
    popover->presentFromRect(inWindow, Popover::Arrow::Up);
    popover->followWidget(anchor, Popover::Arrow::Up, anchorRect);
    return popover;
}

QString MonthPickerController::title() const { return titleLabel_->text(); }

QList<int> MonthPickerController::builtPages() const
{
    // A QHash returns its keys in no particular order, so they are sorted to give callers
    // ascending pages.
    QList<int> pages = pages_.keys();
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Looks a tile up by the month number that loadPage stored as its tag. It builds nothing: a page
// that is not in pages_, or a month outside 1..12, gives null.
MonthDatePicker* MonthPickerController::tile(int yearPage, int month) const
{
    QWidget* page = pages_.value(yearPage);
    if (!page)
        return nullptr;
    for (auto* t : page->findChildren<MonthDatePicker*>()) {
        if (t->tag() == month)
            return t;
    }
    return nullptr;
}

void MonthPickerController::setTitleForPage(int yearPage)
{
    const int year = MonthPages::yearOfYearPage(yearPage);
    const double jan1 = MonthCalendarEnv::secondsOf(QDate(year, 1, 1), 10, 10);
    titleLabel_->setText(MonthCalendarEnv::dates().getYearStrFromDate(jan1));
}

// An unanimated jump emits didScroll before scrollToPage returns, so onScrolled builds the
// neighbours during this call. It finds currentPage_ already equal to the page and leaves the
// title alone, which is why the title is set here. During an animated move onScrolled keeps
// replacing currentPage_ with the page at the current offset.
void MonthPickerController::goToPage(int yearPage, bool animated)
{
    if (!MonthPages::isValidYearPage(yearPage))
        return;
    currentPage_ = yearPage;
    loadPage(yearPage);
    scroller_->scrollToPage(yearPage, animated);
    setTitleForPage(yearPage);
}

// May be called repeatedly for the same page: one that exists is only put back in its frame,
// keeping its tiles and their state. Invalid pages are ignored, so onScrolled can ask for both
// neighbours even on the first and last year.
void MonthPickerController::loadPage(int yearPage)
{
    if (!MonthPages::isValidYearPage(yearPage))
        return;
    const QRect frame = scroller_->pageFrame(yearPage);
    if (QWidget* built = pages_.value(yearPage)) {
        built->setGeometry(frame);
        return;
    }
    auto* page = new QWidget(scroller_->content());
    page->setGeometry(frame);
    const int year = MonthPages::yearOfYearPage(yearPage);
    const double height = scroller_->height();
    for (int month = 1; month <= 12; ++month) {
        const double first = MonthCalendarEnv::secondsOf(QDate(year, month, 1), 11, 0);
        auto* t = new MonthDatePicker(MonthDatePicker::PickerTile, first, std::nullopt, true,
                                      tileRect(month, height).toRect(), page);
        t->setTag(month);
        t->setDelegate(this);
        // Year and month must both match; otherwise the same month would be highlighted on every
        // year page.
        t->setHighlighted(selectedDay_.year() == year && selectedDay_.month() == month);
    }
    pages_.insert(yearPage, page);
    // Qt does not show a child by itself when it is added to a parent that is already visible, as
    // happens when pages are built during scrolling.
    page->show();
}

// Runs for every offset change, so the neighbours exist before they slide into view. The title is
// rewritten only when the page changes, not on every animation frame.
void MonthPickerController::onScrolled()
{
    const int page = std::clamp(MonthPages::pageAtOffset(scroller_->contentOffset(), scroller_->width()), 0,
                                MonthPages::kYearPageCount - 1);
    const int previous = currentPage_;
    currentPage_ = page;
    loadPage(page - 1);
    loadPage(page);
    loadPage(page + 1);
    if (page != previous)
        setTitleForPage(page);
}

void MonthPickerController::onRest()
{
    // The queued call can arrive after the user has started another drag or animation; pages are
    // then left alone until that movement ends.
    if (scroller_->isAnimating() || scroller_->isDragging())
        return;
    setTitleForPage(currentPage_);
    // The keys are copied first because the loop removes entries from pages_. With page 100
    // current, pages 99 to 101 stay. A removed page leaves the hash at once and its widget is
    // deleted later by the event loop, so loadPage would build a new one.
    const QList<int> pages = pages_.keys();
    for (int p : pages) {
        if (p < currentPage_ - 1 || p > currentPage_ + 1)
            pages_.take(p)->deleteLater();
    }
}

void MonthPickerController::OnLeft()
{
    // When arrowTarget returns the current page there is nowhere to go, and no animation is
    // started.
    const int target = arrowTarget(currentPage_, -1);
    if (target != currentPage_)
        goToPage(target, true);
}

void MonthPickerController::OnRight()
{
    const int target = arrowTarget(currentPage_, +1);
    if (target != currentPage_)
        goToPage(target, true);
}

// Takes the same path as a real tile press, including the delegate call. Nothing happens when the
// current page has no tile for the month.
void MonthPickerController::chooseMonth(int month)
{
    if (MonthDatePicker* t = tile(currentPage_, month))
        Response_MonthDatePicker(t);
}

// Clears the highlight and selection of the other tiles on the current page, so the month
// highlighted at opening gives way to the picked one. The year reported is that of currentPage_,
// since a tile's tag holds only its month.
void MonthPickerController::Response_MonthDatePicker(MonthDatePicker* picker)
{
    if (QWidget* page = pages_.value(currentPage_)) {
        for (auto* t : page->findChildren<MonthDatePicker*>()) {
            if (t != picker) {
                t->setHighlighted(false);
                t->setSelected(false);
            }
        }
    }
    picker->setSelected(true);
    if (delegate_) {
        const QDate first(MonthPages::yearOfYearPage(currentPage_), picker->tag(), 1);
        delegate_->Response_MonthPickerController(1, MonthCalendarEnv::secondsOf(first));
    }
}
