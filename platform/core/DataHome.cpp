/*
 * Picks the data home and derives the other folders' paths from it. The root is shared between
 * threads under g_mutex: init sets it, and root() fills in the default if it is still empty.
 */
#include "platform/core/DataHome.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
QString g_root;

QString defaultRoot()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/velvet-quilo");
}
}

namespace DataHome {

QString init(const QString& explicitDir)
{
    QString dir = explicitDir;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("VELVET_QUILO_HOME");
    if (dir.isEmpty())
        dir = defaultRoot();
    // Made absolute now, so a relative dir keeps its meaning if the working directory changes
    // later.
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    QMutexLocker lock(&g_mutex);
    g_root = dir;
    return dir;
}

QString root()
{
    QMutexLocker lock(&g_mutex);
    // VELVET_QUILO_HOME is not looked at here, so init must run before the first path is asked
    // for.
    if (g_root.isEmpty())
        g_root = QDir::cleanPath(defaultRoot());
    return g_root;
}

QString library() { return root() + QStringLiteral("/Library"); }
QString quiloFolder() { return library() + QStringLiteral("/QuiloFolder"); }
QString preferences() { return library() + QStringLiteral("/Preferences"); }
QString documents() { return root() + QStringLiteral("/Documents"); }
QString caches() { return library() + QStringLiteral("/Caches"); }

bool ensureDir(const QString& dir)
{
    return QDir().mkpath(dir);
}

} // namespace DataHome
