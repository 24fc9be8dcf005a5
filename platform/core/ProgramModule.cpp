/*
 * Walks a list of candidate paths and returns the first function found; a candidate that is
 * absent, does not load or lacks the symbol gives way to the next.
 */
#include "platform/core/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcModule, "vq.module")

namespace ProgramModule {

void* entry(const char* fileName, const char* buildPath, const char* entry)
{
    const QString name = QString::fromUtf8(fileName);
    QStringList candidates;
    // applicationDirPath() needs the application object, so before one exists the path relative to
    // the program is left out.
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("../" VQ_MODULE_INSTALL_SUBDIR "/") + name);
    candidates << QStringLiteral(VQ_MODULE_INSTALL_DIR "/") + name << QString::fromUtf8(buildPath);
    bool found = false;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        found = true;
        // Kept loaded for the rest of the run: its objects live as long as their users.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(lcModule, "cannot load %s: %s", qUtf8Printable(path), dlerror());
            continue;
        }
        if (void* f = dlsym(handle, entry))
            return f;
        qCWarning(lcModule, "%s has no %s", qUtf8Printable(path), entry);
    }
    // Failures of files that exist were logged in the loop; this message is for the case where no
    // candidate path exists.
    if (!found)
        qCWarning(lcModule, "the module %s was not found", fileName);
    return nullptr;
}

} // namespace ProgramModule
