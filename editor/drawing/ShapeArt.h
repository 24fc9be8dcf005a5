#pragma once
// The 14 page shapes a drawing can start from ("drawing_shape_r1.png" ...),
// in points, from the image catalog (thin grey outlines on a 600-point page).
// Any other index gives a null image.

#include <QImage>
#include <QString>

namespace ShapeArt {
QString shapeName(int idx);   // empty outside 0..13
QImage shape(int idx);
} // namespace ShapeArt
