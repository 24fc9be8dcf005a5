#include "app/KeptPictures.h"

#include "platform/core/DataHome.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringView>

#include <algorithm>

namespace KeptPictures {

namespace {

constexpr int kNumberWidth = 6;
// A file name's bytes on the file systems the data home lives on.
constexpr qsizetype kNameMaxBytes = 255;
// A kind longer than this is no picture's extension: it is cut with the rest.
constexpr qsizetype kKindMaxBytes = 16;

// The number the next kept file takes: after every one in dir.
int nextNumber(const QString& dir)
{
    int last = 0;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        bool ok = false;
        const int n = name.left(kNumberWidth).toInt(&ok);
        if (ok)
            last = std::max(last, n);
    }
    return last + 1;
}

// The longest start of text whose UTF-8 takes at most maxBytes, cut between
// characters (never inside a surrogate pair).
QString cutToBytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype len = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const qsizetype add = QStringView(text).mid(end, len).toUtf8().size();
        if (bytes + add > maxBytes)
            break;
        bytes += add;
        end += len;
    }
    return text.left(end);
}

// "000007-holiday.png": the number keeps the order, the handed name its kind.
// A name the file system could not hold once numbered is cut between
// characters, its kind kept (the picture is read by its bytes, the name only shows).
QString fileName(int number, const QString& handedPath)
{
    const QString prefix = QStringLiteral("%1-").arg(number, kNumberWidth, 10, QLatin1Char('0'));
    const QFileInfo handed(handedPath);
    const QString name = handed.fileName();
    if ((prefix + name).toUtf8().size() <= kNameMaxBytes)
        return prefix + name;
    QString kind = handed.suffix().isEmpty() ? QString() : QLatin1Char('.') + handed.suffix();
    if (kind.toUtf8().size() > kKindMaxBytes)
        kind.clear();
    const QString base = kind.isEmpty() ? name : name.left(name.size() - kind.size());
    return prefix + cutToBytes(base, kNameMaxBytes - prefix.toUtf8().size() - kind.toUtf8().size()) + kind;
}

// ".000007.placed": hidden, so never listed as a kept picture.
QString noteOf(const QString& keptFile)
{
    const QFileInfo info(keptFile);
    return info.dir().filePath(QLatin1Char('.') + info.fileName().left(kNumberWidth) + QStringLiteral(".placed"));
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(WholeFile::kWriteMode) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString folder() { return DataHome::library() + QStringLiteral("/HandedPictures"); }

QString keepOne(const QString& dir, const Picture& p)
{
    DataHome::ensureDir(dir);
    const QString path = QDir(dir).filePath(fileName(nextNumber(dir), p.path));
    // The note first: a picture kept without it could become a second note.
    QFile::remove(noteOf(path));
    if (!p.placedAs.isEmpty() && !notePlaced(path, p.placedAs))
        return QString();
    if (!writeWhole(path, p.bytes)) {
        QFile::remove(noteOf(path));
        return QString();
    }
    return path;
}

QStringList keep(const QString& dir, const std::vector<Picture>& pictures)
{
    QStringList notKept;
    for (const Picture& p : pictures) {
        if (keepOne(dir, p).isEmpty())
            notKept << p.path;
    }
    return notKept;
}

QStringList keep(const QString& dir, const std::vector<std::pair<QString, QByteArray>>& pictures)
{
    std::vector<Picture> all;
    for (const auto& [path, bytes] : pictures)
        all.push_back({path, bytes, {}});
    return keep(dir, all);
}

QStringList keepFiles(const QString& dir, const QStringList& paths)
{
    QStringList notKept;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            notKept << path;
            continue;
        }
        notKept += keep(dir, std::vector<Picture>{{path, file.readAll(), {}}});
    }
    return notKept;
}

QStringList waiting(const QString& dir)
{
    QStringList out;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files, QDir::Name))
        out << d.filePath(name);
    return out;
}

bool notePlaced(const QString& keptFile, const QString& photo) { return writeWhole(noteOf(keptFile), photo.toUtf8()); }

QString placedAs(const QString& keptFile) { return QString::fromUtf8(bytesOf(noteOf(keptFile))).trimmed(); }

void forget(const QString& keptFile)
{
    // The picture first: a note left alone names a photo, never a picture.
    QFile::remove(keptFile);
    QFile::remove(noteOf(keptFile));
}

QStringList settle(const QString& dir,
                   const std::function<std::optional<QStringList>(const QStringList& photos)>& named,
                   const std::function<void(const QString& photo)>& dropPhoto)
{
    const QStringList kept = waiting(dir);
    const QDir d(dir);
    const QStringList notes = d.entryList({QStringLiteral(".*.placed")}, QDir::Files | QDir::Hidden);
    // Every noted photo is asked for, a note left alone too: when the notes
    // cannot be read, nothing here changes, that note included.
    QStringList photos;
    for (const QString& note : notes) {
        const QString photo = QString::fromUtf8(bytesOf(d.filePath(note))).trimmed();
        if (!photo.isEmpty())
            photos << photo;
    }
    const std::optional<QStringList> stored = photos.isEmpty() ? std::optional<QStringList>(QStringList()) : named(photos);
    QStringList left;
    for (const QString& file : kept) {
        const QString photo = placedAs(file);
        if (photo.isEmpty()) {
            left << file;
            continue;
        }
        // Unknown whether its note was stored: neither a second note nor the
        // loss of that note's photo; a later start reads again.
        if (!stored)
            continue;
        if (stored->contains(photo)) {
            forget(file);
            continue;
        }
        // Its note was never stored: the photo made for it is nobody's.
        if (dropPhoto)
            dropPhoto(photo);
        QFile::remove(noteOf(file));
        left << file;
    }
    if (!stored)
        return left;
    // A note left by a picture that went before its note did (an end
    // between the two removals).
    for (const QString& name : d.entryList({QStringLiteral(".*.placed")}, QDir::Files | QDir::Hidden))
        QFile::remove(d.filePath(name));
    return left;
}

void settleEnded(const std::vector<Ended>& ended,
                 const std::function<std::optional<QStringList>(const QStringList& photos)>& named,
                 const std::function<void(const QString& photo)>& dropPhoto)
{
    QStringList asked;
    for (const Ended& e : ended)
        if (!e.keptFile.isEmpty() && !e.takenOut)
            asked << e.photo;
    const std::optional<QStringList> stored = asked.isEmpty() ? std::optional<QStringList>(QStringList()) : named(asked);
    for (const Ended& e : ended) {
        if (e.takenOut) {
            // The user's removal is final: the end's save of the note answers it.
            if (!e.keptFile.isEmpty())
                forget(e.keptFile);
            if (dropPhoto)
                dropPhoto(e.photo);
        } else if (e.keptFile.isEmpty()) {
            // Lost with the run (it could not be kept): its photo with it,
            // unless the end's save stored its note.
            if (dropPhoto)
                dropPhoto(e.photo);
        } else if (stored && stored->contains(e.photo)) {
            forget(e.keptFile);
        }
    }
}

} // namespace KeptPictures
