/*
 * Tightens the folder first and then the file, trying the file even when the folder refused, so
 * one failure does not stop the other step.
 */
#include "platform/core/OwnerOnlyFile.h"

#include <QFile>
#include <QFileInfo>

namespace OwnerOnlyFile {

bool restrict(const QString& filePath)
{
    const QFileInfo info(filePath);
    bool ok = QFile::setPermissions(info.absolutePath(),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (info.exists())
        ok = QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner) && ok;
    return ok;
}

} // namespace OwnerOnlyFile
