#pragma once
// Small image operations the controls colour their pictures with.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace ImageTools {

// The colour wherever the image is opaque, keeping the image's alpha; a
// transparent background stays transparent. Same size; null stays null.
QImage imageWithOverlayColor(const QImage& image, const QColor& color);

// An image of that size filled with the colour.
QImage imageBoxWithColor(const QColor& color, const QSize& size);

// Paints into img a few rows at a time (paint is called once per band, the
// painter clipped to it), with the pixels of a single pass. The raster
// engine hands a fill of many spans (a path taller than a few rows) to the
// global thread pool and waits for all of it; on a busy machine that holds
// the calling thread for milliseconds. A band's fill stays on that thread.
void paintInBands(QImage& img, const std::function<void(QPainter&)>& paint);

// A dark translucent rounded plate of that size with a faint light edge, for
// panels whose background picture has no art. Taken from preparePlate() when
// one of that size was drawn ahead (once per preparation).
QImage plate(const QSize& size);
// Draws a plate of that size now (any thread) for the next plate() to take.
void preparePlate(const QSize& size);

// A picture by its file name, freshly made (not from the catalog's cache).
// Never null: a name without an art file gets the catalog's drawing.
QImage newImageFromResource(const QString& name);

} // namespace ImageTools
