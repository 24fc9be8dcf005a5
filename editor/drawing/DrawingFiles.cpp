#include "DrawingFiles.h"

#include "CanvasModel.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace DrawingFiles {

QString drawFolder() { return DataHome::quiloFolder() + "/draw"; }

QImage underlayAtScale(const QImage& picture) {
    if (picture.isNull() || picture.width() >= 1200) return picture;
    return picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage compose(const CanvasModel& canvas, const Underlay& under) {
    const QSize wh = canvas.pixelSize();
    const bool havePicture = !under.path.isEmpty() && !under.picture.isNull();
    qreal g = 1.0;
    if (havePicture && under.picture.width() > wh.width()) g = qreal(under.picture.width()) / wh.width();
    const QSize outSize = (canvas.overlayMode() && havePicture) ? under.picture.size() : wh;

    QImage out(outSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    if (!under.path.isEmpty()) {
        if (havePicture) {
            const QSize s = under.picture.size();
            p.drawImage(QPoint((outSize.width() - s.width()) / 2, (outSize.height() - s.height()) / 2),
                        under.picture);
        } else if (canvas.bgColor()) {
            p.fillRect(QRect(QPoint(0, 0), wh), *canvas.bgColor());
        }
    }
    const QSizeF scaled(wh.width() * g, wh.height() * g);
    const QRectF target((outSize.width() - scaled.width()) / 2, (outSize.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform, g != 1.0);
    p.drawImage(target, canvas.image());
    p.end();
    return out;
}

QImage cropToInk(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (row[x] != 0xffffffffu) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    if (top < 0) {
        return src.copy(QRect(w / 2 - 40, h / 2 - 40, 80, 80));
    }
    const int y0 = std::max(0, top - 20);
    const int y1 = std::min(h, bottom + 21);
    return src.copy(QRect(0, y0, w, y1 - y0));
}

QImage render(const CanvasModel& canvas, const Underlay& under) {
    QImage out = compose(canvas, under);
    if (!canvas.overlayMode() && canvas.resizeMode()) {
        out = cropToInk(out);
        if (out.width() == 80 && out.height() == 80) {
            // A canvas smaller than the square: whatever lies outside it is white.
            QImage sq(80, 80, QImage::Format_ARGB32_Premultiplied);
            sq.fill(Qt::white);
            QPainter p(&sq);
            p.drawImage(0, 0, out);
            p.end();
            out = sq;
        }
    }
    return out;
}

QString newDrawName(const QString& folder) {
    const long long t = (long long)std::floor(Clock::now());
    QString name = QString("draw_%1.jpg").arg(t);
    for (int i = 1; QFileInfo::exists(folder + "/" + name); ++i)
        name = QString("draw_%1_%2.jpg").arg(t).arg(i);
    return name;
}

WriteResult writeJpeg(const QImage& img, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {false, f.errorString()};
    QImageWriter w(&f, "jpeg");
    w.setQuality(100);
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    if (!w.write(rgb)) {
        f.cancelWriting();
        return {false, w.errorString()};
    }
    if (!f.commit()) return {false, f.errorString()};
    return {true, {}};
}

void removeThumbnail(const QString& path) {
    QString base = path;
    for (const char* ext : {".jpg", ".JPG", ".png", ".PNG"})
        base.replace(QString::fromLatin1(ext), QString());
    const int slash = base.lastIndexOf('/');
    const QString folder = slash >= 0 ? base.left(slash) : QString(".");
    const QString name = slash >= 0 ? base.mid(slash + 1) : base;
    QFile::remove(folder + "/thumb_" + name + ".jpg");
}

SaveResult saveImage(const CanvasModel& canvas, Underlay& under, const QString& folder) {
    const QImage out = render(canvas, under);
    QString path = under.path;
    if (path.isEmpty()) {
        if (!DataHome::ensureDir(folder)) return {false, QStringLiteral("Cannot create %1").arg(folder), {}};
        path = folder + "/" + newDrawName(folder);
    }
    const WriteResult w = writeJpeg(out, path);
    if (!w.ok) return {false, w.error, {}};
    under.path = path;
    removeThumbnail(path);
    return {true, {}, QFileInfo(path).fileName()};
}

SaveResult saveImageAsNewName(const CanvasModel& canvas, const Underlay& under, const QString& folder) {
    const QImage out = render(canvas, under);
    if (!DataHome::ensureDir(folder)) return {false, QStringLiteral("Cannot create %1").arg(folder), {}};
    const QString name = newDrawName(folder);
    const WriteResult w = writeJpeg(out, folder + "/" + name);
    if (!w.ok) return {false, w.error, {}};
    return {true, {}, name};
}

SaveResult saveOnClose(const CanvasModel& canvas, Underlay& under, const QString& folder) {
    if (!canvas.isChange() || canvas.currentPaintCount() == 0)
        return {true, {}, under.path.isEmpty() ? QString() : QFileInfo(under.path).fileName()};
    return saveImage(canvas, under, folder);
}

} // namespace DrawingFiles
