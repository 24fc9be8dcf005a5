#include "calendar/month/MonthCalendarSubView.h"

#include "calendar/month/MonthCalendarEnv.h"
#include "calendar/month/MonthItemsSource.h"
#include "calendar/month/MonthPagePainter.h"
#include "platform/core/NotificationCenter.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtWidgets/qdrawutil.h>

namespace {

MonthItem itemOf(const Data_Note& n)
{
    MonthItem m;
    m.notetype = n.notetype();
    m.duedate = n.duedate();
    m.createdate = n.createdate();
    m.nodate = n.nodate();
    m.extraint1 = n.extraint1();
    m.extraint2 = n.extraint2();
    m.checked = n.checked();
    m.title = n.title();
    return m;
}

} // namespace

MonthCalendarSubView::MonthCalendarSubView(int folderIdx, int year, int month, int calendarViewIdx,
                                           const QRect& frame, QWidget* parent)
    : QWidget(parent),
      folderIdx_(folderIdx),
      calendarViewIdx_(calendarViewIdx),
      grid_(MonthGrid::make(year, month, MonthCalendarEnv::firstWeekday())),
      layout_(grid_, MonthCalendarEnv::dates())
{
    setGeometry(frame);
    firstDate_ = MonthCalendarEnv::secondsOf(grid_.firstCellDate());
    relayoutMetrics();
    resetToday();
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (!pressActive_)
            return;
        longPressed_ = true;
        longPressAt(pressPoint_);
    });
    // Delivered queued on this page's (main) thread, never after the page is gone.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_LOADCALITEMS"),
                                                    [this](const Notification& n) {
                                                        bool ok = false;
                                                        const int page = n.object.toInt(&ok);
                                                        if (ok)
                                                            onLoadNotice(page);
                                                    });
}

MonthCalendarSubView::~MonthCalendarSubView() = default;

void MonthCalendarSubView::onLoadNotice(int page)
{
    if (calendarViewIdx_ < 0 || page != calendarViewIdx_)
        return;
    reloadSchedule();
}

void MonthCalendarSubView::loadScheduleData()
{
    if (calendarViewIdx_ < 0)
        return;
    layout_.clear();
    items_.clear();
    readError_.clear();
    const QDate endDay = grid_.firstCellDate().addDays(grid_.cellCount());
    const double end = MonthCalendarEnv::secondsOf(endDay) - 1;
    update();
    MonthItemsSource::current().requestCalItems(folderIdx_, calendarViewIdx_, firstDate_, end);
}

void MonthCalendarSubView::changeFolderIdx(int folderIdx)
{
    // The list keeps its day through a reload of the folder it shows and
    // drops it only with the folder: the picked day does the same, so the
    // outline always marks the day the list is filtered to.
    if (folderIdx != folderIdx_) {
        selection_.clear();
        selectedDayPos_ = -1;
    }
    folderIdx_ = folderIdx;
    loadScheduleData();
}

void MonthCalendarSubView::reloadSchedule()
{
    if (calendarViewIdx_ < 0)
        return;
    std::optional<QList<Data_Note>> taken = MonthItemsSource::current().takeCalItems(calendarViewIdx_, firstDate_);
    readError_ = MonthItemsSource::current().readError(calendarViewIdx_);
    // Loads asked for one after the other keep only the newest, which the
    // first of their notices takes: the later ones leave it shown.
    if (!taken && readError_.isEmpty())
        return;
    items_ = readError_.isEmpty() ? std::move(*taken) : QList<Data_Note>();
    layout_.clear();
    for (int i = 0; i < items_.size(); ++i)
        layout_.addCalendarItem(itemOf(items_.at(i)), i);
    update();
}

void MonthCalendarSubView::selectDate(std::optional<QDate> day, bool isLongTap)
{
    report(selection_.select(day, isLongTap));
}

void MonthCalendarSubView::report(const MonthSelectionReport& r)
{
    resetToday();
    if (delegate_) {
        std::optional<double> date;
        if (r.date)
            date = MonthCalendarEnv::secondsOf(*r.date);
        delegate_->Response_MonthCalendarSubView_SelectDate(date, r.longTap);
    }
}

QRectF MonthCalendarSubView::getSelectedRect() const
{
    return metrics_.selectedRect(selectedDayPos_);
}

double MonthCalendarSubView::getCurrentDate() const
{
    if (selection_.selected())
        return MonthCalendarEnv::secondsOf(*selection_.selected());
    return MonthCalendarEnv::secondsOf(QDate(grid_.year, grid_.month, 1));
}

void MonthCalendarSubView::resetToday()
{
    todayPos_ = grid_.cellOfDate(MonthCalendarEnv::today());
    selectedDayPos_ = selection_.selected() ? grid_.cellOfDate(*selection_.selected()) : -1;
    update();
}

void MonthCalendarSubView::turnToTimeChange()
{
    // The store files the page's items under the first cell's midnight as
    // the zone now counts it; the page asks for and looks them up by the same.
    const double first = MonthCalendarEnv::secondsOf(grid_.firstCellDate());
    const bool zoneMoved = first != firstDate_;
    firstDate_ = first;
    resetToday();
    loadScheduleData();
    // The picked day is a date: the list it filters is told its midnight as
    // the new zone counts it, or it would list the day the old midnight falls on.
    if (zoneMoved && selection_.selected())
        report({selection_.selected(), false});
}

bool MonthCalendarSubView::checkOveredTile(double x, double y)
{
    droppedDayPos_ = metrics_.dropCell(QPointF(x, y));
    update();
    return droppedDayPos_ >= 0;
}

std::optional<double> MonthCalendarSubView::dropOffTile()
{
    std::optional<double> date;
    if (droppedDayPos_ >= 0)   // calendar days from the first cell, not fixed 24-hour steps
        date = MonthCalendarEnv::secondsOf(grid_.dateOfCell(droppedDayPos_));
    dropCancel();
    return date;
}

void MonthCalendarSubView::dropCancel()
{
    droppedDayPos_ = -1;
    update();
}

void MonthCalendarSubView::clearView()
{
    calendarViewIdx_ = -1;
    longPress_.stop();
    hide();
    setParent(nullptr);
}

void MonthCalendarSubView::render(QPainter& painter) const
{
    MonthPageScene scene;
    scene.layout = &layout_;
    scene.items = &items_;
    scene.metrics = metrics_;
    scene.todayPos = todayPos_;
    scene.selectedDayPos = selectedDayPos_;
    scene.korea = MonthCalendarEnv::isKorea();
    MonthPagePainter::paint(painter, scene);
    if (droppedDayPos_ >= 0) {
        static const QPixmap highlight = QPixmap::fromImage(ImageCatalog::image(QStringLiteral("todo_tab_drag.png")));
        const QRect cell = metrics_.cellRect(droppedDayPos_).toRect();
        qDrawBorderPixmap(&painter, cell, QMargins(4, 4, 4, 4), highlight);
    }
    if (!readError_.isEmpty()) {
        // Over the grid, on a pale band, so the month is not taken for empty.
        const QRectF box = QRectF(rect()).adjusted(40, 0, -40, 0);
        QRectF band(box.x(), box.center().y() - 50, box.width(), 100);
        painter.fillRect(band, QColor(255, 255, 255, 235));
        painter.setPen(QColor(160, 40, 30));
        QFont f = painter.font();
        f.setPixelSize(17);
        painter.setFont(f);
        painter.drawText(band.adjusted(16, 8, -16, -8), Qt::AlignCenter | Qt::TextWordWrap, readError_);
    }
}

void MonthCalendarSubView::tapAt(const QPointF& point)
{
    const int cell = metrics_.tapCell(point);
    if (cell >= 0)
        report(selection_.tap(grid_.dateOfCell(cell)));
}

void MonthCalendarSubView::longPressAt(const QPointF& point)
{
    const int cell = metrics_.tapCell(point);
    if (cell >= 0)
        report(selection_.longPress(grid_.dateOfCell(cell)));
}

void MonthCalendarSubView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter);
}

void MonthCalendarSubView::relayoutMetrics()
{
    metrics_ = MonthPageMetrics::make(size(), grid_.rows(), MonthCalendarEnv::isUpright());
}

void MonthCalendarSubView::resizeEvent(QResizeEvent*)
{
    relayoutMetrics();
    update();
}

void MonthCalendarSubView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressActive_ = true;
    longPressed_ = false;
    pressPoint_ = event->position();
    longPress_.start();
}

void MonthCalendarSubView::mouseMoveEvent(QMouseEvent* event)
{
    if (pressActive_ && (event->position() - pressPoint_).manhattanLength() > 10) {
        pressActive_ = false;
        longPress_.stop();
    }
}

void MonthCalendarSubView::mouseReleaseEvent(QMouseEvent* event)
{
    longPress_.stop();
    if (pressActive_ && !longPressed_)
        tapAt(event->position());
    pressActive_ = false;
}
