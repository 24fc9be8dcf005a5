/*
 * Recolours, fills and paints small raster images, and gets plates and named pictures through the
 * catalog. plate() and preparePlate() build the same key from the size and share one drawing
 * routine, so a plate drawn ahead on another thread is the one the next plate() of that size
 * takes.
 */
#include "toolkit/appearance/ImageTools.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>

#include <algorithm>

namespace ImageTools {

QImage imageWithOverlayColor(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(color);
    QPainter p(&out);
    // DestinationIn keeps the colour already in out and scales it by the alpha of the picture
    // drawn over it: a pixel of alpha 128 leaves the fill at about half strength.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPoint(0, 0), image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    p.end();
    return out;
}

QImage imageBoxWithColor(const QColor& color, const QSize& size)
{
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(color);
    return out;
}

void paintInBands(QImage& img, const std::function<void(QPainter&)>& paint)
{
    // Below the engine's threshold (about 96 spans in one fill) even where a
    // rounded edge cuts a row into several spans.
    constexpr int kBandRows = 8;
    // Bands are measured in the painter's units, not pixels: 40 pixel rows at ratio 2 are 20
    // units, painted as bands of 8, 8 and 4.
    const QSize size = img.size() / img.devicePixelRatio();
    for (int y = 0; y < size.height(); y += kBandRows) {
        // A new painter for each band, so no state that paint sets carries over into the next.
        QPainter p(&img);
        p.setClipRect(QRect(0, y, size.width(), std::min(kBandRows, size.height() - y)));
        paint(p);
    }
}

namespace {

QImage drawPlate(const QSize& size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    paintInBands(img, [size](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(255, 255, 255, 40));
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 8, 8);
    });
    return img;
}

QString plateKey(const QSize& size)
{
    return QStringLiteral("plate %1x%2").arg(size.width()).arg(size.height());
}

} // namespace

QImage plate(const QSize& size)
{
    return ImageCatalog::drawn(plateKey(size), [size] { return drawPlate(size); });
}

void preparePlate(const QSize& size)
{
    ImageCatalog::prepareDrawing(plateKey(size), [size] { return drawPlate(size); });
}

QImage newImageFromResource(const QString& name)
{
    return ImageCatalog::render(name);
}

} // namespace ImageTools
