/*
 * Turns the raw points of a stroke into a smooth path: strokeSamples() chains the curve pieces
 * from segmentSamples(), and strokePath() scales the samples and joins them with lines.
 */
#include "StrokePath.h"

#include <cmath>

namespace StrokePath {

QList<QPointF> segmentSamples(QPointF start, QPointF control, QPointF end) {
    const qreal dx = end.x() - start.x(), dy = end.y() - start.y();
    // For a start and end 10 apart, n is 10 and t runs from 0 to 0.4; the minimum of 2 guarantees
    // the one sample that seg.last() needs.
    int n = int(std::ceil(std::sqrt(dx * dx + dy * dy)));
    if (n < 2) n = 2;
    QList<QPointF> out;
    out.reserve(n / 2);
    for (int i = 0; i < n / 2; ++i) {
        const qreal t = qreal(i) / n, u = 1 - t;
        out.append(u * u * start + 2 * t * u * control + t * t * end);
    }
    return out;
}

QList<QPointF> strokeSamples(const QList<QPointF>& p) {
    if (p.size() < 3) return p;
    QList<QPointF> out;
    QPointF start = p[0];
    for (int k = 0; k + 2 < p.size(); ++k) {
        const QList<QPointF> seg = segmentSamples(start, p[k + 1], p[k + 2]);
        out += seg;
        // The next curve starts at the last sample, not at p[k + 2], so the pieces join without a
        // gap.
        start = seg.last();
    }
    return out;
}

QPainterPath strokePath(const QList<QPointF>& points, qreal scale) {
    const QList<QPointF> s = strokeSamples(points);
    QPainterPath path;
    if (s.isEmpty()) return path;
    path.moveTo(s[0] * scale);
    for (int i = 1; i < s.size(); ++i) path.lineTo(s[i] * scale);
    return path;
}

bool isDot(const QList<QPointF>& samples) {
    for (const QPointF& q : samples)
        if (q != samples.first()) return false;
    return true;
}

} // namespace StrokePath
