#include "toolkit/appearance/ImageTools.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>

namespace ImageTools {

QImage imageWithOverlayColor(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(color);
    QPainter p(&out);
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

QImage newImageFromResource(const QString& name)
{
    return ImageCatalog::render(name);
}

} // namespace ImageTools
