#include "toolkit/appearance/IconSet.h"

#include "toolkit/appearance/SvgDrawing.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QStandardPaths>

#include <functional>
#include <set>

namespace {

// One size folder of the set ("<root>/actions/22" holds size 22).
struct SizeDir {
    QString path;
    int size;
};

// Where the set may be installed, in the order of preference.
QStringList setRoots()
{
    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                                                  QStandardPaths::LocateDirectory);
    roots << QStringLiteral("/usr/share/icons/breeze");
    return roots;
}

// The set's size folders, in the order its folders are read on disk: a name
// found in two places of one size is the one met first. Listing the folders
// reads a few small directories; the icons' own names are looked up one by
// one when asked for, so no start-up reads the thousands of files.
QList<SizeDir> listSizeDirs()
{
    for (const QString& root : setRoots()) {
        QList<SizeDir> dirs;
        const QDir::Filters subdirs = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
        const QDir top(root);
        for (const QString& context : top.entryList(subdirs, QDir::Unsorted)) {
            const QDir contextDir(top.filePath(context));
            for (const QString& sizeName : contextDir.entryList(subdirs, QDir::Unsorted)) {
                bool ok = false;
                const int size = sizeName.toInt(&ok);
                if (ok)
                    dirs.append({contextDir.filePath(sizeName), size});
            }
        }
        if (!dirs.isEmpty())
            return dirs;   // the first root that holds the set wins
    }
    return {};
}

const QList<SizeDir>& sizeDirs()
{
    static const QList<SizeDir> dirs = listSizeDirs();
    return dirs;
}

QString findFile(const QString& iconName)
{
    const QList<SizeDir>& dirs = sizeDirs();
    const QString file = iconName + QStringLiteral(".svg");
    // Sizes in the order of preference: the folders up to 32 hold the set's
    // one-colour line glyphs (larger ones are often full-colour pictures), the
    // largest of those first; else the smallest of the rest.
    std::set<int, std::greater<int>> small;
    std::set<int> large;
    for (const SizeDir& d : dirs) {
        if (d.size <= 32)
            small.insert(d.size);
        else
            large.insert(d.size);
    }
    auto find = [&](int size) -> QString {
        for (const SizeDir& d : dirs) {
            if (d.size != size)
                continue;
            const QString candidate = d.path + QLatin1Char('/') + file;
            if (QFileInfo::exists(candidate))
                return candidate;
        }
        return {};
    };
    for (int size : small)
        if (QString found = find(size); !found.isEmpty())
            return found;
    for (int size : large)
        if (QString found = find(size); !found.isEmpty())
            return found;
    return {};
}

} // namespace

namespace IconSet {

QString path(const QString& iconName)
{
    // Names with a path of their own are never icon names.
    if (iconName.isEmpty() || iconName.contains(QLatin1Char('/')) || iconName.startsWith(QLatin1Char('.')))
        return {};
    static QMutex mutex;
    static QHash<QString, QString> found;
    QMutexLocker lock(&mutex);
    const auto it = found.constFind(iconName);
    if (it != found.constEnd())
        return *it;
    const QString file = findFile(iconName);
    found.insert(iconName, file);
    return file;
}

QByteArray signature()
{
    // Every place the set may come from, by its theme index (a new version
    // of the set comes with its own): cheaper than finding which one holds
    // it, and it changes whenever that one does.
    QByteArray out;
    for (const QString& root : setRoots()) {
        const QFileInfo index(root + QStringLiteral("/index.theme"));
        out += root.toUtf8() + ':';
        out += index.exists() ? QByteArray::number(index.size()) + ':'
                + QByteArray::number(index.lastModified().toMSecsSinceEpoch())
                                : QByteArrayLiteral("-");
        out += ';';
    }
    return out;
}

QImage render(const QString& iconName, const QSize& size, const QColor& tint, int inset)
{
    if (size.isEmpty())
        return {};
    const int side = qMax(1, qMin(size.width(), size.height()) - 2 * inset);
    const QString file = path(iconName);
    if (file.isEmpty())
        return {};
    const std::unique_ptr<SvgDrawing> svg = SvgModule::load(file);
    if (!svg || !svg->isValid())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    svg->render(&p, box);
    if (tint.isValid()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), tint);
    }
    p.end();
    return out;
}

} // namespace IconSet
