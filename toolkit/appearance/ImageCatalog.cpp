#include "toolkit/appearance/ImageCatalog.h"

#include "toolkit/appearance/CatalogArt.h"
#include "toolkit/appearance/SvgDrawing.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>

#include <memory>
#include <optional>
#include <utility>

namespace {

QString svgPath(const QString& base)
{
    return QStringLiteral(":/images/%1.svg").arg(base);
}

QString pngPath(const QString& base)
{
    return QStringLiteral(":/images/%1.png").arg(base);
}

QImage renderSvg(SvgDrawing& svg, QSize size)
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

// One picture's art files, each read at most once and only when needed.
class ArtFiles {
public:
    explicit ArtFiles(QString base) : base_(std::move(base)) {}

    // Its size in points: the known one, else the SVG's own, else the PNG's,
    // else the drawing's.
    QSize size()
    {
        QSize s = CatalogArt::knownSize(base_);
        if (s.isEmpty() && svg() && svg()->isValid())
            s = svg()->defaultSize();
        if (s.isEmpty())
            s = png().size();
        return s.isEmpty() ? CatalogArt::drawnSize(base_) : s;
    }

    // The SVG, else the PNG scaled to size, else the drawing.
    QImage draw(QSize size)
    {
        QImage out = svg() ? renderSvg(*svg(), size) : QImage();
        if (out.isNull() && !png().isNull()) {
            out = png();
            if (out.size() != size)
                out = out.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return out.isNull() ? CatalogArt::drawn(base_, size) : out;
    }

private:
    SvgDrawing* svg()
    {
        if (!svgRead_) {
            svgRead_ = true;
            if (QFile::exists(svgPath(base_)))
                svg_ = SvgModule::load(svgPath(base_));
        }
        return svg_.get();
    }
    const QImage& png()
    {
        if (!png_)
            png_ = QFile::exists(pngPath(base_)) ? QImage(pngPath(base_)) : QImage();
        return *png_;
    }

    QString base_;
    bool svgRead_ = false;
    std::unique_ptr<SvgDrawing> svg_;
    std::optional<QImage> png_;
};

// prepare()'s drawings by base name, until taken (a name listed twice, twice).
QMutex g_preparedMutex;
QMultiHash<QString, QImage> g_prepared;
// Base names planned and not drawn yet, in order (one entry per listing).
QStringList g_planned;

QImage draw(const QString& base)
{
    ArtFiles art(base);
    return art.draw(art.size()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

bool hasPicture(const QString& name)
{
    return hasArt(name) || CatalogArt::draws(baseName(name));
}

QSize pointSize(const QString& name)
{
    return ArtFiles(baseName(name)).size();
}

namespace {

// The prepared drawing of key, taken; else nothing, and one planned drawing
// of key is withdrawn: the caller draws it now, so the preparing thread
// would only draw it again for nobody.
std::optional<QImage> takePrepared(const QString& key)
{
    QMutexLocker lock(&g_preparedMutex);
    if (g_prepared.isEmpty() && g_planned.isEmpty())
        return std::nullopt;
    const auto it = g_prepared.find(key);
    if (it == g_prepared.end()) {
        g_planned.removeOne(key);
        return std::nullopt;
    }
    QImage made = *it;
    g_prepared.erase(it);
    return made;
}

// Keys of drawings made outside the catalog; no base name has the slash.
QString drawingKey(const QString& key)
{
    return QStringLiteral("drawing/") + key;
}

} // namespace

QImage render(const QString& name)
{
    const QString base = baseName(name);
    if (std::optional<QImage> made = takePrepared(base))
        return *std::move(made);
    return draw(base);
}

void prepareDrawing(const QString& key, const std::function<QImage()>& draw)
{
    const QImage made = draw();   // outside the lock, as prepare() draws
    QMutexLocker lock(&g_preparedMutex);
    g_prepared.insert(drawingKey(key), made);
}

QImage drawn(const QString& key, const std::function<QImage()>& draw)
{
    if (std::optional<QImage> made = takePrepared(drawingKey(key)))
        return *std::move(made);
    return draw();
}

void plan(const QStringList& names)
{
    QMutexLocker lock(&g_preparedMutex);
    for (const QString& name : names)
        g_planned.append(baseName(name));
}

int drawPlanned()
{
    int drawn = 0;
    for (;;) {
        QString base;
        {
            QMutexLocker lock(&g_preparedMutex);
            if (g_planned.isEmpty())
                return drawn;
            base = g_planned.takeFirst();
        }
        // The drawing is made outside the lock: the main thread never waits
        // for it, and draws a name itself when it comes first.
        const QImage made = draw(base);
        ++drawn;
        QMutexLocker lock(&g_preparedMutex);
        g_prepared.insert(base, made);
    }
}

bool adoptPlanned(const QHash<QString, QImage>& drawn)
{
    QMutexLocker lock(&g_preparedMutex);
    QStringList left;
    for (const QString& base : std::as_const(g_planned)) {
        const auto it = drawn.constFind(base);
        if (it != drawn.constEnd() && !it->isNull())
            g_prepared.insert(base, *it);
        else
            left.append(base);
    }
    g_planned = left;
    return left.isEmpty();
}

QImage drawFresh(const QString& name)
{
    return draw(baseName(name));
}

void prepare(const QStringList& names)
{
    plan(names);
    drawPlanned();
}

void dropPrepared()
{
    QMutexLocker lock(&g_preparedMutex);
    g_prepared.clear();
    g_planned.clear();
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
