/*
 * Turns pointer input into strokes and shows them over the canvas model's picture. A press starts
 * a stroke with the current tool, moves add points and paint rough segments into a live layer, and
 * the release empties that layer and hands the finished stroke to the model, which renders it
 * smoothly. Strokes are kept in canvas points; the zoom enters only where pointer positions come
 * in and where the widget is sized or repainted.
 */
#include "CanvasView.h"

#include "PenStyle.h"
#include "ShapeArt.h"
#include "StrokePath.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

CanvasView::CanvasView(QSizeF size, const QString& preDrawPath, bool overlayMode, bool resizeMode,
                       const PenSettings& pens, int currentIdx, std::optional<QColor> bgColor,
                       QWidget* parent, const QImage& underlay)
    : QWidget(parent), model_(size, overlayMode, resizeMode, bgColor),
      folder_(DrawingFiles::drawFolder()), currentIdx_(currentIdx) {
    resize(size.toSize());
    under_.path = preDrawPath;
    // A given underlay is used as it is; the file is read only when there is a path but no
    // picture.
    under_.picture = !underlay.isNull() || preDrawPath.isEmpty()
                         ? underlay
                         : DrawingFiles::underlayAtScale(QImage(preDrawPath));
    setAttribute(Qt::WA_StaticContents);
    if (preDrawPath.isEmpty() && !bgColor) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }
    // One pixel per point whatever the zoom; paintEvent stretches it to the widget.
    layer_ = QImage(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    layer_.fill(Qt::transparent);
    model_.setShapeProvider(&ShapeArt::shape);
    model_.setCodeHandler([this](int c) { emit canvasCode(c); });
    // The highlighter first, then the pen, so the pen is the current tool.
    setPenStyle(2, pens.highPenSizeIdx, pens.highPenColorIdx);
    setPenStyle(1, pens.penSizeIdx, pens.penColorIdx);
}

void CanvasView::setPenStyle(int style, int sizeIdx, int colorIdx) {
    const PenInfo info = PenStyle::getPenInfo(style, sizeIdx, colorIdx);
    // A pen of width 0 is cosmetic in Qt, one pixel wide at any scale, so 1 is used instead.
    const float w = info.size == 0 ? 1.0f : info.size;
    const QColor c(int(info.red), int(info.green), int(info.blue));
    // Setting a style also makes that tool the current one; any style but 1 counts as the
    // highlighter.
    if (style == 1) { penSize_ = w; penColor_ = c; tool_ = 1; }
    else { highSize_ = w; highColor_ = c; tool_ = 2; }
}

void CanvasView::sendCommand(int command) {
    switch (command) {
    case CanvasCommand::Undo: model_.undo(); break;
    case CanvasCommand::Redo: model_.redo(); break;
    // Choosing a tool changes no pixels, so these cases leave before the repaint.
    case CanvasCommand::Pen: tool_ = 1; return;
    case CanvasCommand::Highlighter: tool_ = 2; return;
    case CanvasCommand::Eraser: tool_ = 0; return;
    case CanvasCommand::Clear: model_.clear(); break;
    default: return;
    }
    update();
}

void CanvasView::setShapeBackground(int shapeIdx) {
    model_.setShape(shapeIdx);
    update();
}

DrawingFiles::SaveResult CanvasView::onClose() { return DrawingFiles::saveOnClose(model_, under_, folder_); }

DrawingFiles::SaveResult CanvasView::saveImageAsNewName() {
    return DrawingFiles::saveImageAsNewName(model_, under_, folder_);
}

QString CanvasView::drawImageName() const {
    return under_.path.isEmpty() ? QString() : QFileInfo(under_.path).fileName();
}

void CanvasView::setZoom(qreal zoom) {
    zoom_ = zoom;
    resize((model_.size() * zoom).toSize());
    update();
}

void CanvasView::beginStroke(QPointF p) {
    PointArray s;
    s.style = tool_;
    if (tool_ == 1) { s.size = penSize_; s.alpha = 1.0f; s.red = penColor_.red(); s.green = penColor_.green(); s.blue = penColor_.blue(); }
    else if (tool_ == 2) { s.size = highSize_; s.alpha = 0.4f; s.red = highColor_.red(); s.green = highColor_.green(); s.blue = highColor_.blue(); }
    else { s.size = 30; s.alpha = 0.1f; s.red = s.green = s.blue = 1; }
    stroke_ = s;
    segment_ = 0;
    // A segment needs three points, so the first is added three times: the press shows a dot at
    // once, and each later point completes one more segment.
    for (int i = 0; i < 3; ++i) stroke_->addPoint(p);
    drawSegment();
}

void CanvasView::moveStroke(QPointF p) {
    if (!stroke_) return;
    stroke_->addPoint(p);
    drawSegment();
}

void CanvasView::endStroke(QPointF p) {
    if (!stroke_) return;
    stroke_->addPoint(p);
    drawSegment();
    layer_.fill(Qt::transparent);
    // Copied before the reset, since the commit still needs the points.
    const PointArray done = *stroke_;
    stroke_.reset();
    model_.commitStroke(done);
    update();
}

void CanvasView::drawSegment() {
    const QList<QPointF>& pts = stroke_->points;
    if (segment_ + 2 >= pts.size()) return;
    const QPointF start = segment_ == 0 ? pts[0] : segStart_;
    const QList<QPointF> s = StrokePath::segmentSamples(start, pts[segment_ + 1], pts[segment_ + 2]);
    // The next segment starts where this one ended, so the pieces join without a gap.
    segStart_ = s.last();
    ++segment_;
    QColor c = stroke_->style == 1 ? penColor_ : stroke_->style == 2 ? highColor_ : QColor(1, 1, 1);
    c.setAlphaF(stroke_->alpha);
    QPainter p(&layer_);
    // Copying instead of blending keeps a see-through stroke at one opacity where its segments
    // overlap.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c, stroke_->size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(s[0]);
    for (int i = 1; i < s.size(); ++i) path.lineTo(s[i]);
    // A single sample makes no line; one of 0.01 point lets the round cap paint a dot.
    if (s.size() == 1) path.lineTo(s[0] + QPointF(0.01, 0));
    p.drawPath(path);
    p.end();
    // Half the pen width plus 1 point of margin, so 16 points around an eraser segment of width
    // 30.
    const qreal grow = stroke_->size / 2 + 1;
    const QRectF dirty = path.boundingRect().adjusted(-grow, -grow, grow, grow);
    update(QRectF(dirty.topLeft() * zoom_, dirty.size() * zoom_).toAlignedRect());
}

void CanvasView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), model_.image());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(rect(), layer_);
}

void CanvasView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    beginStroke(toCanvas(e->position()));
}

void CanvasView::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_) moveStroke(toCanvas(e->position()));
}

void CanvasView::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing another button during a left drag does not end the stroke.
    if (!pressed_ || e->button() != Qt::LeftButton) return;
    pressed_ = false;
    endStroke(toCanvas(e->position()));
}
