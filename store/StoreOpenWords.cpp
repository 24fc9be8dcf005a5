/*
 * Turns a failed database read into one reason and then into the user's text: withMachineFacts
 * adds the disk and access facts to the error codes, reasonOf picks the reason by precedence, and
 * text maps it to a localized string.
 */
#include "store/StoreOpenWords.h"

#include "platform/core/Strings.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <unistd.h>

namespace StoreOpenWords {

Reason reasonOf(const Failure& f)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ (266) gives
    // SQLITE_IOERR (10).
    const int primary = f.sqliteCode & 0xff;
    if (primary == SQLITE_NOTADB)
        return Reason::Foreign;
    if (primary == SQLITE_CORRUPT)
        return Reason::Damaged;
    // Tested before the refusals, so SQLITE_CANTOPEN on a full disk gives DiskFull and not
    // FolderNotWritable.
    if (primary == SQLITE_FULL || f.systemErrno == ENOSPC || f.systemErrno == EDQUOT || f.diskFull)
        return Reason::DiskFull;
    const bool refused = f.systemErrno == EACCES || f.systemErrno == EPERM || f.systemErrno == EROFS
                         || primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN
                         || primary == SQLITE_AUTH;
    if (refused)
        return f.fileReadable ? Reason::FolderNotWritable : Reason::FileNotReadable;
    if (!f.fileReadable)
        return Reason::FileNotReadable;
    return Reason::Other;
}

QString text(const QString& path, const Failure& f)
{
    switch (reasonOf(f)) {
    case Reason::Foreign:
        return LocalizedString(QStringLiteral("90_02")).arg(path, f.sqliteMessage);
    case Reason::Damaged:
        return LocalizedString(QStringLiteral("90_08")).arg(path, f.sqliteMessage);
    case Reason::DiskFull:
        return LocalizedString(QStringLiteral("90_09")).arg(path);
    case Reason::FolderNotWritable:
        return LocalizedString(QStringLiteral("90_10")).arg(path);
    case Reason::FileNotReadable:
        return LocalizedString(QStringLiteral("90_11")).arg(path);
    case Reason::Other:
        break;
    }
    return LocalizedString(QStringLiteral("90_12")).arg(path, f.sqliteMessage);
}

Failure withMachineFacts(const QString& path, int sqliteCode, int systemErrno, const QString& sqliteMessage)
{
    Failure f;
    f.sqliteCode = sqliteCode;
    f.systemErrno = systemErrno;
    f.sqliteMessage = sqliteMessage;
    // An invalid volume reports -1 bytes available, which without the isValid() test would count
    // as a full disk.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // Some room may be left for the file system's own use only.
    f.diskFull = disk.isValid() && disk.bytesAvailable() < 16 * 1024;
    f.fileReadable = ::access(QFile::encodeName(path).constData(), R_OK) == 0;
    return f;
}

} // namespace StoreOpenWords
