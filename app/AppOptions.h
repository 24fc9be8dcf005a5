#pragma once
// Command line of the application: velvet-quilo [--home DIR] [PICTURE...]
// Pictures (paths or file:// URLs) become new notes, in the running instance
// when there is one.

#include <QString>
#include <QStringList>

struct AppOptions {
    QString home;        // empty: VELVET_QUILO_HOME, else the XDG default
    QStringList files;   // absolute paths of the pictures handed over
    bool help = false;
    QString error;       // non-empty when the arguments are bad

    static AppOptions parse(const QStringList& args);
    static QString usage();
};
