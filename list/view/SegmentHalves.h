#pragma once
// The pictures of the All notes / No category pair in the list's header: a
// half for each side, plain and selected. Drawn in code while the art has
// none; the start draws them ahead on another thread.

#include <QImage>
#include <QString>

namespace SegmentHalves {

// The picture of the art name (its art when it has one) for that look, kept
// once made (main thread).
QImage picture(const QString& name, bool on, bool left);

// Draws the looks without art now, on the calling thread (any thread), for
// the main thread's first picture() of each to take instead of drawing it.
void prepare();

// The drawing itself, the same pixels on every thread.
QImage draw(bool on, bool left);

// The key prepare() leaves a look's drawing under (ImageCatalog::drawn).
QString drawingKey(bool on, bool left);

} // namespace SegmentHalves
