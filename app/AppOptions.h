#pragma once
// Command line of the application: velvet-quilo [--home DIR]

#include <QString>
#include <QStringList>

struct AppOptions {
    QString home;        // empty: VELVET_QUILO_HOME, else the XDG default
    bool help = false;
    QString error;       // non-empty when the arguments are bad

    static AppOptions parse(const QStringList& args);
    static QString usage();
};
