#pragma once
// What the backup folder screen lists: every entry of the folder, backups
// first, newest first by the date in their names, then any other file by
// name (case-insensitive). A row's title is the backup's date in the medium
// date and time styles of the locale; a name that holds no date shows
// stripped of "Quilo Backup " and ".qlb" wherever they occur.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FunctionDates;

struct BackupFolderEntry {
    QString fileName;   // what every action works on
    QString title;      // what the row shows
    std::optional<double> date;   // the backup's date, when the name holds one
};

namespace BackupFolderList {

// The name without "Quilo Backup " and ".qlb".
QString strippedName(const QString& fileName);
// The date in a backup's name ("yyyy-M-d HH-mm-ss" once stripped).
std::optional<double> dateOf(const QString& fileName, const FunctionDates& dates);
QString titleFor(const QString& fileName, const FunctionDates& dates);
// The medium date and medium time of the dates object's locale and zone.
QString mediumDateTime(double date, const FunctionDates& dates);

// The entries for these names, in display order.
QList<BackupFolderEntry> ordered(const QStringList& names, const FunctionDates& dates);
// The entries of a folder (files and folders, not hidden ones), in display order.
QList<BackupFolderEntry> read(const QString& folder, const FunctionDates& dates);

} // namespace BackupFolderList
