#pragma once
// The catalog's pictures that are glyphs or small drawings: folder icons
// ("1" to "89"), row kind icons, toolbar and sync glyphs (from the icon set,
// tinted to the screen's colours) and the few plates and marks drawn here.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace GlyphArt {

// Number of folder icons ("1.png" to "89.png").
inline constexpr int kFolderIconCount = 89;

// True when a picture of that base name is drawn here.
bool draws(const QString& base);

// Its size in points; empty when not drawn here.
QSize size(const QString& base);

// The picture drawn at size; null when not drawn here or the icon set lacks
// its glyph.
QImage draw(const QString& base, const QSize& size);

// Page shape idx (0 to 13, the "drawing_shape_" pictures in their order)
// drawn small, in ink, with lines penWidth wide at that size: the icon that
// stands for the shape; null outside 0..13.
QImage pageShapeIcon(int idx, const QSize& size, const QColor& ink, double penWidth);

} // namespace GlyphArt
