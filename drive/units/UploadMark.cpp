#include "drive/units/UploadMark.h"

#include "platform/defaults/UserDefaults.h"
#include "store/SyncBits.h"

#include <QMutex>
#include <QUuid>

namespace UploadMark {

namespace {

const QString kKey = QStringLiteral("DriveUploadMark");
const QString kPrefix = QStringLiteral("vq-note:");

QString installationMark()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QString mark = UserDefaults::standard().stringForKey(kKey);
    if (mark.isEmpty()) {
        mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        UserDefaults::standard().setString(kKey, mark);
        // On disk before any document carries it: a run can end by a kill.
        UserDefaults::standard().synchronize();
    }
    return mark;
}

} // namespace

QString forNote(int localNoteIdx)
{
    return kPrefix + installationMark() + QLatin1Char(':') + QString::number(localNoteIdx);
}

bool isForNote(const DriveFile& document, int localNoteIdx)
{
    return document.description.startsWith(kPrefix) && document.description == forNote(localNoteIdx);
}

std::optional<Data_SyncNote> unsavedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account,
                                        int documentFolder)
{
    if (!document.description.startsWith(kPrefix))
        return std::nullopt;
    const QString mine = kPrefix + installationMark() + QLatin1Char(':');
    if (!document.description.startsWith(mine))
        return std::nullopt;
    bool ok = false;
    const int idx = document.description.mid(mine.size()).toInt(&ok);
    if (!ok || idx < 1)
        return std::nullopt;
    std::optional<Data_SyncNote> row = store.getNoteFromSyncDBByLocalNoteIdx(idx, account);
    if (!row || !row->servnoteid().isEmpty() || (row->beLUpdated() & SyncBits::Deleted))
        return std::nullopt;
    const bool waitsForUpload = row->beLUpdated() & SyncBits::Created;
    const bool inTheSameFolder = documentFolder >= 0 && row->localparentfid() == documentFolder;
    if (!waitsForUpload && !inTheSameFolder)
        return std::nullopt;
    return row;
}

} // namespace UploadMark
