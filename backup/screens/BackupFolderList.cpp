/*
 * Turns the names in a folder into sorted, titled rows. Data runs from read, which lists the
 * directory, to ordered, which strips each name, parses a date from what is left and sorts. A date
 * that can't be parsed, or can't be formatted, leaves the stripped name as the title.
 */
#include "backup/screens/BackupFolderList.h"

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/SystemZone.h"

#include <QDir>

#include <algorithm>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace BackupFolderList {

QString strippedName(const QString& fileName)
{
    QString s = fileName;
    s.replace(QStringLiteral("Quilo Backup "), QString());
    s.replace(QStringLiteral(".qlb"), QString());
    return s;
}

std::optional<double> dateOf(const QString& fileName, const FunctionDates& dates)
{
    return dates.getDateFromDateStrUS2(strippedName(fileName));
}

QString mediumDateTime(double date, const FunctionDates& dates)
{
    const icu::Locale locale(dates.localeId().toLatin1().constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium, locale));
    if (!format)
        return {};
    const QString zone = dates.timeZoneId();
    // The format takes ownership of the zone, hence release(). With an empty id it stays on ICU's
    // default zone.
    if (!zone.isEmpty())
        format->adoptTimeZone(SystemZone::make(zone).release());
    icu::UnicodeString out;
    // The date is in seconds and ICU counts milliseconds: 1.5 becomes 1500.
    format->format(date * 1000.0, out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString titleFor(const QString& fileName, const FunctionDates& dates)
{
    const std::optional<double> date = dateOf(fileName, dates);
    if (date) {
        const QString text = mediumDateTime(*date, dates);
        if (!text.isEmpty())
            return text;
    }
    return strippedName(fileName);
}

QList<BackupFolderEntry> ordered(const QStringList& names, const FunctionDates& dates)
{
    QList<BackupFolderEntry> entries;
    for (const QString& name : names) {
        BackupFolderEntry e;
        e.fileName = name;
        e.date = dateOf(name, dates);
        e.title = titleFor(name, dates);
        entries << e;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const BackupFolderEntry& a, const BackupFolderEntry& b) {
        if (a.date.has_value() != b.date.has_value())
            return a.date.has_value();   // backups first
        // Equal dates fall through to the name comparison.
        if (a.date && *a.date != *b.date)
            return *a.date > *b.date;    // newest first
        const int byName = a.fileName.compare(b.fileName, Qt::CaseInsensitive);
        // Backups of the same date run in descending name order, undated files in ascending order:
        // "b" precedes "a" among the former and follows it among the latter.
        if (byName != 0)
            return a.date ? byName > 0 : byName < 0;
        // Reached when names differ only in case; code units then decide, so "A" comes before "a".
        return a.fileName < b.fileName;
    });
    return entries;
}

QList<BackupFolderEntry> read(const QString& folder, const FunctionDates& dates)
{
    return ordered(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), dates);
}

} // namespace BackupFolderList
