#pragma once
// How a file the app replaces is opened with QSaveFile: unbuffered. Opened
// buffered, a write the disk refuses (full) is met only when commit() flushes,
// and commit() still puts what reached the disk (maybe nothing) in place of
// the old file; unbuffered, the refused write itself fails, commit() answers
// false and the old file stays as it was.

#include <QIODevice>

namespace WholeFile {

inline const QIODevice::OpenMode kWriteMode = QIODevice::WriteOnly | QIODevice::Unbuffered;

} // namespace WholeFile
