/*
 * Finds out whether an installed program claims mailto: links by reading the desktop's association
 * lists. The folders and desktop names are first turned into a series of list files; each is
 * scanned for desktop file ids, and each id is looked up in the data folders. The first id with a
 * file settles the answer, so the order of the lists affects only how soon it is found.
 */
#include "toolkit/mail/MailtoHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace MailtoHandler {

namespace {

const QString kScheme = QStringLiteral("x-scheme-handler/mailto");

// The desktop files a list names for the scheme in the groups that add or
// choose programs (not "Removed Associations").
QStringList namedIn(const QString& path)
{
    QFile f(path);
    // A list that is missing or larger than 4 MiB counts as naming nothing, so the search goes on
    // with the next one.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || f.size() > 4 * 1024 * 1024)
        return {};
    QStringList names;
    // Lines before the first group header are ignored.
    bool counts = false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            counts = line != QLatin1String("[Removed Associations]");
            continue;
        }
        if (!counts)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != kScheme)
            continue;
        for (const QString& name : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            names << name.trimmed();
    }
    return names;
}

// A desktop file id's file: "a-b.desktop" may also lie at "a/b.desktop".
bool installed(const QString& id, const QStringList& dataDirs)
{
    // An id becomes part of a path below, so it must not be able to lead out of the applications
    // folder.
    if (id.isEmpty() || id.contains(QLatin1String("..")) || id.contains(QLatin1Char('/')))
        return false;
    for (const QString& dir : dataDirs) {
        const QDir apps(QDir(dir).filePath(QStringLiteral("applications")));
        if (QFileInfo(apps.filePath(id)).isFile())
            return true;
        QString nested = id;
        // Dashes turn into slashes from the left and stay so: "a-b-c.desktop" is tried as
        // "a/b-c.desktop", then "a/b/c.desktop".
        for (qsizetype dash = nested.indexOf(QLatin1Char('-')); dash >= 0;
             dash = nested.indexOf(QLatin1Char('-'), dash + 1)) {
            nested[dash] = QLatin1Char('/');
            if (QFileInfo(apps.filePath(nested)).isFile())
                return true;
        }
    }
    return false;
}

} // namespace

bool registered(const QStringList& configDirs, const QStringList& dataDirs, const QStringList& desktops)
{
    QStringList lists;
    const auto addLists = [&lists, &desktops](const QString& dir) {
        // The file names are in lower case, the variable's names often not: "GNOME" gives
        // "gnome-mimeapps.list".
        for (const QString& desktop : desktops)
            lists << QDir(dir).filePath(desktop.toLower() + QStringLiteral("-mimeapps.list"));
        lists << QDir(dir).filePath(QStringLiteral("mimeapps.list"));
    };
    for (const QString& dir : configDirs)
        addLists(dir);
    for (const QString& dir : dataDirs) {
        const QString apps = QDir(dir).filePath(QStringLiteral("applications"));
        addLists(apps);
        lists << QDir(apps).filePath(QStringLiteral("defaults.list"))
              << QDir(apps).filePath(QStringLiteral("mimeinfo.cache"));
    }
    for (const QString& list : lists)
        for (const QString& id : namedIn(list))
            if (installed(id, dataDirs))
                return true;
    return false;
}

bool registeredOnDesktop()
{
    const QStringList desktops =
        QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return registered(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
                      QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation), desktops);
}

} // namespace MailtoHandler
