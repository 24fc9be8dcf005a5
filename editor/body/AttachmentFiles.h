#pragma once
// The attachment files of notes: photos in Library/QuiloFolder/image, drawings
// in .../draw, the map picture in .../map, each with a "thumb_" twin made by
// the list. A note stores only file names. Files are always written whole
// (write to a temporary file, then rename) and never over another attachment.

#include <QImage>
#include <QString>

namespace AttachmentFiles {

// The folder of a kind (1 photo, 2 map, 3 drawing; anything else: photos).
QString folder(int kind);
// The full path of an attachment; empty for a name that is not a plain file name.
QString path(int kind, const QString& fileName);
// The thumbnail beside it ("thumb_" + name); empty like path().
QString thumbPath(int kind, const QString& fileName);

// A free name in dir: "<prefix>_<seconds>.jpg", else "<prefix>_<seconds>_<n>.jpg"
// with n from 1 up until the name is free.
QString newFileName(const QString& dir, const QString& prefix, qint64 seconds);

// The size a stored photo gets: width w > defaultWidth (or any camera photo)
// is redrawn at defaultWidth x (h * defaultWidth / w, cut to whole pixels);
// otherwise the photo keeps its size.
QSize storedSize(const QSize& size, int defaultWidth, bool fromCamera);
QImage resizedForStore(const QImage& image, int defaultWidth, bool fromCamera);

// Writes a JPEG (quality 0..1) completely or not at all. error: why not.
bool writeJpeg(const QImage& image, const QString& path, double quality, QString* error);

struct SavedPhoto {
    QString fileName;   // empty when nothing was written
    QString error;
    bool ok() const { return !fileName.isEmpty(); }
};
// Names, resizes and writes a photo into the photo folder.
SavedPhoto savePhoto(const QImage& image, bool fromCamera, qint64 seconds, int defaultWidth, double quality);

// Deletes an attachment's file and its thumbnail.
void removeFiles(int kind, const QString& fileName);

// The album: the user's Pictures folder. Writes a copy of an attachment there
// (whole or not at all) under a free name; error says why it failed.
QString albumFolder();
void setAlbumFolderForTesting(const QString& dir);
bool saveToAlbum(const QImage& image, qint64 seconds, QString* error);

} // namespace AttachmentFiles
