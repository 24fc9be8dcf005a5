#pragma once
// Files that hold a passcode or a password are readable by their owner alone:
// the file 0600 and the folder it lies in 0700.

#include <QString>

namespace OwnerOnlyFile {

// Restricts an existing file and its folder; false when either could not be
// changed (a missing file is not an error).
bool restrict(const QString& filePath);

} // namespace OwnerOnlyFile
