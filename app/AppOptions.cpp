#include "app/AppOptions.h"

AppOptions AppOptions::parse(const QStringList& args)
{
    AppOptions o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--home")) {
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("--home needs a folder");
                break;
            }
            o.home = args[++i];
        } else if (a.startsWith(QLatin1String("--home="))) {
            o.home = a.mid(7);
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else {
            o.error = QStringLiteral("unknown argument: %1").arg(a);
            break;
        }
    }
    return o;
}

QString AppOptions::usage()
{
    return QStringLiteral(
        "usage: velvet-quilo [--home DIR]\n"
        "  --home DIR  keep the data in DIR (also VELVET_QUILO_HOME);\n"
        "              default $XDG_DATA_HOME/velvet-quilo\n");
}
