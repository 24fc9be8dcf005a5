#pragma once
// Pictures an earlier run drew, kept in one file so that a later start shows
// them without drawing them again. The file is only a copy: a missing, stale
// or damaged one reads as empty and the pictures are drawn as before.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace PictureCache {

struct Picture {
    QString name;
    QImage image;   // any format; read back as ARGB32 premultiplied
};

// The pictures in the file at path when it was written under this stamp;
// empty when it is missing, unreadable, damaged or has another stamp. The
// pictures share one read-only mapping of the file (released with the last
// of them): reading costs no copy, and writing the file again (a new file
// moved over it) leaves them as they were.
QList<Picture> read(const QString& path, const QByteArray& stamp);

// Replaces the file at path in one step (never half written); false on
// failure, leaving any earlier file in place. Null pictures are left out.
bool write(const QString& path, const QByteArray& stamp, const QList<Picture>& pictures);

} // namespace PictureCache
