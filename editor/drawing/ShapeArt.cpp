/*
 * Maps a shape index to a catalog picture: shapeName() alone checks the range, and shape() relies
 * on its empty name to return a null image.
 */
#include "ShapeArt.h"

#include "toolkit/appearance/ImageCatalog.h"


namespace ShapeArt {

QString shapeName(int idx) {
    static const char* names[14] = {"r1", "r2", "r3", "c1", "c2", "c3", "c4",
                                    "l1", "l2", "g1", "g2", "g3", "b1", "b2"};
    if (idx < 0 || idx >= 14) return {};
    return QStringLiteral("drawing_shape_%1.png").arg(QLatin1String(names[idx]));
}

QImage shape(int idx) {
    const QString name = shapeName(idx);
    if (name.isEmpty()) return {};
    return ImageCatalog::image(name);
}

} // namespace ShapeArt
