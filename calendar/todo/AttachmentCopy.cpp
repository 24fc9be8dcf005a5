#include "calendar/todo/AttachmentCopy.h"

#include "platform/core/DataHome.h"
#include "store/NoteAttachColumns.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace AttachmentCopy {

namespace {

using NoteAttachColumns::Kind;

QString folderPath(const char* folder)
{
    return DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(folder);
}

// The first free name "<prefix>_<s>.jpg", "<prefix>_<s>_<k>.jpg" in dir
// (k from the hint on: the names before it were taken a moment ago).
QString freeName(const QString& dir, const char* prefix, qint64 s, NameHints* hints)
{
    const QString stem = QLatin1String(prefix) + QLatin1Char('_') + QString::number(s);
    const QString key = dir + QLatin1Char('/') + stem;
    int k = hints ? hints->value(key, 0) : 0;
    for (;; ++k) {
        const QString name = k == 0 ? stem + QStringLiteral(".jpg") : stem + QLatin1Char('_') + QString::number(k) + QStringLiteral(".jpg");
        if (!QFile::exists(dir + QLatin1Char('/') + name)) {
            if (hints)
                hints->insert(key, k);
            return name;
        }
    }
}

// Copies one file into a new name of the same folder; the new name, or a null
// string when it could not be copied.
QString copyOne(const QString& dir, const char* prefix, const QString& name, qint64 s, const FileCopier& copier,
                QStringList* created, NameHints* hints)
{
    if (!NoteAttachColumns::isPlainFileName(name))
        return QString();
    const QString from = dir + QLatin1Char('/') + name;
    if (!QFile::exists(from))
        return QString();
    QDir().mkpath(dir);
    const QString newName = freeName(dir, prefix, s, hints);
    const QString to = dir + QLatin1Char('/') + newName;
    // Recorded before the copy: a copier that fails half-way may leave a file.
    created->append(to);
    if (!copier(from, to)) {
        QFile::remove(to);
        created->removeLast();
        return QString();
    }
    return newName;
}

// Names of an image or draw column in order; an empty name ends the list.
QStringList namesOf(const QString& column)
{
    QStringList out;
    if (column.isEmpty())
        return out;
    for (const QString& name : column.split(QLatin1Char('|'))) {
        if (name.isEmpty())
            break;
        out << name;
    }
    return out;
}

// Copies a list; the indexes of the names that could not be copied go to *failed.
QStringList copyList(const QString& column, const char* folder, const char* prefix, qint64 s,
                     const FileCopier& copier, QStringList* created, NameHints* hints, QList<int>* failed)
{
    const QString dir = folderPath(folder);
    QStringList kept;
    const QStringList names = namesOf(column);
    for (int i = 0; i < names.size(); ++i) {
        const QString newName = copyOne(dir, prefix, names[i], s, copier, created, hints);
        if (newName.isNull())
            failed->append(i);
        else
            kept << newName;
    }
    return kept;
}

// attachinfo without the places of the files that were left out.
QString prunedAttachInfo(const QString& attachinfo, const QList<int>& failedImages, const QList<int>& failedDraws,
                         bool mapFailed)
{
    QList<NoteAttachColumns::Place> kept;
    int images = 0;
    int draws = 0;
    int maps = 0;
    for (const NoteAttachColumns::Place& p : NoteAttachColumns::places(attachinfo)) {
        bool drop = false;
        switch (p.kind) {
        case Kind::Image: drop = failedImages.contains(images++); break;
        case Kind::Draw: drop = failedDraws.contains(draws++); break;
        case Kind::Map: drop = mapFailed && maps++ == 0; break;
        }
        if (!drop)
            kept << p;
    }
    return NoteAttachColumns::attachInfoText(kept);
}

} // namespace

bool copyFile(const QString& from, const QString& to)
{
    return QFile::copy(from, to);
}

Result copy(const Columns& source, double now, const FileCopier& copier, QStringList* created, NameHints* hints)
{
    Result r;
    const qint64 s = qint64(now);
    QList<int> failedImages;
    QList<int> failedDraws;
    r.images = copyList(source.image, "image", "img", s, copier, created, hints, &failedImages);
    r.draws = copyList(source.draw, "draw", "draw", s, copier, created, hints, &failedDraws);

    bool mapFailed = false;
    const NoteAttachColumns::MapInfo map = NoteAttachColumns::mapInfo(source.map);
    if (!map.fileName.isEmpty()) {
        const QString newName = copyOne(folderPath("map"), "map", map.fileName, s, copier, created, hints);
        if (newName.isNull()) {
            mapFailed = true;
        } else {
            r.map = QStringList{map.latitude, map.longitude, map.address, newName}.join(QLatin1Char('|'));
        }
    }

    if (!source.attachinfo.isEmpty()) {
        r.attachinfo = failedImages.isEmpty() && failedDraws.isEmpty() && !mapFailed
            ? source.attachinfo
            : prunedAttachInfo(source.attachinfo, failedImages, failedDraws, mapFailed);
    }
    return r;
}

void removeFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace AttachmentCopy
