#pragma once
// Where a stored picture came from. A picture a sync service sent is stored
// scaled down or re-encoded, so its file no longer has the service's hash;
// such a file carries the MD5 of the bytes the service sent, so that a later
// upload can tell the service's own copy unchanged and leave it there
// instead of replacing it with the smaller one.
//
// The record is a JPEG comment segment holding that MD5 and the MD5 of the
// rest of the file but its EXIF blocks (a drawing's marker written into it
// leaves the picture as it was): a picture rewritten here (redrawn, rotated)
// drops the segment or no longer matches it, and counts as new. Any thread.

#include <QByteArray>
#include <QString>

namespace PictureOrigin {

// Records in the JPEG file at path that it came as bytes whose MD5 is
// cameAsMd5 (32 hexadecimal digits). A file that still is those bytes, or is
// no JPEG, is left alone. False when the file could not be read or rewritten.
bool stamp(const QString& path, const QString& cameAsMd5);

// The MD5 (32 lower-case hexadecimal digits) of the bytes the picture came
// as, when jpeg carries an intact record; empty otherwise.
QString cameAs(const QByteArray& jpeg);
// cameAs of the file at path; empty when it cannot be read.
QString cameAsFile(const QString& path);

} // namespace PictureOrigin
