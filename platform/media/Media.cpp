#include "platform/media/Media.h"

#include "platform/media/MediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcMedia, "vq.media")

namespace {

// Beside an installed program, where it was installed, then where it was built.
QStringList candidates()
{
    QStringList out;
    if (QCoreApplication::instance())
        out << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../" VQ_MEDIA_INSTALL_SUBDIR "/" VQ_MEDIA_FILE_NAME));
    out << QStringLiteral(VQ_MEDIA_INSTALL_PATH) << QStringLiteral(VQ_MEDIA_BUILD_PATH);
    return out;
}

MediaBackend* load()
{
    QStringList tried;
    for (const QString& path : candidates()) {
        if (!QFileInfo::exists(path))
            continue;
        tried << path;
        // Kept loaded for the rest of the run: its objects live as long as their users.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(lcMedia, "cannot load %s: %s", qUtf8Printable(path), dlerror());
            continue;
        }
        auto entry = reinterpret_cast<MediaBackendEntry>(dlsym(handle, kMediaBackendEntry));
        if (MediaBackend* backend = entry ? entry() : nullptr)
            return backend;
        qCWarning(lcMedia, "%s has no media backend", qUtf8Printable(path));
    }
    if (tried.isEmpty())
        qCWarning(lcMedia, "no media module found; sounds are silent and there is no camera");
    return nullptr;
}

} // namespace

namespace Media {

MediaBackend* backend()
{
    static MediaBackend* const loaded = load();
    return loaded;
}

} // namespace Media
