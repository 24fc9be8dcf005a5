#pragma once
// The one lookup of every picture the screens name ("icon_sort_name.png",
// "main_folder19.png"). Built-in art lives under :/images/ as an SVG or PNG of
// the same base name; other names are drawn (CatalogArt): glyphs of the
// installed icon set, folder shapes, check boxes, key caps, plates. Sizes are
// in points (1 point = 1 pixel).

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace ImageCatalog {

// The picture of that name; never null. Cached (main thread).
QImage image(const QString& name);

// The same, freshly drawn (or taken from prepare()).
QImage render(const QString& name);

// Draws these pictures now, on the calling thread (any thread), so that the
// next image() or render() of each name takes the drawing instead of drawing
// it again; each is taken once (a name listed twice: twice). For start-up: another core draws what the
// main screen's first frame shows while the main thread builds it.
void prepare(const QStringList& names);

// prepare() in two steps. plan() lists the names at once; drawPlanned() then
// draws them in that order (any thread) and returns how many it drew. A name
// asked for (image(), render()) before its turn is drawn by the asker and
// leaves the plan, so the two threads never draw the same picture twice and
// the preparing thread moves on to what is still ahead of the asker.
void plan(const QStringList& names);
int drawPlanned();

// Pictures drawn by an earlier run, by base name: each planned name found
// there is prepared from it (once per listing) and leaves the plan. True when
// no planned name is left to draw.
bool adoptPlanned(const QHash<QString, QImage>& drawn);

// The picture drawn now, on the calling thread (any thread), ignoring what is
// prepared.
QImage drawFresh(const QString& name);

// The same for a drawing made by code outside the catalog, under a key of its
// own: prepareDrawing() draws it now (any thread); the next drawn() of the key
// takes that drawing, else draws it itself. Both must draw the same pixels.
void prepareDrawing(const QString& key, const std::function<QImage()>& draw);
QImage drawn(const QString& key, const std::function<QImage()>& draw);

// Forgets the prepared pictures and drawings nobody took, and what is still
// planned.
void dropPrepared();

// The picture's size in points.
QSize pointSize(const QString& name);

// True when an art file (SVG or PNG, not a drawing) exists for the name.
bool hasArt(const QString& name);

// True when the name has a picture at all: an art file or a drawing.
bool hasPicture(const QString& name);

// The base name: without folder, "@2x" and extension ("a/b@2x.png" -> "b").
QString baseName(const QString& name);

} // namespace ImageCatalog
