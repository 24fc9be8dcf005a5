/*
 * Joins fixed subfolder names onto the data home's folders and checks names before callers append
 * them.
 */
#include "backup/BackupPaths.h"

#include "platform/core/DataHome.h"

namespace BackupPaths {

QString scratchFolder() { return DataHome::quiloFolder() + QStringLiteral("/backup"); }
// Kept apart from the archives because a restore deletes this folder recursively when it starts
// and ends.
QString tempFolder() { return scratchFolder() + QStringLiteral("/temp"); }
QString documents() { return DataHome::documents(); }
QString imageFolder() { return DataHome::quiloFolder() + QStringLiteral("/image"); }
QString drawFolder() { return DataHome::quiloFolder() + QStringLiteral("/draw"); }
QString mapFolder() { return DataHome::quiloFolder() + QStringLiteral("/map"); }

QString archiveName(const QString& dateText)
{
    return QStringLiteral("Quilo Backup %1.qlb").arg(dateText);
}

bool isPlainFileName(const QString& name)
{
    // Only whole dot names are refused: "a..b" passes, "../a" fails on its slash.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace BackupPaths
