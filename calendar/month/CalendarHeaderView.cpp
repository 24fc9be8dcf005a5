/*
 * Draws a flat bar with three buttons and turns their clicks into number codes for one delegate.
 * The constructor styles the buttons and connects each click to report(), which passes the code on
 * or drops it when no delegate is set. The bar keeps no calendar state of its own: the title lives
 * only in the middle button's text, and what a code leads to is the delegate's affair.
 */
#include "calendar/month/CalendarHeaderView.h"

#include "calendar/month/MonthCalendarEnv.h"
#include "platform/core/Strings.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"

#include <QPainter>

CalendarHeaderView::CalendarHeaderView(const QRect& frame, QWidget* parent)
    : QWidget(parent),
      btnToday_(new DrawnButton(this)),
      btnTitle_(new DrawnButton(this)),
      btnCancel_(new DrawnButton(this))
{
    setGeometry(frame);
    setAutoFillBackground(false);
    const QColor tint = MonthCalendarEnv::colors().tint;
    for (DrawnButton* b : {btnToday_, btnTitle_, btnCancel_}) {
        b->setTintColor(tint);
        setButtonColor(b, 0, QImage(), false);
    }
    btnToday_->setText(LocalizedString(QStringLiteral("05_04")));
    btnToday_->setTitleFont(MonthCalendarEnv::defaultFont(14));
    btnToday_->setContentLeftAligned(true);
    btnTitle_->setTitleFont(MonthCalendarEnv::defaultFont(16));
    setButtonColor(btnCancel_, 0, ImageCatalog::image(QStringLiteral("bar_icon_x.png")), false);
    connect(btnToday_, &QAbstractButton::clicked, this, [this] { report(3); });
    connect(btnTitle_, &QAbstractButton::clicked, this, [this] { report(4); });
    connect(btnCancel_, &QAbstractButton::clicked, this, [this] { report(0); });
    // A widget not yet shown gets its resize event later, so the buttons are placed by hand here.
    // Passing null is fine because the handler ignores its argument and reads width() and
    // height().
    resizeEvent(nullptr);
}

void CalendarHeaderView::setTitle(const QString& title)
{
    btnTitle_->setText(title);
}

QString CalendarHeaderView::title() const { return btnTitle_->text(); }

void CalendarHeaderView::report(int code)
{
    if (delegate_)
        delegate_->Response_CalendarHeaderView(code);
}

// Today keeps its place at the left, the title stays centred and Close hugs the right edge. At a
// width of 400 the title spans 130 to 270 and Close starts at 346.
void CalendarHeaderView::resizeEvent(QResizeEvent*)
{
    const int w = width();
    const int h = height();
    btnToday_->setGeometry(20, 0, 80, h);
    btnTitle_->setGeometry(w / 2 - 70, 0, 140, h);
    btnCancel_->setGeometry(w - 54, 0, 54, h);
}

void CalendarHeaderView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 250));
    QColor line(Qt::black);
    line.setAlphaF(0.1f);
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), line);
}
