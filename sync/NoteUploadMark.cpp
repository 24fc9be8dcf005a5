#include "sync/NoteUploadMark.h"

#include "platform/defaults/UserDefaults.h"

#include <QMutex>
#include <QUuid>

namespace NoteUploadMark {

namespace {

// The key predates the note service's use of the mark: Drive documents
// already carry the mark kept under it.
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
        // On disk before any note carries it: a run can end by a kill.
        UserDefaults::standard().synchronize();
    }
    return mark;
}

} // namespace

QString forNote(int localNoteIdx)
{
    return kPrefix + installationMark() + QLatin1Char(':') + QString::number(localNoteIdx);
}

std::optional<int> noteOf(const QString& mark)
{
    if (!mark.startsWith(kPrefix))
        return std::nullopt;
    const QString mine = kPrefix + installationMark() + QLatin1Char(':');
    if (!mark.startsWith(mine))
        return std::nullopt;
    bool ok = false;
    const int idx = mark.mid(mine.size()).toInt(&ok);
    if (!ok || idx < 1)
        return std::nullopt;
    return idx;
}

} // namespace NoteUploadMark
