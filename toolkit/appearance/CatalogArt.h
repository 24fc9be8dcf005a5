#pragma once
// Art the image catalog draws itself: the folder shapes and picture themes,
// the shape chooser sheet, the glyphs and plates of GlyphArt, and the drawn
// kinds (key caps, check boxes, faces, weather, lines, plates). A name none of
// these covers is drawn empty and logged: every name the screens use must
// have art (the catalog's tests list them).

#include <QImage>
#include <QSize>
#include <QString>

namespace CatalogArt {

// True when the name has a drawing here.
bool draws(const QString& base);

// The size of a picture whose size the screens rely on; empty when unknown.
QSize knownSize(const QString& base);

// The size of a drawn picture, after the kind its name tells.
QSize drawnSize(const QString& base);

// Draws the picture of that base name at that size (never null).
QImage drawn(const QString& base, const QSize& size);

} // namespace CatalogArt
