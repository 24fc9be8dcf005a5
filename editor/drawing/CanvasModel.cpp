/*
 * Keeps a drawing as a list of strokes and markers with a count of how many are active, and keeps
 * the rendered picture of the active ones. A new stroke is painted onto the existing picture,
 * while undo, redo, clear and a shape background paint it again from the history. Each new entry
 * first cuts off the undone ones, and the code handler then tells the owner what can be undone or
 * redone.
 */
#include "CanvasModel.h"

#include "StrokePath.h"

#include <QPainter>

CanvasModel::CanvasModel(QSizeF size, bool overlayMode, bool resizeMode, std::optional<QColor> bgColor)
    : size_(size), overlay_(overlayMode), resize_(resizeMode), bg_(bgColor) {
    image_ = QImage(pixelSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is wiped before a stroke is painted on it.
    image_.fill(Qt::transparent);
}

QSize CanvasModel::pixelSize() const {
    return QSize(qRound(size_.width() * kRetinaScale), qRound(size_.height() * kRetinaScale));
}

// With 5 entries and 3 active, the last 2 go, and redo has nothing left.
void CanvasModel::dropUndone() {
    while (history_.size() > current_) history_.removeLast();
}

void CanvasModel::reportCodes() {
    if (!onCode_) return;
    onCode_(canRedo() ? CanRedo : NothingToRedo);
    onCode_(canUndo() ? CanUndo : NothingToUndo);
}

void CanvasModel::commitStroke(const PointArray& stroke) {
    dropUndone();
    history_.append(stroke);
    current_ = int(history_.size());
    reportCodes();
    // Stays set when the stroke is undone later, so isChange alone does not mean that an entry is
    // active.
    changed_ = true;
    // The image already shows the entries before this one, so painting on top is enough.
    QPainter p(&image_);
    renderEntry(p, stroke);
}

void CanvasModel::renderEntry(QPainter& p, const PointArray& e) const {
    if (e.isMarker() || e.points.isEmpty()) return;
    const qreal scale = kRetinaScale;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor color(qBound(0, int(e.red), 255), qBound(0, int(e.green), 255), qBound(0, int(e.blue), 255));
    qreal opacity = 1.0;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    switch (e.style) {
    case PointArray::Pen: break;
    case PointArray::Highlighter: opacity = 0.4; break;
    default:   // eraser
        if (overlay_) {
            // In overlay mode erasing makes pixels transparent again instead of painting a colour
            // over them.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
        } else {
            color = bg_.value_or(QColor(Qt::white));
            opacity = 1.0;   // the colour carries its own opacity
        }
        break;
    }
    p.setOpacity(opacity);
    const qreal width = e.size * scale;
    const QList<QPointF> samples = StrokePath::strokeSamples(e.points);
    if (StrokePath::isDot(samples)) {
        // A tap: a round dot of the tool's width.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(samples.first() * scale, width / 2, width / 2);
    } else {
        // One path stroked once, so a self-crossing highlighter keeps one even opacity.
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(StrokePath::strokePath(e.points, scale));
    }
    p.restore();
}

void CanvasModel::fillForMarker(QPainter& p, const PointArray& marker) const {
    p.save();
    // Source replaces pixels instead of blending, so a transparent fill really wipes the image.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(0, 0), pixelSize()),
               overlay_ ? QColor(Qt::transparent) : bg_.value_or(QColor(Qt::white)));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (marker.style == PointArray::ShapeBackground && shapes_) {
        const QImage shape = shapes_(int(marker.size));
        if (!shape.isNull()) {
            // A shape 300 pixels wide with pixel ratio 2 covers 300 pixels here, with ratio 1 it
            // covers 600.
            const QSizeF s(shape.width() * kRetinaScale / shape.devicePixelRatio(),
                           shape.height() * kRetinaScale / shape.devicePixelRatio());
            const QRectF r((pixelSize().width() - s.width()) / 2, (pixelSize().height() - s.height()) / 2,
                           s.width(), s.height());
            p.drawImage(r, shape);
        }
    }
    p.restore();
}

void CanvasModel::rerender() {
    image_.fill(Qt::transparent);
    QPainter p(&image_);
    int start = 0;
    // The last active marker covers what came before it, so painting starts after it. With stroke,
    // clear, stroke all active, start is 2; after two undos no marker is active and the first
    // stroke is painted again.
    for (int i = current_ - 1; i >= 0; --i) {
        if (history_[i].isMarker()) {
            fillForMarker(p, history_[i]);
            start = i + 1;
            break;
        }
    }
    for (int i = start; i < current_; ++i) renderEntry(p, history_[i]);
}

void CanvasModel::undo() {
    if (current_ > 0) {
        --current_;
        rerender();
    }
    reportCodes();
}

void CanvasModel::redo() {
    if (current_ < history_.size()) {
        ++current_;
        rerender();
    }
    reportCodes();
}

void CanvasModel::clear() {
    changed_ = true;
    dropUndone();
    // Clearing is an entry like a stroke, so undo brings the earlier strokes back.
    history_.append(PointArray::clearMarker());
    current_ = int(history_.size());
    rerender();
    reportCodes();
}

void CanvasModel::setShape(int shapeIdx) {
    changed_ = true;
    dropUndone();
    history_.append(PointArray::shapeMarker(shapeIdx));
    current_ = int(history_.size());
    rerender();
    reportCodes();
}
