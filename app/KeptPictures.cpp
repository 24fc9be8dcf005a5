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

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(WholeFile::kWriteMode) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString folder() { return DataHome::library() + QStringLiteral("/HandedPictures"); }

QStringList keep(const QString& dir, const std::vector<std::pair<QString, QByteArray>>& pictures)
{
    QStringList notKept;
    if (pictures.empty())
        return notKept;
    DataHome::ensureDir(dir);
    int number = nextNumber(dir);
    for (const auto& [path, bytes] : pictures) {
        if (!writeWhole(QDir(dir).filePath(fileName(number, path)), bytes))
            notKept << path;
        ++number;
    }
    return notKept;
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
        notKept += keep(dir, {{path, file.readAll()}});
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

} // namespace KeptPictures
