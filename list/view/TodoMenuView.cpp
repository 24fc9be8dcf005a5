#include "list/view/TodoMenuView.h"

#include "list/model/TodoTabs.h"
#include "platform/core/NotificationCenter.h"
#include "store/DBAccess.h"
#include "toolkit/controls/SegmentControl.h"

#include <QPainter>

TodoMenuView::TodoMenuView(const QRect& frame, int tab, QWidget* parent) : QWidget(parent)
{
    // resizeEvent() uses segment_ unchecked. Qt holds back a hidden widget's resize event until it
    // is shown, so the size can be set before the segment exists.
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    segment_ = new SegmentControl(TodoTabs::titles(), 12, this);
    connect(segment_, &SegmentControl::valueChanged, this, [this] { setSelectTab(segment_->selectedSegmentIndex()); });
    // The count may be posted from the store's queue; handled here, in order.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_CHANGE_TODAYCOUNT"),
                                                    [this](const Notification& n) { resetTodoCount(n.object.toInt()); });
    refreshUI();
    // Recorded before the segment is set, so a valueChanged from that would find the tab current
    // and stop in setSelectTab().
    TodoTabs::select(tab);
    segment_->setSelectedSegmentIndex(tab);
}

void TodoMenuView::setSelectTab(int tab)
{
    if (!TodoTabs::select(tab))
        return;
    segment_->setSelectedSegmentIndex(tab);
    if (delegate_)
        delegate_->todoMenuResponse(1, tab);
}

int TodoMenuView::currentTabIdx() const { return TodoTabs::currentTab(); }

void TodoMenuView::resetNoteCount(int which)
{
    // Captures only the number, not the widget, so it can still run after the bar is gone; the
    // store is tested when it runs.
    auto ask = [which] {
        if (!gDBAccess)
            return;
        if (which == 0 || which == 1)
            gDBAccess->requestNoteCountWithStatus(1);
        if (which == 0 || which == 2)
            gDBAccess->requestNoteCountWithStatus(2);
    };
    if (runner_)
        runner_(ask);
    else
        ask();
}

void TodoMenuView::resetTodoCount(int which)
{
    if (gDBAccess) {
        if (which == 1)
            countToday_ = gDBAccess->getTodayCount(1);
        else if (which == 2)
            countTomorrow_ = gDBAccess->getTodayCount(2);
    }
    refreshUI();
}

void TodoMenuView::setEnable(bool enabled)
{
    if (enabled) {
        delete cover_;
        cover_ = nullptr;
        return;
    }
    // A second disable reuses the cover; raise() keeps it above the segment, where it takes the
    // mouse events.
    if (!cover_) {
        cover_ = new QWidget(this);
        cover_->setObjectName(QStringLiteral("cover18"));
        cover_->setAutoFillBackground(true);
        QPalette pal = cover_->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 255, 102));
        cover_->setPalette(pal);
    }
    cover_->setGeometry(rect());
    cover_->show();
    cover_->raise();
}

bool TodoMenuView::isCovered() const { return cover_ != nullptr; }

bool TodoMenuView::setCursorPos(double x, double y)
{
    const int tab = TodoTabs::tabAt(x, y, height());
    setOverTab(tab);
    return tab >= 0;
}

void TodoMenuView::setOverTab(int tab)
{
    if (tab == overedIdx_)
        return;
    overedIdx_ = tab;
    segment_->setOver(overedIdx_);
}

void TodoMenuView::refreshUI()
{
    segment_->setOrientation(true);
    // The segment ends 10 pixels above the bottom, or it would hide the line paintEvent() draws: a
    // height of 50 leaves 40.
    segment_->setGeometry(7, 0, width() - 6, height() - 10);
    segment_->setBadge(TodoTabs::badges(countToday_, countTomorrow_));
    update();
    segment_->setOver(overedIdx_);
}

void TodoMenuView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    refreshUI();
    if (cover_)
        cover_->setGeometry(rect());
}

void TodoMenuView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(224, 224, 224), 0.5));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
