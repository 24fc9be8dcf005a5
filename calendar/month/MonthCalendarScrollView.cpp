/*
 * Pages through months by keeping a hash of built month views inside a scroller. A move comes
 * either from the user's drag, where onScrolled() follows the offset and builds pages as they come
 * into view, or from code, where setPageOfCalendar() fixes the target first and pageControlUsed_
 * makes onScrolled() stand aside. Both end in loadCurrentCalendar(), which clears the flag, builds
 * the neighbours and discards the rest. The delegate should be set before initCalendar(), since
 * titles are sent only when there is one.
 */
#include "calendar/month/MonthCalendarScrollView.h"

#include "calendar/month/MonthCalendarEnv.h"
#include "calendar/month/PagingScroller.h"
#include "calendar/monthlayout/MonthPages.h"
#include "platform/core/NotificationCenter.h"
#include "toolkit/dates/FunctionDates.h"

#include <QTimer>

#include <algorithm>

MonthCalendarScrollView::MonthCalendarScrollView(int folderIdx, double selectedDate, const QRect& frame,
                                                 QWidget* parent)
    : QWidget(parent),
      scroller_(new PagingScroller(MonthPages::kPageCount, this)),
      folderIdx_(folderIdx),
      selectedDate_(selectedDate)
{
    setGeometry(frame);
    scroller_->setGeometry(rect());
    connect(scroller_, &PagingScroller::didScroll, this, &MonthCalendarScrollView::onScrolled);
    // At rest the pager tidies up on the main thread, after the scroll's own work.
    connect(scroller_, &PagingScroller::didEndScrolling, this, &MonthCalendarScrollView::loadCurrentCalendar,
            Qt::QueuedConnection);
    // Posted after the dates object has taken the new day or zone.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_CHANGEDATE"),
                                                    [this](const Notification&) { turnToTimeChange(); });
}

MonthCalendarScrollView::~MonthCalendarScrollView()
{
    // The pages are deleted here, while the pager is still whole, and lose their delegate first so
    // that clearing them cannot report back to it.
    for (MonthCalendarSubView* page : std::as_const(slots_)) {
        page->setDelegate(nullptr);
        page->clearView();
        delete page;
    }
}

// The result is not clamped, so callers must do that before using it as a page to show;
// setPageOfCalendar() clamps for itself.
int MonthCalendarScrollView::getPageCount(double date)
{
    const FunctionDates& d = MonthCalendarEnv::dates();
    return MonthPages::pageOf(d.getYearInt(date), d.getMonthInt(date));
}

QList<int> MonthCalendarScrollView::builtPages() const
{
    // A hash has no fixed order, so the keys are sorted.
    QList<int> pages = slots_.keys();
    std::sort(pages.begin(), pages.end());
    return pages;
}

void MonthCalendarScrollView::initCalendar()
{
    if (isInit_)
        return;
    isInit_ = true;
    pageControlUsed_ = false;
    // A date outside the range opens the nearest end page, never an empty area.
    setPageOfCalendar(MonthPages::clamp(getPageCount(selectedDate_)), false);
    setMonthTitle();
}

// Callers that want an animated move set pageControlUsed_ beforehand. The flag then stays up until
// loadCurrentCalendar() runs at rest, while a jump without animation clears it at once.
void MonthCalendarScrollView::setPageOfCalendar(int page, bool animated)
{
    page = MonthPages::clamp(page);
    // One is added to both sides because qFuzzyCompare() does not work against zero, which is the
    // offset of page 0. For page 5 at width 320, an offset of 1600 compares 1601 with 1601.
    const bool alreadyThere = page == currentPage_ && !scroller_->isAnimating() &&
                              qFuzzyCompare(scroller_->contentOffset() + 1, double(page) * scroller_->width() + 1);
    // The target becomes the current page before any scrolling, so the title and currentPageView()
    // already mean the new month while the animation runs.
    currentPage_ = page;
    loadcalendarScrollViewWithPage(page);
    if (alreadyThere) {
        // No scroll will run, so nothing else would clear the flag.
        pageControlUsed_ = false;
    } else {
        scroller_->scrollToPage(page, animated);
        if (!animated)
            pageControlUsed_ = false;
    }
    setMonthTitle();
}

// Numbers outside the range are ignored, so callers can ask for page - 1 and page + 1 at either
// end without checking.
void MonthCalendarScrollView::loadcalendarScrollViewWithPage(int page)
{
    if (!MonthPages::isValid(page))
        return;
    const QRect frame = scroller_->pageFrame(page);
    // A page already built is only put back in place, not reloaded. setParent() hides a widget,
    // hence the show() after it.
    if (MonthCalendarSubView* built = slots_.value(page)) {
        if (built->parentWidget() != scroller_->content()) {
            built->setParent(scroller_->content());
            built->show();
        }
        built->setGeometry(frame);
        return;
    }
    const MonthPages::YearMonth ym = MonthPages::yearMonthOf(page);
    auto* view = new MonthCalendarSubView(folderIdx_, ym.year, ym.month, page, frame, scroller_->content());
    // Set before the load starts, so the page can already report when its data is requested.
    view->setDelegate(this);
    view->loadScheduleData();
    slots_.insert(page, view);
    view->show();
}

void MonthCalendarScrollView::onScrolled()
{
    // During a move made by code the months flying past must not become the current page, nor be
    // built on the way.
    if (pageControlUsed_)
        return;
    const int page = MonthPages::clamp(MonthPages::pageAtOffset(scroller_->contentOffset(), scroller_->width()));
    const int previous = currentPage_;
    currentPage_ = page;
    // With page 11 in view, pages 10, 11 and 12 are made sure of, so a drag either way finds its
    // next month ready.
    loadcalendarScrollViewWithPage(page - 1);
    loadcalendarScrollViewWithPage(page);
    loadcalendarScrollViewWithPage(page + 1);
    if (page != previous)
        setMonthTitle();
}

void MonthCalendarScrollView::loadCurrentCalendar()
{
    // This call arrives queued, so a new scroll may have begun meanwhile. Tidying then could
    // discard pages it needs; the end of that scroll brings another call.
    if (scroller_->isAnimating() || scroller_->isDragging())
        return;
    pageControlUsed_ = false;
    setMonthTitle();
    // Done before the discarding below, while the page with the selection may still be there to
    // clear itself.
    clearSelectionOffPage();
    // After a programmatic move the neighbours were skipped on the way; build them now.
    loadcalendarScrollViewWithPage(currentPage_ - 1);
    loadcalendarScrollViewWithPage(currentPage_ + 1);
    // Works on a copy of the keys because discard() removes entries from the hash. With page 11
    // current, 10 to 12 stay and the others go.
    const QList<int> pages = slots_.keys();
    for (int page : pages) {
        if (page < currentPage_ - 1 || page > currentPage_ + 1)
            discard(page);
    }
}

// A day picked on a month that is no longer shown stops filtering the list:
// the user cannot see it, so the list would hold a day nobody chose.
void MonthCalendarScrollView::clearSelectionOffPage()
{
    if (selectedPage_ < 0 || selectedPage_ == currentPage_)
        return;
    const int page = selectedPage_;
    // Forgotten first, so the selection is cleared once. A page still built is cleared through
    // selectDate(); if it is gone, the delegate is told directly.
    selectedPage_ = -1;
    if (MonthCalendarSubView* view = slots_.value(page)) {
        view->selectDate(std::nullopt, false);
        return;
    }
    if (delegate_)
        delegate_->Response_MonthCalendarScrollView_SelectDate(std::nullopt, false);
}

void MonthCalendarScrollView::discard(int page)
{
    // Taken out of the hash first, so no lookup finds the page any more. deleteLater() leaves the
    // destruction to the event loop, so a call still running in the page can finish.
    MonthCalendarSubView* view = slots_.take(page);
    if (!view)
        return;
    view->clearView();
    view->setDelegate(nullptr);
    view->deleteLater();
}

void MonthCalendarScrollView::setMonthTitle()
{
    // The page is -1 until initCalendar() has run, and there is no month to name then.
    if (!MonthPages::isValid(currentPage_) || !delegate_)
        return;
    const MonthPages::YearMonth ym = MonthPages::yearMonthOf(currentPage_);
    const double first = MonthCalendarEnv::secondsOf(QDate(ym.year, ym.month, 1), 10, 0);
    const QDate today = MonthCalendarEnv::today();
    const bool notThisMonth = !(today.year() == ym.year && today.month() == ym.month);
    delegate_->Response_MonthCalendarScrollView(notThisMonth, MonthCalendarEnv::dates().getYearMonthStrFromDate(first));
}

void MonthCalendarScrollView::changeFolderIdx(int folderIdx)
{
    if (folderIdx != folderIdx_)
        selectedPage_ = -1;   // every page clears its selection
    // Stored before the reload, so pages built later by scrolling load the same folder as those
    // reloaded now.
    folderIdx_ = folderIdx;
    onReload();
}

void MonthCalendarScrollView::onReload()
{
    for (MonthCalendarSubView* page : std::as_const(slots_))
        page->changeFolderIdx(folderIdx_);
}

void MonthCalendarScrollView::turnToTimeChange()
{
    for (MonthCalendarSubView* page : std::as_const(slots_))
        page->turnToTimeChange();
    // A new day can fall in another month, which changes the notThisMonth flag even though the
    // page stays the same.
    setMonthTitle();
}

// The flag goes up before the move starts. If the date's month is already at rest in view,
// setPageOfCalendar() lowers it again, as no scroll end would come to do so.
void MonthCalendarScrollView::changeDateFromPicker(double date)
{
    pageControlUsed_ = true;
    setPageOfCalendar(getPageCount(date), true);
}

void MonthCalendarScrollView::OnToday()
{
    if (!MonthPages::isValid(currentPage_))
        return;
    pageControlUsed_ = true;
    const QDate today = MonthCalendarEnv::today();
    setPageOfCalendar(MonthPages::pageOf(today.year(), today.month()), true);
    // The current page is today's by now, even with the animation still running, so this clears
    // the selection in the month being moved to, not the one being left.
    if (MonthCalendarSubView* page = currentPageView())
        page->selectDate(std::nullopt, false);
}

// Before a page is built, the date the pager was opened with stands in.
double MonthCalendarScrollView::getCurrentDate() const
{
    if (MonthCalendarSubView* page = currentPageView())
        return page->getCurrentDate();
    return selectedDate_;
}

QRectF MonthCalendarScrollView::getSelectedRect() const
{
    if (MonthCalendarSubView* page = currentPageView())
        return page->getSelectedRect();
    return QRectF();
}

bool MonthCalendarScrollView::checkOveredTile(double x, double y)
{
    MonthCalendarSubView* page = currentPageView();
    return page && page->checkOveredTile(x, y);
}

std::optional<double> MonthCalendarScrollView::dropOffTile()
{
    MonthCalendarSubView* page = currentPageView();
    return page ? page->dropOffTile() : std::nullopt;
}

void MonthCalendarScrollView::dropCancel()
{
    if (MonthCalendarSubView* page = currentPageView())
        page->dropCancel();
}

void MonthCalendarScrollView::Response_MonthCalendarSubView_SelectDate(std::optional<double> date, bool isLongTab)
{
    // Keeps the page of the picked day's own month, worked out from the date.
    // clearSelectionOffPage() compares it with the current page at rest to drop a pick that has
    // gone out of view.
    selectedPage_ = date ? getPageCount(*date) : -1;
    if (delegate_)
        delegate_->Response_MonthCalendarScrollView_SelectDate(date, isLongTab);
}

void MonthCalendarScrollView::resizeEvent(QResizeEvent*)
{
    // Keeps onScrolled() from reading an old offset against the new width. Page 10 at width 320
    // sits at 3200; at width 480 that offset would lie between pages 6 and 7, and the current
    // month would be lost.
    pageControlUsed_ = true;
    // Any running animation is ended first, since its offsets belong to the old width. The pages
    // then get new frames, and the scroller jumps to the current page's new place.
    scroller_->finishAnimation();
    scroller_->setGeometry(rect());
    for (auto it = slots_.cbegin(); it != slots_.cend(); ++it)
        it.value()->setGeometry(scroller_->pageFrame(it.key()));
    if (MonthPages::isValid(currentPage_))
        scroller_->scrollToPage(currentPage_, false);
    pageControlUsed_ = false;
}
