/*
 * Writes and reads the text that ties a service's copy to one local note. forNote joins the
 * prefix, the installation mark, the idx and the creation time; noteOf takes them apart again, and
 * isFor and isForDeleted compare the result with a note or a row. Both sides use createdOf, so
 * times are compared as whole milliseconds.
 */
#include "sync/NoteUploadMark.h"

#include "platform/defaults/UserDefaults.h"
#include "store/SyncBits.h"

#include <QMutex>
#include <QStringList>
#include <QUuid>

#include <cmath>

namespace NoteUploadMark {

namespace {

// The key predates the note service's use of the mark: Drive documents
// already carry the mark kept under it.
const QString kKey = QStringLiteral("DriveUploadMark");
const QString kPrefix = QStringLiteral("vq-note:");

QString installationMark()
{
    // Two threads asking for the first time must not each make a mark; the second would replace
    // one already given out.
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

// The row kept for a note deleted before its first upload.
bool isDeletedUnsent(const Data_SyncNote& row)
{
    return (row.beLUpdated() & SyncBits::Deleted) && row.servnoteid().isEmpty();
}

} // namespace

// Rounded, not cut: 1.0006 seconds gives 1001. Whole numbers can be compared exactly after the
// trip through text.
qint64 createdOf(double seconds) { return qint64(std::llround(seconds * 1000.0)); }

qint64 createdOf(const Data_Note& note) { return createdOf(note.createdate().value_or(note.regdate().value_or(0))); }

QString forNote(const Data_Note& note)
{
    return kPrefix + installationMark() + QLatin1Char(':') + QString::number(note.idx()) + QLatin1Char(':')
        + QString::number(createdOf(note));
}

std::optional<Named> noteOf(const QString& mark)
{
    if (!mark.startsWith(kPrefix))
        return std::nullopt;
    const QString mine = kPrefix + installationMark() + QLatin1Char(':');
    if (!mark.startsWith(mine))
        return std::nullopt;
    // Exactly idx and creation time must remain. The older form leaves one part and is refused.
    const QStringList parts = mark.mid(mine.size()).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool idxOk = false;
    bool createdOk = false;
    Named named;
    named.idx = parts[0].toInt(&idxOk);
    named.created = parts[1].toLongLong(&createdOk);
    if (!idxOk || !createdOk || named.idx < 1)
        return std::nullopt;
    return named;
}

bool isFor(const QString& mark, const Data_Note& note)
{
    const std::optional<Named> named = noteOf(mark);
    return named && named->idx == note.idx() && named->created == createdOf(note);
}

bool isForDeleted(const QString& mark, const Data_SyncNote& row)
{
    // The local time is tried only when the server time is 0; otherwise it is the time of the
    // delete and says nothing about the creation.
    const std::optional<Named> named = noteOf(mark);
    return named && isDeletedUnsent(row) && named->idx == row.localnoteid()
        && (named->created == createdOf(row.servupdate())
            || (row.servupdate() == 0 && named->created == createdOf(row.localupdate())));
}

} // namespace NoteUploadMark
