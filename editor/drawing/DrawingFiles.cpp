/*
 * Turns a canvas and the picture under it into one opaque image and writes that as a JPEG.
 * saveOnClose decides whether anything needs writing, saveImage chooses the path, and both saving
 * routes go through render and then writeJpeg. render has two ways to the same pixels: compose
 * paints with QPainter, while a canvas with nothing under it is blended directly, and only for the
 * rows kept. The caller's Underlay carries state between saves, since its path is filled in once a
 * new drawing has been written.
 */
#include "DrawingFiles.h"

#include "CanvasModel.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/WholeFile.h"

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
    // The result can pass 1200: a width of 1000 becomes 2000, while 1200 stays as it is.
    if (picture.isNull() || picture.width() >= 1200) return picture;
    return picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage compose(const CanvasModel& canvas, const Underlay& under) {
    const QSize wh = canvas.pixelSize();
    const bool havePicture = !under.path.isEmpty() && !under.picture.isNull();
    qreal g = 1.0;
    // A picture 1536 wide over a canvas 768 wide gives g 2, so the ink is drawn at twice its size.
    // A narrower picture leaves g at 1; the ink is never shrunk.
    if (havePicture && under.picture.width() > wh.width()) g = qreal(under.picture.width()) / wh.width();
    // Outside overlay mode the canvas size wins, so a larger picture is cut at the edges.
    const QSize outSize = (canvas.overlayMode() && havePicture) ? under.picture.size() : wh;

    QImage out(outSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    if (!under.path.isEmpty()) {
        if (havePicture) {
            const QSize s = under.picture.size();
            // Where the dialog shows it: centred across, at the top.
            p.drawImage(QPoint((outSize.width() - s.width()) / 2, 0), under.picture);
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

namespace {

constexpr QRgb kWhite = 0xffffffffu;

// Rows of an opaque-or-premultiplied 32-bit picture: whether all are opaque white.
bool rowIsWhite(const QRgb* row, int w) {
    for (int x = 0; x < w; ++x)
        if (row[x] != kWhite) return false;
    return true;
}

// A premultiplied canvas pixel over opaque white: exactly what QPainter's
// source-over gives (each colour gains 255 - alpha, alpha becomes 255).
inline QRgb overWhite(QRgb s) { return s + (255u - qAlpha(s)) * 0x01010101u; }
// The sum above reaches 255 in a colour only when that colour equals alpha. 0x80808080 passes, as
// 0x80 + 0x7f is 0xff, and so does a fully transparent 0.
inline bool overWhiteIsWhite(QRgb s) { return (s & 0x00ffffffu) == qAlpha(s) * 0x010101u; }

bool rowOverWhiteIsWhite(const QRgb* row, int w) {
    for (int x = 0; x < w; ++x)
        if (!overWhiteIsWhite(row[x])) return false;
    return true;
}

// First and last rows for which isWhite is false; {-1, -1} when none.
template <typename RowIsWhite>
std::pair<int, int> inkRows(const QImage& img, RowIsWhite isWhite) {
    const int w = img.width(), h = img.height();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); };
    int top = 0;
    while (top < h && isWhite(row(top), w)) ++top;
    // Also taken by an image without rows. Past this point the top row is known to hold ink, so
    // the upward scan must stop there at the latest.
    if (top == h) return {-1, -1};
    int bottom = h - 1;
    while (bottom > top && isWhite(row(bottom), w)) --bottom;
    return {top, bottom};
}

bool isOpaqueOrPremultiplied32(QImage::Format f) {
    // Formats where opaque white is exactly 0xffffffff.
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 || f == QImage::Format_RGB32;
}

QImage onWhiteSquare(const QImage& square) {
    // A canvas smaller than the square: whatever lies outside it is white.
    QImage sq(80, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the parts of the square copied from outside the
    // canvas are transparent, so white has to be laid down first.
    sq.fill(Qt::white);
    QPainter p(&sq);
    p.drawImage(0, 0, square);
    p.end();
    return sq;
}

// Nothing under the canvas: the output is the canvas over white at its own size.
bool composesOverWhiteOnly(const CanvasModel& canvas, const Underlay& under) {
    // These tests mirror the branches of compose: an unreadable picture counts as nothing only
    // when there is no bgColor to fill instead. A change to one needs the other.
    if (under.path.isEmpty()) return true;
    return under.picture.isNull() && !canvas.bgColor();
}

// The canvas over white, rows [y0, y1) only.
QImage overWhiteRows(const QImage& canvas, int y0, int y1) {
    const int w = canvas.width();
    QImage out(w, y1 - y0, QImage::Format_RGB32);
    for (int y = y0; y < y1; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y - y0));
        for (int x = 0; x < w; ++x) dst[x] = overWhite(src[x]);
    }
    return out;
}

} // namespace

QImage cropToInk(const QImage& src) {
    // The scan reads rows as 32-bit pixels, so other formats are converted for it. The crop is
    // copied from src and keeps the original format.
    const QImage img = isOpaqueOrPremultiplied32(src.format()) ? src : src.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    const auto [top, bottom] = inkRows(img, rowIsWhite);
    if (top < 0) {
        // For 768 x 1004 the square starts at (344, 462). On an image smaller than 80 either way
        // it reaches outside, which render repairs with onWhiteSquare.
        return src.copy(QRect(w / 2 - 40, h / 2 - 40, 80, 80));
    }
    const int y0 = std::max(0, top - 20);
    // bottom is itself an ink row and y1 is exclusive, hence 21 for a margin of 20. Ink in rows
    // 100 to 200 keeps rows 80 to 220, 141 in all.
    const int y1 = std::min(h, bottom + 21);
    return src.copy(QRect(0, y0, w, y1 - y0));
}

QImage render(const CanvasModel& canvas, const Underlay& under) {
    const bool crops = !canvas.overlayMode() && canvas.resizeMode();
    const QImage& ink = canvas.image();
    // overWhite is only right for premultiplied pixels, so any other canvas format takes the
    // slower way through compose.
    if (composesOverWhiteOnly(canvas, under) && ink.format() == QImage::Format_ARGB32_Premultiplied) {
        // Only the canvas over white: find the ink rows on the canvas itself and
        // compose just the rows that are kept.
        const int h = ink.height();
        if (!crops) return overWhiteRows(ink, 0, h);
        const auto [top, bottom] = inkRows(ink, rowOverWhiteIsWhite);
        if (top < 0) {
            QImage sq(80, 80, QImage::Format_ARGB32_Premultiplied);
            sq.fill(Qt::white);
            return sq;
        }
        return overWhiteRows(ink, std::max(0, top - 20), std::min(h, bottom + 21));
    }
    QImage out = compose(canvas, under);
    if (crops) {
        out = cropToInk(out);
        // Real ink can also crop to 80 x 80, but its pixels are opaque by now, so redrawing them
        // on white changes nothing.
        if (out.width() == 80 && out.height() == 80) out = onWhiteSquare(out);
    }
    return out;
}

// The name is checked, not reserved: a second call before the file is written can return the same
// one.
QString newDrawName(const QString& folder) {
    const long long t = (long long)std::floor(Clock::now());
    QString name = QString("draw_%1.jpg").arg(t);
    for (int i = 1; QFileInfo::exists(folder + "/" + name); ++i)
        name = QString("draw_%1_%2.jpg").arg(t).arg(i);
    return name;
}

WriteResult writeJpeg(const QImage& img, const QString& path) {
    QSaveFile f(path);
    if (!f.open(WholeFile::kWriteMode)) return {false, f.errorString()};
    QImageWriter w(&f, "jpeg");
    w.setQuality(100);
    // JPEG has no alpha channel, so the image is handed over without one.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    if (!w.write(rgb)) {
        // A refused write (a full disk) is the file's to tell: the writer
        // itself only knows "Unknown error".
        const QString why = f.error() != QFileDevice::NoError ? f.errorString() : w.errorString();
        // The reason is read before this call because cancelling sets an error of its own on the
        // file.
        f.cancelWriting();
        return {false, why};
    }
    // The old file is replaced only here, so a failure up to and including this step leaves it
    // whole.
    if (!f.commit()) return {false, f.errorString()};
    return {true, {}};
}

void removeThumbnail(const QString& path) {
    // For a/draw_5.jpg this removes a/thumb_draw_5.jpg; a path without a slash means the current
    // directory.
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
    // Set only after the write succeeded, so a refused new drawing still has no path and a retry
    // picks a name again. The picture stays as it was, without the strokes, so a later save does
    // not lay them on twice.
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
    // Strokes that were all undone leave the canvas changed with a count of 0, and the file is
    // then untouched. This still answers ok, with an empty name for a new drawing.
    if (!canvas.isChange() || canvas.currentPaintCount() == 0)
        return {true, {}, under.path.isEmpty() ? QString() : QFileInfo(under.path).fileName()};
    return saveImage(canvas, under, folder);
}

} // namespace DrawingFiles
