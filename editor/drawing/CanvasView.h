#pragma once
// The canvas widget: a live layer for the stroke in progress (one pixel per
// point, copy blend, no antialiasing, only the segment's rectangle repainted)
// over the rendered history. Mouse, tablet and touch all arrive as one pointer
// (Qt turns unhandled tablet and touch input into mouse events).

#include "CanvasModel.h"
#include "DrawingFiles.h"
#include "PenSettings.h"

#include <QWidget>

#include <memory>
#include <optional>

class CanvasView : public QWidget {
    Q_OBJECT
public:
    // size: the canvas in points. preDrawPath: the file a save overwrites (empty:
    // a new drawing). underlay: that file's picture at pixel scale 2 (null: read
    // it here).
    CanvasView(QSizeF size, const QString& preDrawPath, bool overlayMode, bool resizeMode,
               const PenSettings& pens, int currentIdx, std::optional<QColor> bgColor,
               QWidget* parent = nullptr, const QImage& underlay = {});

    void sendCommand(int command);
    void setPenStyle(int style, int sizeIdx, int colorIdx);
    void setShapeBackground(int shapeIdx);
    bool isChange() const { return model_.isChange(); }
    int currentIdx() const { return currentIdx_; }
    int tool() const { return tool_; }

    // Saves when changed with an active entry.
    DrawingFiles::SaveResult onClose();
    DrawingFiles::SaveResult saveImageAsNewName();
    QString drawImageName() const;   // last component of the file, empty when none

    // Display zoom (the dialog's landscape 4/3); touches are mapped back.
    void setZoom(qreal zoom);
    qreal zoom() const { return zoom_; }

    const CanvasModel& model() const { return model_; }
    CanvasModel& model() { return model_; }
    QString folder() const { return folder_; }
    void setFolder(const QString& f) { folder_ = f; }

    // Stroke input in canvas points (the widget's mouse handlers call these).
    void beginStroke(QPointF p);
    void moveStroke(QPointF p);
    void endStroke(QPointF p);

signals:
    void canvasCode(int code);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void drawSegment();
    QPointF toCanvas(QPointF widgetPos) const { return widgetPos / zoom_; }

    CanvasModel model_;
    DrawingFiles::Underlay under_;
    QString folder_;
    int currentIdx_;
    int tool_ = 1;
    float penSize_ = 2, highSize_ = 4;
    QColor penColor_, highColor_;
    QImage layer_;
    std::optional<PointArray> stroke_;
    int segment_ = 0;
    QPointF segStart_;
    bool pressed_ = false;
    qreal zoom_ = 1.0;
};
