/*
 * Turns drags and wheel notches into a pixel offset over equally wide pages and paints the
 * pictures at that offset. A press stores the pointer's x and the current offset, moves follow the
 * pointer freely, and the release picks a page and passes it to settle(), as the wheel does.
 * settle() is the one place that emits the signal.
 */
#include "toolkit/controls/PagedStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

PagedStrip::PagedStrip(int pageWidth, QWidget* parent)
    : QWidget(parent)
    , pageWidth_(qMax(1, pageWidth))
{
}

void PagedStrip::setPages(const QList<QImage>& pictures, const QRect& pictureRect)
{
    pictures_ = pictures;
    pictureRect_ = pictureRect;
    offset_ = clamp(offset_);
    update();
}

int PagedStrip::clamp(int x) const
{
    // The largest offset is the start of the last page: three pages of 320 allow 0..640. With no
    // pictures the inner qMax keeps the range at 0..0.
    return qBound(0, x, qMax(0, contentWidth() - pageWidth_));
}

void PagedStrip::setContentOffset(int x)
{
    offset_ = clamp(x);
    update();
}

void PagedStrip::settle(int page)
{
    offset_ = clamp(page * pageWidth_);
    update();
    emit didEndDecelerating();
}

void PagedStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    for (int i = 0; i < pictures_.size(); ++i) {
        const QRect r = pictureRect_.translated(i * pageWidth_ - offset_, 0);
        if (r.right() < 0 || r.left() > width())
            continue;
        p.drawImage(r, pictures_[i]);
    }
}

void PagedStrip::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    pressX_ = int(event->position().x());
    pressOffset_ = offset_;
}

void PagedStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    offset_ = clamp(pressOffset_ - (int(event->position().x()) - pressX_));
    update();
}

void PagedStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    dragging_ = false;
    // The offset the drag asks for, unclamped, so its difference from pressOffset_ is the distance
    // dragged. With pages of 320, up to 80 stays, 81 to 399 goes one page on, 400 two.
    const int moved = pressOffset_ - (int(event->position().x()) - pressX_);
    const int startPage = pressOffset_ / pageWidth_;
    int page = startPage;
    if (moved - pressOffset_ > pageWidth_ / 4)
        page = startPage + 1 + (moved - pressOffset_ - pageWidth_ / 4) / pageWidth_;
    else if (pressOffset_ - moved > pageWidth_ / 4)
        page = startPage - 1 - (pressOffset_ - moved - pageWidth_ / 4) / pageWidth_;
    settle(qBound(0, page, qMax(0, pageCount() - 1)));
}

void PagedStrip::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    wheelAccum_ += std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
    // The remainder carries over to later events: 150 turns one page back and leaves 30.
    while (std::abs(wheelAccum_) >= 120) {
        const int step = wheelAccum_ > 0 ? -1 : 1;
        wheelAccum_ += step * 120;
        settle(qBound(0, offset_ / pageWidth_ + step, qMax(0, pageCount() - 1)));
    }
    event->accept();
}
