#pragma once
// The canvas without its widget: the stroke history with undo and redo, the
// rendered image at pixel scale, and the state saving needs. The view and the
// pads only forward touches and commands here.

#include "PointArray.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class CanvasModel {
public:
    // Codes told to the owner after each history change: first the redo code,
    // then the undo code.
    enum Code { CanUndo = 0, NothingToUndo = 1, CanRedo = 2, NothingToRedo = 3 };
    // Pixel scale of the rendered image; drawings are kept at 2 whatever the screen.
    static constexpr int kRetinaScale = 2;

    // size: the canvas in points. bgColor: eraser and clear colour (white when none).
    CanvasModel(QSizeF size, bool overlayMode, bool resizeMode, std::optional<QColor> bgColor);

    void setCodeHandler(std::function<void(int)> h) { onCode_ = std::move(h); }
    // Shape pictures by index (0..13); a null image draws no shape.
    void setShapeProvider(std::function<QImage(int)> p) { shapes_ = std::move(p); }

    // A finished stroke: drops undone entries, appends, renders it onto the image.
    void commitStroke(const PointArray& stroke);
    void undo();
    void redo();
    void clear();                  // appends a clear marker
    void setShape(int shapeIdx);   // appends a shape background

    const QList<PointArray>& history() const { return history_; }
    int currentPaintCount() const { return current_; }
    bool isChange() const { return changed_; }
    bool canUndo() const { return current_ > 0; }
    bool canRedo() const { return current_ < history_.size(); }

    bool overlayMode() const { return overlay_; }
    bool resizeMode() const { return resize_; }
    std::optional<QColor> bgColor() const { return bg_; }
    QSizeF size() const { return size_; }
    QSize pixelSize() const;
    // The rendered image (premultiplied ARGB, transparent where nothing was drawn).
    const QImage& image() const { return image_; }

    // Renders one entry into a painter on an image of pixelSize().
    void renderEntry(class QPainter& p, const PointArray& e) const;

private:
    void dropUndone();
    void reportCodes();
    void fillForMarker(class QPainter& p, const PointArray& marker) const;
    void rerender();

    QSizeF size_;
    bool overlay_;
    bool resize_;
    std::optional<QColor> bg_;
    QList<PointArray> history_;
    int current_ = 0;
    bool changed_ = false;
    QImage image_;
    std::function<void(int)> onCode_;
    std::function<QImage(int)> shapes_;
};
