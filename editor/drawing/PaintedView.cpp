/*
 * Paints a picture behind a canvas, together with the fill under it. Both ways of building one
 * work out imageRect_ once, in points for the page at zoom 1, and keep the page size in base_.
 * setZoom changes neither: it resizes the widget, and paintEvent multiplies imageRect_ by zoom_ as
 * it draws.
 */
#include "PaintedView.h"

#include "DrawingFiles.h"

#include <QPainter>

PaintedView::PaintedView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

PaintedView::PaintedView(QSize size, const QString& imagePath, bool overlayMode, std::optional<QColor> bgColor,
                         QWidget* parent)
    : PaintedView(parent) {
    base_ = size;
    overlay_ = overlayMode;
    bg_ = bgColor;
    picture_ = DrawingFiles::underlayAtScale(QImage(imagePath));
    if (!picture_.isNull()) imageRect_ = calcImageRect(picture_.size(), 2.0, size);
    resize(size);
}

PaintedView* PaintedView::fromQuickMemo(QSize size, const QString& imagePath, QColor bgColor, QWidget* parent) {
    auto* v = new PaintedView(parent);
    v->base_ = size;
    v->bg_ = bgColor;
    v->picture_ = QImage(imagePath);
    if (!v->picture_.isNull()) v->imageRect_ = calcImageRect(v->picture_.size(), 2.0, size);
    v->resize(size);
    return v;
}

QRect PaintedView::calcImageRect(QSize px, qreal scale, QSize view) {
    // Centred across, at the top of the page: where the tool bar and the
    // landscape view's lower edge leave it in sight.
    const QSizeF pts(px.width() / scale, px.height() / scale);
    // 400 x 300 pixels at scale 2 are 200 x 150 points; in a 430 x 388 view they keep that size,
    // with the left edge at 115.
    if (pts.width() <= view.width() && pts.height() <= view.height())
        return QRectF((view.width() - pts.width()) / 2, 0, pts.width(), pts.height()).toRect();
    // 860 x 388 points are too wide for 430 x 388, so they shrink to 430 x 194 and start at 0, 0.
    const QSizeF fit = pts.scaled(QSizeF(view), Qt::KeepAspectRatio);
    return QRectF((view.width() - fit.width()) / 2, 0, fit.width(), fit.height()).toRect();
}

void PaintedView::setZoom(qreal zoom) {
    zoom_ = zoom;
    // Measured from base_, not from the present size, so repeated calls do not add up.
    resize((QSizeF(base_) * zoom).toSize());
    update();
}

void PaintedView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (bg_) {
        p.fillRect(rect(), *bg_);
    } else if (overlay_ && !picture_.isNull()) {
        // Checker pattern: what shows where the picture has no pixels.
        for (int y = 0; y < height(); y += 16)
            for (int x = 0; x < width(); x += 16)
                p.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? QColor(230, 230, 230) : QColor(250, 250, 250));
    } else {
        p.fillRect(rect(), Qt::white);
    }
    if (!picture_.isNull()) {
        const QRectF r(imageRect_.topLeft() * zoom_, QSizeF(imageRect_.size()) * zoom_);
        p.drawImage(r, picture_);   // no interpolation: the default transform mode
    }
}
