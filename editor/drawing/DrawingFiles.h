#pragma once
// Composing a canvas into its saved picture and writing drawing files.
// Every write goes through QSaveFile: a failed write leaves the old file whole
// and is reported, never taken for a save.

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

class CanvasModel;

namespace DrawingFiles {

// <home>/Library/QuiloFolder/draw
QString drawFolder();

// The picture at the canvas's pixel scale: narrower than 1200 px doubled.
// In memory only: the user's file changes only when the user saves.
QImage underlayAtScale(const QImage& picture);

struct Underlay {
    QString path;       // the file a save overwrites; empty for a new drawing
    QImage picture;     // the picture at the screen's scale; null when it cannot be read
};

// The canvas over its underlay: white, the picture centred at its own pixel size
// (or bgColor when the file could not be read), the canvas image scaled to the
// picture's width when the picture is wider. In overlay mode the output takes the
// picture's size, or the canvas's when the picture cannot be read.
QImage compose(const CanvasModel& canvas, const Underlay& under);

// Rows holding anything but opaque white, 20 px more above and below, full width;
// an 80 x 80 square around the centre when there is none.
QImage cropToInk(const QImage& img);

// Compose, then crop when the canvas is not in overlay mode and crops. With
// nothing under the canvas only the kept rows are composed (the same pixels).
QImage render(const CanvasModel& canvas, const Underlay& under);

// "draw_T.jpg", else "draw_T_1.jpg", "draw_T_2.jpg" ... with T the clock's whole seconds.
QString newDrawName(const QString& folder);

struct WriteResult {
    bool ok = false;
    QString error;
};
// JPEG at quality 100, written atomically.
WriteResult writeJpeg(const QImage& img, const QString& path);

// Deletes "thumb_<base>.jpg" beside path; a missing thumbnail is no error.
void removeThumbnail(const QString& path);

struct SaveResult {
    bool ok = false;
    QString error;
    QString fileName;   // last path component of the written (or kept) file; empty: none
};
// Writes over under.path, or a new name in folder which then becomes under.path,
// and deletes the stale thumbnail beside it.
SaveResult saveImage(const CanvasModel& canvas, Underlay& under, const QString& folder);
// Always a new file in folder; under and thumbnails are left alone.
SaveResult saveImageAsNewName(const CanvasModel& canvas, const Underlay& under, const QString& folder);
// Saves when the canvas changed and has an active entry; else writes nothing.
SaveResult saveOnClose(const CanvasModel& canvas, Underlay& under, const QString& folder);

} // namespace DrawingFiles
