/*
 * Turns the drawn map into the note's picture and stores it. compose paints the address bar at the
 * map's own pixel ratio, then cuts the result to a fixed pixel size; write encodes that picture,
 * replaces the file and checks it. The caller passes the result of the first to the second and
 * must look at ok before using the file name.
 */
#include "editor/map/MapSnapshot.h"

#include "editor/map/MapInfo.h"
#include "platform/core/DataHome.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "platform/core/WholeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace mapsnapshot {

namespace {
const FunctionAppearance& look()
{
    static const FunctionAppearance f;
    return f;
}
} // namespace

QString elidedAddress(const QString& address)
{
    const QFontMetricsF fm(FunctionAppearance::defaultFontWithSize(kAddressFontSize));
    return fm.elidedText(address, Qt::ElideRight, kAddressRect.width());
}

QImage compose(const QImage& mapImage, const QString& address)
{
    QImage img = mapImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double scale = mapImage.devicePixelRatio() >= 1.5 ? 2.0 : 1.0;
    // With the ratio set, the painter works in logical coordinates: at ratio 2 the bar's top at
    // 506 lands on pixel row 1012.
    img.setDevicePixelRatio(mapImage.devicePixelRatio());
    {
        // The block ends this painter before img is copied from below.
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        QColor bar(Qt::white);
        bar.setAlphaF(kBarAlpha);
        p.fillRect(kBarRect, bar);
        if (!address.isEmpty()) {
            p.setFont(FunctionAppearance::defaultFontWithSize(kAddressFontSize));
            p.setPen(look().blackButtonTextColor);
            p.drawText(kAddressRect, Qt::AlignLeft | Qt::AlignVCenter, elidedAddress(address));
        }
    }
    const QSize cut(int(kWidth * scale), int(kHeight * scale));
    QImage out(cut, QImage::Format_RGB32);
    out.fill(Qt::white);  // JPEG has no alpha: transparent parts turn white
    {
        QPainter p(&out);
        QImage src = img;
        // At ratio 1 the source rectangle counts real pixels, so the copy is made one to one from
        // the top left corner, without scaling.
        src.setDevicePixelRatio(1.0);
        p.drawImage(QPoint(0, 0), src, QRect(QPoint(0, 0), cut));
    }
    out.setDevicePixelRatio(1.0);
    return out;
}

WriteResult write(const QImage& picture, const QString& folder, const QString& existingName, qint64 unixSeconds)
{
    WriteResult r;
    if (!DataHome::ensureDir(folder)) {
        r.error = QStringLiteral("The map folder cannot be created.");
        return r;
    }
    // Set before anything is written, so a failed result can carry a name too.
    r.fileName = mapinfo::isPlainFileName(existingName) ? existingName : mapinfo::newFileName(folder, unixSeconds);
    const QString path = QDir(folder).filePath(r.fileName);
    // Encoding into memory first means that an encoding error leaves an existing picture
    // untouched.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(picture)) {
            r.error = QStringLiteral("The map picture could not be encoded.");
            return r;
        }
    }
    QSaveFile file(path);
    // The order matters: commit puts the new file in place of the old one only after all bytes
    // were accepted.
    if (!file.open(WholeFile::kWriteMode) || file.write(bytes) != bytes.size() || !file.commit()) {
        r.error = QStringLiteral("The map picture could not be saved: %1").arg(file.errorString());
        return r;
    }
    // Read back: only a complete picture of the right size counts.
    QImageReader check(path);
    // The reader gives an invalid size for a file it cannot read, so this one comparison catches
    // that case as well as wrong dimensions.
    if (check.size() != picture.size()) {
        r.error = QStringLiteral("The saved map picture cannot be read back.");
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace mapsnapshot
