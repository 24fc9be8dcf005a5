#pragma once
// Art the image catalog draws itself: the folder shapes and picture themes,
// the shape chooser sheet, and the stand-ins for names without built-in art.

#include <QImage>
#include <QSize>
#include <QString>

namespace CatalogArt {

// The size of a picture whose size the screens rely on; empty when unknown.
QSize knownSize(const QString& base);

// The size of a stand-in, after the kind its name tells.
QSize standInSize(const QString& base);

// Draws the picture of that base name at that size (never null).
QImage drawn(const QString& base, const QSize& size);

} // namespace CatalogArt
