#include "app/KeptPictures.h"

#include "platform/core/DataHome.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace KeptPictures {

namespace {

constexpr int kNumberWidth = 6;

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

// "000007-holiday.png": the number keeps the order, the handed name its kind.
QString fileName(int number, const QString& handedPath)
{
    return QStringLiteral("%1-%2").arg(number, kNumberWidth, 10, QLatin1Char('0')).arg(QFileInfo(handedPath).fileName());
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
