/*
 * Parses the table of Drive methods once and answers, for a request's verb, path and parameter
 * names, which method it is and which parameter that method lacks. The constructor turns each
 * usable line into a method entry or into parameters allowed everywhere, and check() compares a
 * request with both.
 */
#include "DriveParameterList.h"

#include <QFile>
#include <QRegularExpression>

const DriveParameterList& DriveParameterList::published()
{
    static const DriveParameterList list = [] {
        // A file that cannot be opened gives an empty list, which isEmpty() reveals.
        QFile f(QStringLiteral(VQ_DRIVE_PARAMETERS_FILE));
        return DriveParameterList(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
    }();
    return list;
}

DriveParameterList::DriveParameterList(const QString& table)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& raw : table.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(space, Qt::SkipEmptyParts);
        if (words.size() < 3)
            continue;
        if (words[0] == QLatin1String("*")) {
            everywhere_ += words.mid(3);
            continue;
        }
        methods_.append({words[0], words[1], words[2].split(QLatin1Char('/')), words.mid(3)});
    }
}

DriveParameterList::Verdict DriveParameterList::check(const QString& verb, const QString& path,
                                                      const QStringList& parameters) const
{
    const QStringList segments = path.split(QLatin1Char('/'));
    // The first matching row wins, so a row with literal segments must stand before one whose
    // "{id}" would match the same path.
    for (const Method& m : methods_) {
        if (m.verb != verb || m.path.size() != segments.size())
            continue;
        bool same = true;
        // "files/{id}" matches "files/7" but not "files/", whose last segment is empty.
        for (qsizetype i = 0; i < segments.size() && same; ++i)
            same = m.path[i] == QLatin1String("{id}") ? !segments[i].isEmpty() : m.path[i] == segments[i];
        if (!same)
            continue;
        Verdict v{m.name, {}};
        for (const QString& p : parameters) {
            if (!m.parameters.contains(p) && !everywhere_.contains(p)) {
                v.undeclared = p;
                break;
            }
        }
        return v;
    }
    return {};
}
