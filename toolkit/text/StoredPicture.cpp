// Stored-picture sizes: downloaded pictures and list thumbnails.

#include "toolkit/text/FunctionText.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Quality is a fraction: 0.6 becomes 60, and values outside 0 to 1 are clamped. An empty result
// means that encoding failed.
QByteArray jpegData(const QImage& image, double quality)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "JPEG", qBound(0, int(quality * 100 + 0.5), 100)))
        return QByteArray();
    return out;
}

} // namespace

// A width limit of 0 or less means no limit. With changeType the picture is encoded as JPEG even
// when it needs no scaling; without it the original bytes are kept unless the picture is too wide.
void FunctionText::saveImage(const QByteArray& data, const QString& writePath, bool changeType,
                             int defaultImageWidth, double defaultImageQuality) const
{
    if (!changeType) {
        // Kept as it came when it needs no scaling: its header tells, without
        // decoding the whole picture.
        if (defaultImageWidth <= 0) {
            writeFile(writePath, data);
            return;
        }
        QBuffer probe;
        probe.setData(data);
        QImageReader reader(&probe);
        const QSize size = reader.size();
        // When the header gives no valid size, the full decode below decides.
        if (size.isValid() && size.width() <= defaultImageWidth) {
            writeFile(writePath, data);
            return;
        }
    }
    const QImage image = QImage::fromData(data);
    if (image.isNull()) {
        // Bytes that do not decode are still stored as they came, but not when a JPEG was asked
        // for.
        if (!changeType)
            writeFile(writePath, data);
        return;
    }
    if (defaultImageWidth > 0 && image.width() > defaultImageWidth) {
        // A 4000x3000 picture limited to 1000 gets the height 750. The 64-bit product cannot
        // overflow, and a very flat picture, whose height would round down to 0, keeps one row.
        const int h = int(qint64(image.height()) * defaultImageWidth / image.width());
        const QImage scaled = image.scaled(defaultImageWidth, qMax(h, 1), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
        writeFile(writePath, jpegData(scaled, defaultImageQuality));
    } else if (changeType) {
        writeFile(writePath, jpegData(image, defaultImageQuality));
    } else {
        writeFile(writePath, data);
    }
}

bool FunctionText::resizeImageForThumbnail(const QString& imagePath, const QString& writePath) const
{
    constexpr int kSide = 122;
    const QImage image(imagePath);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    QImage canvas(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (image.width() == kSide && image.height() == kSide) {
            p.drawImage(0, 0, image);
        } else {
            // The larger ratio fills the square and the overhang is cut evenly: 400x200 gives
            // scale 0.61 and size 244x122, drawn from x = -61.
            const double scale = qMax(double(kSide) / image.width(), double(kSide) / image.height());
            const double w = image.width() * scale;
            const double h = image.height() * scale;
            p.drawImage(QRectF((kSide - w) / 2, (kSide - h) / 2, w, h), image);
        }
    }
    // JPEG has no alpha channel, so the canvas is converted to an opaque format first.
    const QByteArray jpeg = jpegData(canvas.convertToFormat(QImage::Format_RGB32), 0.6);
    // Returning here leaves a thumbnail already at writePath untouched.
    if (jpeg.isEmpty())
        return false;
    writeFile(writePath, jpeg);
    return true;
}
