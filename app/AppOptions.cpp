/*
 * Turns the arguments into options in one pass from left to right. The first bad argument sets
 * error and ends the pass, so what was read before it stays filled in; check error before using
 * the rest.
 */
#include "app/AppOptions.h"

#include <QFileInfo>
#include <QUrl>

AppOptions AppOptions::parse(const QStringList& args)
{
    AppOptions o;
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--home")) {
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("--home needs a folder");
                break;
            }
            // The increment consumes the folder, so the loop does not take it for a picture.
            o.home = args[++i];
        } else if (a.startsWith(QLatin1String("--home="))) {
            // "--home=" has 7 characters: "--home=/data" gives "/data", and "--home=" alone leaves
            // home empty, as if not given.
            o.home = a.mid(7);
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a.startsWith(QLatin1String("file:"))) {
            const QUrl url(a);
            if (!url.isLocalFile()) {
                o.error = QStringLiteral("not a local file: %1").arg(a);
                break;
            }
            o.files << QFileInfo(url.toLocalFile()).absoluteFilePath();
        } else if (a.contains(QLatin1String("://"))) {
            o.error = QStringLiteral("not a local file: %1").arg(a);
            break;
        } else if (a.startsWith(QLatin1Char('-'))) {
            o.error = QStringLiteral("unknown argument: %1").arg(a);
            break;
        } else {
            // Resolved against this process's working directory, since a running instance may have
            // another one. A picture named "-a.png" has to be given as "./-a.png".
            o.files << QFileInfo(a).absoluteFilePath();
        }
    }
    return o;
}

QString AppOptions::usage()
{
    return QStringLiteral(
        "usage: velvet-quilo [--home DIR] [PICTURE...]\n"
        "  --home DIR  keep the data in DIR (also VELVET_QUILO_HOME);\n"
        "              default $XDG_DATA_HOME/velvet-quilo\n"
        "  PICTURE     a picture to keep as a new note (handed to the running app)\n");
}
