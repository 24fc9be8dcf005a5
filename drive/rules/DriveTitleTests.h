#pragma once
// Small tests on Drive titles and files the sync makes its choices by.

#include "drive/model/DriveFile.h"

#include <QString>

// The title of the settings file the sync keeps in its root folder.
inline const QString kDriveSettingsFileTitle = QStringLiteral("Settings (Velvet Quilo) - Do not delete this note");

namespace DriveTitles {

// True when the title holds the sync-off mark "[Sync Off]" (any case, any
// blanks inside and around the brackets, two words at least one blank apart).
bool checkNoSyncPrefix(const QString& title);
// True when the title holds the deleted mark "[Deleted]" (brackets needed).
bool checkDeletedPrefix(const QString& title);
// True when the file's title contains the settings file's title.
bool isSameFolderSettingNote(const DriveFile& file);
// The id of the file's first parent; a null string when it has none.
QString getParentServFolderId(const DriveFile& file);

} // namespace DriveTitles
