#pragma once
// One recorded stroke: its points in canvas points (not pixels), in touch order,
// and the tool it was drawn with. Markers (clear, shape background) have no points.

#include <QList>
#include <QPointF>

struct PointArray {
    enum Style { ShapeBackground = -2, ClearMarker = -1, Eraser = 0, Pen = 1, Highlighter = 2 };

    QList<QPointF> points;
    int style = Pen;
    float size = 1.0f;              // width in points; the shape index for ShapeBackground
    float red = 0, green = 0, blue = 0;   // 0..255
    float alpha = 1.0f;             // as recorded; rendering takes opacity from the style

    void addPoint(QPointF p) { points.append(p); }
    int count() const { return int(points.size()); }
    bool isMarker() const { return style < 0; }

    static PointArray clearMarker() { PointArray a; a.style = ClearMarker; a.size = 0; a.alpha = 0; return a; }
    static PointArray shapeMarker(int shapeIdx) {
        PointArray a; a.style = ShapeBackground; a.size = float(shapeIdx); a.alpha = 0; return a;
    }
};
