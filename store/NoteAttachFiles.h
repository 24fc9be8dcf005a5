#pragma once
// The files that attachment names of a note stand for: each in the folder of
// its column (image, draw, map under Library/QuiloFolder), with its "thumb_"
// twin. Only plain names (NoteAttachColumns::isPlainFileName) give paths:
// names from a sync or a restore never reach outside their folder.

#include <QStringList>

namespace NoteAttachFiles {

// Full paths of the files and thumbnails of names of the image column, the
// draw column and map pictures, in that order.
QStringList paths(const QStringList& images, const QStringList& draws = {}, const QStringList& maps = {});

} // namespace NoteAttachFiles
