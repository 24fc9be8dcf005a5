#pragma once
// Stroke smoothing: each segment is a quadratic curve from the previous segment's
// end through p[k+1] towards p[k+2], of which only the first half (t < 0.5) is
// sampled. Drawing the whole curve would overshoot the finger on sharp turns.

#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace StrokePath {

// Samples of one segment: t = i/N for i = 0 .. floor(N/2)-1, with N the distance
// from start to end rounded up and at least 2.
QList<QPointF> segmentSamples(QPointF start, QPointF control, QPointF end);

// All samples of a stroke, segment after segment (k = 0 .. n-3). Fewer than three
// points give the points themselves.
QList<QPointF> strokeSamples(const QList<QPointF>& points);

// The stroke as one path (move to the first sample, lines through the rest),
// every coordinate multiplied by scale.
QPainterPath strokePath(const QList<QPointF>& points, qreal scale);

// True when every sample is the same point: the stroke is a dot.
bool isDot(const QList<QPointF>& samples);

} // namespace StrokePath
