#include "toolkit/appearance/ImageCatalog.h"

#include "toolkit/appearance/CatalogArt.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <optional>

namespace {

QString svgPath(const QString& base)
{
    return QStringLiteral(":/images/%1.svg").arg(base);
}

QString pngPath(const QString& base)
{
    return QStringLiteral(":/images/%1.png").arg(base);
}

QImage renderSvg(QSvgRenderer& svg, QSize size)
{
    if (!svg.isValid())
        return {};
    if (size.isEmpty())
        size = svg.defaultSize();
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return out;
}

} // namespace

namespace ImageCatalog {

QString baseName(const QString& name)
{
    QString base = name.section(QLatin1Char('/'), -1);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    if (base.endsWith(QLatin1String("@2x")))
        base.chop(3);
    return base;
}

bool hasArt(const QString& name)
{
    const QString base = baseName(name);
    return QFile::exists(svgPath(base)) || QFile::exists(pngPath(base));
}

QSize pointSize(const QString& name)
{
    const QString base = baseName(name);
    const QSize known = CatalogArt::knownSize(base);
    if (!known.isEmpty())
        return known;
    if (QFile::exists(svgPath(base))) {
        QSvgRenderer svg(svgPath(base));
        if (svg.isValid() && !svg.defaultSize().isEmpty())
            return svg.defaultSize();
    }
    if (QFile::exists(pngPath(base))) {
        const QImage png(pngPath(base));
        if (!png.isNull())
            return png.size();
    }
    return CatalogArt::standInSize(base);
}

QImage render(const QString& name)
{
    // Each art file is read once, for both its size and its drawing.
    const QString base = baseName(name);
    std::optional<QSvgRenderer> svg;
    if (QFile::exists(svgPath(base)))
        svg.emplace(svgPath(base));
    std::optional<QImage> png;
    auto loadPng = [&]() -> const QImage& {
        if (!png)
            png = QFile::exists(pngPath(base)) ? QImage(pngPath(base)) : QImage();
        return *png;
    };
    QSize size = CatalogArt::knownSize(base);
    if (size.isEmpty() && svg && svg->isValid())
        size = svg->defaultSize();
    if (size.isEmpty())
        size = loadPng().size();
    if (size.isEmpty())
        size = CatalogArt::standInSize(base);

    QImage out = svg ? renderSvg(*svg, size) : QImage();
    if (out.isNull() && !loadPng().isNull()) {
        out = *png;
        if (out.size() != size)
            out = out.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (out.isNull())
        out = CatalogArt::drawn(base, size);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage image(const QString& name)
{
    static QHash<QString, QImage> cache;
    const QString base = baseName(name);
    auto it = cache.constFind(base);
    if (it != cache.constEnd())
        return *it;
    const QImage made = render(name);
    cache.insert(base, made);
    return made;
}

} // namespace ImageCatalog
