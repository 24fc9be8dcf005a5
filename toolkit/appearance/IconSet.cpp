#include "toolkit/appearance/IconSet.h"

#include <QDirIterator>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <map>

namespace {

// Icon name -> its files by size folder ("actions/22/tag.svg" is size 22).
using Index = QHash<QString, std::map<int, QString>>;

Index buildIndex()
{
    Index index;
    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                                                  QStandardPaths::LocateDirectory);
    roots << QStringLiteral("/usr/share/icons/breeze");
    for (const QString& root : roots) {
        QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString dir = file.section(QLatin1Char('/'), -2, -2);
            bool ok = false;
            const int size = dir.toInt(&ok);
            if (!ok)
                continue;
            const QString name = it.fileInfo().completeBaseName();
            index[name].emplace(size, file);  // the first root found wins
        }
        if (!index.isEmpty())
            break;
    }
    return index;
}

const Index& index()
{
    static const Index built = buildIndex();
    return built;
}

} // namespace

namespace IconSet {

QString path(const QString& iconName)
{
    const auto it = index().constFind(iconName);
    if (it == index().constEnd() || it->empty())
        return {};
    // The folders up to 32 hold the set's one-colour line glyphs (larger ones
    // are often full-colour pictures): the largest of those, else the nearest.
    const auto small = it->upper_bound(32);
    if (small != it->begin())
        return std::prev(small)->second;
    return it->begin()->second;
}

QImage render(const QString& iconName, const QSize& size, const QColor& tint, int inset)
{
    if (size.isEmpty())
        return {};
    const int side = qMax(1, qMin(size.width(), size.height()) - 2 * inset);
    const QString file = path(iconName);
    if (file.isEmpty())
        return {};
    QSvgRenderer svg(file);
    if (!svg.isValid())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    svg.render(&p, box);
    if (tint.isValid()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), tint);
    }
    p.end();
    return out;
}

} // namespace IconSet
