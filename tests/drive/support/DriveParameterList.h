#pragma once
// The published query parameters of the Drive methods the app calls, read
// from DriveV2Parameters.txt beside this file: which method a request is, and
// the first parameter that method does not declare.

#include <QList>
#include <QString>
#include <QStringList>

class DriveParameterList {
public:
    // The list kept with the fake's sources.
    static const DriveParameterList& published();
    // Reads the table text (format in DriveV2Parameters.txt).
    explicit DriveParameterList(const QString& table);

    struct Verdict {
        QString method;        // empty: no declared method has this verb and path
        QString undeclared;    // the first parameter the method does not declare
    };
    Verdict check(const QString& verb, const QString& path, const QStringList& parameters) const;
    bool isEmpty() const { return methods_.isEmpty(); }

private:
    struct Method {
        QString name, verb;
        QStringList path;      // split at "/"; "{id}" matches one non-empty segment
        QStringList parameters;
    };
    QList<Method> methods_;
    QStringList everywhere_;
};
