// Files leave the disk only after the store change that stops naming them.
// Every path that drops a note's pictures hands them here; they are removed
// when the outermost transaction has ended and only if no note names them
// then. A rolled-back change (or a savepoint rolled back inside a committed
// one) still names its old pictures, so the check keeps them. A picture the
// open editor still shows waits until the editor lets it go (ShownPictures).

#include "store/DBAccess.h"

#include "model/EditingNote.h"
#include "store/DBStatement.h"
#include "store/NoteAttachColumns.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace {

const QString kThumbPrefix = QStringLiteral("thumb_");

// The picture a path stands for: a thumbnail counts as its picture.
QString pictureNameOf(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.startsWith(kThumbPrefix))
        name.remove(0, kThumbPrefix.size());
    return name;
}

} // namespace

void DBAccess::removeFilesAfterCommit(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    filesAfterCommit_ += paths;
    settleFileRemovals();
}

void DBAccess::settleFileRemovals()
{
    if (transactionDepth_ > 0)
        return;
    // Files that waited for the editor and were let go are settled too.
    const QStringList waiting = std::exchange(filesAfterCommit_, {}) + ShownPictures::takeReleased();
    if (waiting.isEmpty())
        return;
    QSet<QString> wanted;
    for (const QString& path : waiting)
        wanted.insert(pictureNameOf(path));

    // Every name a note still gives, among the ones asked about.
    QSet<QString> named;
    DBStatement st(db_, QStringLiteral("SELECT image, draw, map FROM note WHERE ifnull(image,'') <> '' "
                                       "OR ifnull(draw,'') <> '' OR ifnull(map,'') <> ''"));
    auto keepIfWanted = [&](const QString& name) {
        if (wanted.contains(name))
            named.insert(name);
    };
    while (st.next()) {
        for (const QString& name : NoteAttachColumns::fileNames(st.columnText(0)))
            keepIfWanted(name);
        for (const QString& name : NoteAttachColumns::fileNames(st.columnText(1)))
            keepIfWanted(name);
        keepIfWanted(NoteAttachColumns::mapInfo(st.columnText(2)).fileName);
    }
    // A read that did not finish cannot tell which files are free: keep them all.
    if (st.resultCode() != SQLITE_DONE)
        return;
    QStringList unnamed;
    for (const QString& path : waiting) {
        const QString name = pictureNameOf(path);
        if (!named.contains(name) && NoteAttachColumns::isPlainFileName(name))
            unnamed << path;
    }
    for (const QString& path : ShownPictures::keepHeld(unnamed, pictureNameOf))
        QFile::remove(path);   // a missing file is no error here
}
