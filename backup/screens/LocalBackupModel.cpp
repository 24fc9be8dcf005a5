/*
 * Runs the Wi-Fi backup screen as a state machine and works out what it shows. Each move first
 * compares state_ with the states it may start from, and only then changes fields and answers
 * true. Backup and restore reach StartingServer by different ways and share it and Serving from
 * there on, with isBackupServer_ telling them apart. look() builds its answer afresh from the
 * fields, so nothing of an earlier look can linger.
 */
#include "backup/screens/LocalBackupModel.h"

#include "platform/core/Strings.h"

#include <QLocale>

namespace {
QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}
} // namespace

bool LocalBackupModel::chooseBackup()
{
    if (state_ != State::Choosing)
        return false;
    isBackupServer_ = true;
    backupFileName_.clear();
    state_ = State::WritingBackup;
    return true;
}

bool LocalBackupModel::chooseRestore()
{
    if (state_ != State::Choosing)
        return false;
    isBackupServer_ = false;
    backupFileName_.clear();
    // There is no file to write first, so a restore goes straight to the server.
    state_ = State::StartingServer;
    return true;
}

bool LocalBackupModel::backupWritten(const QString& fileName)
{
    // An empty name is refused and the state stays WritingBackup; a backup that came to nothing
    // has to be reported through backupFailed.
    if (state_ != State::WritingBackup || fileName.isEmpty())
        return false;
    backupFileName_ = fileName;
    state_ = State::StartingServer;
    return true;
}

bool LocalBackupModel::backupFailed(bool diskFull)
{
    if (state_ != State::WritingBackup)
        return false;
    state_ = State::BackupFailed;
    diskFull_ = diskFull;
    return true;
}

bool LocalBackupModel::serverFailed(const QString& reason)
{
    if (state_ != State::StartingServer)
        return false;
    serverError_ = reason;
    state_ = State::ServerFailed;
    return true;
}

bool LocalBackupModel::addressArrived(const QString& address)
{
    // An empty address is taken too: the screen still reaches Serving, and look() then shows 34_15
    // with no browser picture.
    if (state_ != State::StartingServer)
        return false;
    address_ = address;
    state_ = State::Serving;
    return true;
}

bool LocalBackupModel::restoreBegan()
{
    if (isBackupServer_)
        return false;
    // A later upload's restore starts afresh: nothing of the last outcome stays.
    if (state_ != State::Serving && state_ != State::Restored && state_ != State::RestoreFailed)
        return false;
    restoreMessage_.clear();
    state_ = State::Restoring;
    return true;
}

bool LocalBackupModel::restoreEnded(bool restored, const QString& message)
{
    if (state_ != State::Restoring)
        return false;
    // The address is kept (the outcome does not show it): a later restore
    // shows the page it came from, as the first did.
    restoreMessage_ = message;
    state_ = restored ? State::Restored : State::RestoreFailed;
    return true;
}

bool LocalBackupModel::keepsAwake() const
{
    switch (state_) {
    case State::WritingBackup:
    case State::StartingServer:
    case State::Serving:
    case State::Restoring:
        return true;
    // Restored also ends the staying awake; restoreBegan for a further upload turns it on again.
    default:
        return false;
    }
}

LocalBackupLook LocalBackupModel::look() const
{
    LocalBackupLook l;
    l.heading = text("34_07");
    l.headingFrame = QRect(0, 84, 540, 80);
    l.text = text("34_04");
    l.textFrame = textFrame();
    if (state_ != State::Choosing)
        l.heading = isBackupServer_ ? text("27_11") : text("27_01");
    switch (state_) {
    case State::Choosing:
        l.buttonsVisible = true;
        break;
    case State::WritingBackup:
        l.overlayVisible = true;
        l.overlayText = text("34_08");
        break;
    case State::StartingServer:
        l.overlayVisible = true;
        l.overlayText = isBackupServer_ ? text("34_08") : text("34_09");
        break;
    case State::Serving:
    case State::Restoring:
        l.headingFrame = QRect(0, 128, 540, 80);
        l.browserVisible = !address_.isEmpty();
        if (isBackupServer_)
            l.fileText = text("34_16") + QLatin1Char('\n') + backupFileName_;
        if (!address_.isEmpty()) {
            l.text = isBackupServer_ ? text("34_13") : text("34_14");
            l.address = address_;
            l.addressVisible = true;
            l.fileVisible = isBackupServer_;
        } else {
            l.text = text("34_15");
        }
        // Restoring shares the Serving look and lays the overlay over it, so the elements
        // underneath stay as they were.
        if (state_ == State::Restoring) {
            l.overlayVisible = true;
            l.overlayText = text("34_10");
            l.overlayBar = true;
        }
        break;
    case State::Restored:
    case State::RestoreFailed:
        l.headingFrame = QRect(0, 128, 540, 80);
        // A message given to restoreEnded wins over the plain outcome, whichever way the restore
        // went.
        l.text = !restoreMessage_.isEmpty() ? restoreMessage_ : state_ == State::Restored ? text("34_11") : text("34_12");
        l.textCentred = true;
        break;
    case State::BackupFailed:
        l.text = diskFull_ ? text("bk_backup_disk_full") : text("27_03");
        break;
    case State::ServerFailed:
        l.headingFrame = QRect(0, 128, 540, 80);
        l.text = text("bk_server_failed").replace(QStringLiteral("%@"), serverError_);
        break;
    }
    return l;
}

QString LocalBackupModel::uploadQuestion(const QString& browserName, qint64 bytes)
{
    // The traditional format counts in steps of 1024 but writes kB and MB: 1536 bytes become 1.5
    // kB, with the decimal sign of the default locale.
    const QString size = QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    // Both values go in with one arg call, so a file name holding %2 is shown as it is and does
    // not swallow the size.
    return text("bk_upload_question").arg(browserName, size);
}
