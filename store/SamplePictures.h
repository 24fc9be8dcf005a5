#pragma once
// The five sample pictures of the welcome note, drawn here (no text, so no
// fonts are needed): a photo, a drawing and a map, and thumbnails of the
// first two. JPEG files under the data folder:
//   image/img_1.jpg, image/thumb_img_1.jpg, map/map_1.jpg,
//   draw/draw_1.jpg, draw/thumb_draw_1.jpg

#include <QImage>
#include <QString>

namespace SamplePictures {

QImage photo();
QImage drawing();
QImage map();
// Thumbnail of a picture, as the editor makes them.
QImage thumbnail(const QImage& picture);

// Writes the five files into quiloFolder's image, map and draw folders,
// leaving files that already exist alone. Returns the number written.
int writeAll(const QString& quiloFolder);

} // namespace SamplePictures
