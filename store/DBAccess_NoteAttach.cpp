// The four attachment columns of a note, and removing the files they name.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/NoteAttachColumns.h"
#include "store/NoteAttachFiles.h"
#include "store/StoreError.h"
#include "store/SyncBits.h"

#include <sqlite3.h>


// Reads and writes the attachment columns of a note row, and gathers the files those columns name
// for removal. Single-column reads share one SELECT helper that settles null against empty, and
// writes share one UPDATE helper that also marks the note's sync rows unless the change came from
// sync. Removing pictures joins the two: names are read, their column is emptied, and the paths
// are handed on for after the commit. Methods holding the mutex call others that lock it again, so
// it has to be recursive.
QString DBAccess::noteColumnText(const char* column, int idx, bool emptyIsNull)
{
    QMutexLocker lock(&mutex_);
    // SQLite cannot bind a column name, so it is spliced into the text; pass only fixed literals
    // here.
    DBStatement st(db_, QStringLiteral("SELECT %1 FROM note WHERE idx=?").arg(QLatin1String(column)));
    st.bindInt(1, idx);
    // A missing row and a NULL column both give a null string, whatever emptyIsNull says.
    if (!st.next() || st.columnIsNull(0))
        return QString();
    const QString text = st.columnText(0);
    if (text.isEmpty())
        return emptyIsNull ? QString() : QStringLiteral("");
    return text;
}

// One statement reads all five columns, so they show the same state of the row.
DBAccess::NoteBodyColumns DBAccess::getNoteBodyColumns(int idx)
{
    QMutexLocker lock(&mutex_);
    return readNoteBodyColumns(db_, idx);
}

// Takes no lock itself: the caller must guard the connection it passes.
DBAccess::NoteBodyColumns DBAccess::readNoteBodyColumns(sqlite3* db, int idx)
{
    NoteBodyColumns c;
    c.text = QStringLiteral("");
    DBStatement st(db, QStringLiteral("SELECT text, attachinfo, image, draw, map FROM note WHERE idx=?"));
    st.bindInt(1, idx);
    if (!st.next())
        return c;
    // The rules of getNoteTextByIdx and noteColumnText, column by column.
    if (!st.columnIsNull(0))
        c.text = st.columnText(0);
    if (!st.columnIsNull(1)) {
        c.attachinfo = st.columnText(1);
        if (c.attachinfo.isEmpty())
            c.attachinfo = QStringLiteral("");
    }
    QString* emptyIsNull[] = {&c.image, &c.draw, &c.map};
    // Entry i belongs to result column 2 + i (0 image, 1 draw, 2 map), so the array must follow
    // the SELECT's order.
    for (int i = 0; i < 3; ++i) {
        if (!st.columnIsNull(2 + i))
            *emptyIsNull[i] = st.columnText(2 + i);
        if (emptyIsNull[i]->isEmpty())
            *emptyIsNull[i] = QString();
    }
    return c;
}

QString DBAccess::getNoteAttachInfo(int idx) { return noteColumnText("attachinfo", idx, false); }
QString DBAccess::getNoteAttachImage(int idx) { return noteColumnText("image", idx, true); }
QString DBAccess::getNoteAttachDraw(int idx) { return noteColumnText("draw", idx, true); }
QString DBAccess::getNoteAttachMap(int idx) { return noteColumnText("map", idx, true); }

void DBAccess::markNoteChanged(int idx)
{
    QMutexLocker lock(&mutex_);
    for (const Data_SyncUser& user : getUsers()) {
        std::optional<Data_SyncNote> row = getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(idx, user);
        if (!row)
            continue;
        row->addBeLUpdated(SyncBits::Changed);
        // A failure is recorded for the writers' StoreErrorCheck, which fails them.
        if (!updateSyncNote(*row, user.syncsite()))
            return;
    }
}

// writeNull wins over value. Success also requires that marking the sync rows recorded no store
// error, since markNoteChanged returns nothing.
bool DBAccess::writeNoteColumn(const char* column, const QString& value, bool writeNull, int idx, bool fromsync)
{
    QMutexLocker lock(&mutex_);
    const StoreErrorCheck failedWrite;   // the sync rows' marks count too
    bool written = false;
    {
        // The inner scope ends this statement before the sync rows are touched.
        DBStatement st(db_, QStringLiteral("UPDATE note SET %1=? WHERE idx=?").arg(QLatin1String(column)));
        if (writeNull)
            st.bindNull(1);
        else
            st.bindText(1, value);
        st.bindInt(2, idx);
        written = st.run();
    }
    if (!fromsync)
        markNoteChanged(idx);
    return written && !failedWrite.failed();
}

bool DBAccess::updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync)
{
    QMutexLocker lock(&mutex_);
    if (attachinfo.isEmpty()) {
        // The column keeps its text; the sync rows are marked all the same.
        if (!fromsync)
            markNoteChanged(idx);
        return false;
    }
    return writeNoteColumn("attachinfo", attachinfo, false, idx, fromsync);
}

bool DBAccess::updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync)
{
    // Names "a" and "b" are stored as "a|b"; an empty list stores empty text, not NULL, which
    // getNoteAttachImage reads back as null.
    return writeNoteColumn("image", names.join(QLatin1Char('|')), false, idx, fromsync);
}

bool DBAccess::updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync)
{
    return writeNoteColumn("draw", names.join(QLatin1Char('|')), false, idx, fromsync);
}

bool DBAccess::updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync)
{
    // Only a null string stores NULL; a non-null empty one is stored as empty text.
    return writeNoteColumn("map", mapInfo, mapInfo.isNull(), idx, fromsync);
}

// The names come from the note's row, so call this before deleting the row, as deleteStoredNoteRow
// does.
QStringList DBAccess::attachmentFilesOfNote(int idx, bool withMapDraw)
{
    QMutexLocker lock(&mutex_);
    const QStringList images = NoteAttachColumns::fileNames(getNoteAttachImage(idx));
    if (!withMapDraw)
        return NoteAttachFiles::paths(images);
    return NoteAttachFiles::paths(images, NoteAttachColumns::fileNames(getNoteAttachDraw(idx)),
                                  {NoteAttachColumns::mapInfo(getNoteAttachMap(idx)).fileName});
}

bool DBAccess::deleteEmbeddedImageInNote(int idx, bool deleteMapDraw)
{
    if (idx == 0)
        return true;
    QMutexLocker lock(&mutex_);
    // The files go only once the change that empties their column has
    // committed: a later write of the same change that fails rolls the
    // columns back, and the note still finds its pictures.
    QStringList files;
    // Read before the update below, which erases the only names used to build the paths.
    const QString images = getNoteAttachImage(idx);
    bool ok = true;
    if (!images.isEmpty()) {
        files += NoteAttachFiles::paths(NoteAttachColumns::fileNames(images));
        ok = updateNoteAttachWithImageArray(QStringList(), idx, false);
    }
    // A column that could not be emptied keeps its files (they stay named);
    // the others are emptied all the same.
    if (deleteMapDraw) {
        const QString map = getNoteAttachMap(idx);
        if (!map.isEmpty()) {
            files += NoteAttachFiles::paths({}, {}, {NoteAttachColumns::mapInfo(map).fileName});
            // The update stands left of && so that it runs even when an earlier column failed.
            ok = updateNoteAttachWithMapInfo(QString(), idx, false) && ok;
        }
    }
    if (deleteMapDraw) {
        const QString draws = getNoteAttachDraw(idx);
        if (!draws.isEmpty()) {
            // The arguments go by kind (images, drawings, maps), so the empty first list keeps
            // drawings from being taken for images.
            files += NoteAttachFiles::paths({}, NoteAttachColumns::fileNames(draws));
            ok = updateNoteAttachWithDrawArray(QStringList(), idx, false) && ok;
        }
    }
    removeFilesAfterCommit(files);
    return ok;
}
