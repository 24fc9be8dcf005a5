/*
 * Reads sync markers and the parent folder from a Drive file's title and metadata, without any
 * request.
 */
#include "drive/rules/DriveTitleTests.h"

#include <QRegularExpression>

namespace DriveTitles {

bool checkNoSyncPrefix(const QString& title)
{
    // Unanchored and blind to case: "Plans [ sync  off ]" matches too, but "[SyncOff]" does not,
    // since \s+ needs a blank.
    static const QRegularExpression re(QStringLiteral("\\s*\\[\\s*Sync\\s+Off\\s*\\]\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(title).hasMatch();
}

bool checkDeletedPrefix(const QString& title)
{
    static const QRegularExpression re(QStringLiteral("\\s*\\[\\s*Deleted\\s*\\]\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(title).hasMatch();
}

bool isSameFolderSettingNote(const DriveFile& file)
{
    return file.title.contains(kDriveSettingsFileTitle);
}

QString getParentServFolderId(const DriveFile& file)
{
    // Only the first parent counts; a file without parents gives a null string.
    return file.parents.isEmpty() ? QString() : file.parents.first();
}

} // namespace DriveTitles
