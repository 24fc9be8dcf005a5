#pragma once
// The time-based file names of pictures stored in the data home's picture
// folders, shared by every download and import that writes them.

#include <QString>

// "<prefix>_<seconds>.jpg", or "<prefix>_<seconds>_<n>.jpg", whose file does
// not exist in folder: the first free n from 1, counting on from where this
// process's last search of the same folder, prefix and second ended while the
// name before that is still there. Any thread; two threads may still pick the
// same name before either writes it, so a caller that races serialises the
// pick and the write.
namespace PictureNames {
QString freePictureName(const QString& folder, const QString& prefix, qint64 seconds);
} // namespace PictureNames
