/*
 * Builds two full paths for each accepted attachment name, the file and then its thumbnail.
 * Nothing looks at the disk, so a path may name a file that does not exist.
 */
#include "store/NoteAttachFiles.h"

#include "platform/core/DataHome.h"
#include "store/NoteAttachColumns.h"

namespace {

void appendWithThumbs(QStringList* out, const char* column, const QStringList& names)
{
    const QString folder = DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(column);
    for (const QString& name : names) {
        // A refused name adds neither path, so results cannot be matched to the names by position.
        if (!NoteAttachColumns::isPlainFileName(name))
            continue;
        out->append(folder + QLatin1Char('/') + name);
        out->append(folder + QStringLiteral("/thumb_") + name);
    }
}

} // namespace

QStringList NoteAttachFiles::paths(const QStringList& images, const QStringList& draws, const QStringList& maps)
{
    QStringList files;
    appendWithThumbs(&files, "image", images);
    appendWithThumbs(&files, "draw", draws);
    appendWithThumbs(&files, "map", maps);
    return files;
}
