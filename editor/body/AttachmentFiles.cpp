/*
 * Turns a kind and a file name into paths below the data folder and writes pictures there as JPEG.
 * savePhoto() picks a free name, brings the image to its stored size with resizedForStore() and
 * hands it to writeJpeg(), which saveToAlbum() also uses, without resizing. path() and thumbPath()
 * answer an empty string for a refused name, which callers have to test for. The album override is
 * shared by the whole process.
 */
#include "editor/body/AttachmentFiles.h"

#include "editor/content/NoteContent.h"
#include "platform/core/DataHome.h"
#include "store/NoteAttachColumns.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace AttachmentFiles {

namespace {
// Empty means no override, so setting an empty string brings the Pictures folder back.
QString gAlbumOverride;
}

QString folder(int kind)
{
    const char* sub = kind == NoteContent::KindDrawing ? "draw" : kind == NoteContent::KindMap ? "map" : "image";
    return DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(sub);
}

QString path(int kind, const QString& fileName)
{
    if (!NoteAttachColumns::isPlainFileName(fileName))
        return QString();
    return folder(kind) + QLatin1Char('/') + fileName;
}

QString thumbPath(int kind, const QString& fileName)
{
    if (!NoteAttachColumns::isPlainFileName(fileName))
        return QString();
    return folder(kind) + QStringLiteral("/thumb_") + fileName;
}

QString newFileName(const QString& dir, const QString& prefix, qint64 seconds)
{
    const QDir d(dir);
    QString name = QStringLiteral("%1_%2.jpg").arg(prefix).arg(seconds);
    // With img_50.jpg and img_50_1.jpg present, n stops at 2 and the name is img_50_2.jpg.
    for (int n = 1; d.exists(name); ++n)
        name = QStringLiteral("%1_%2_%3.jpg").arg(prefix).arg(seconds).arg(n);
    return name;
}

QSize storedSize(const QSize& size, int defaultWidth, bool fromCamera)
{
    const int w = size.width();
    // An unusable width or a defaultWidth of 0 keeps the size. A camera photo narrower than
    // defaultWidth is enlarged: 640x480 at 1280 becomes 1280x960.
    if (w <= 0 || defaultWidth <= 0 || (w <= defaultWidth && !fromCamera))
        return size;
    const int h = int(std::floor(double(size.height()) * defaultWidth / w));
    // A 5000x2 strip at 1000 gives 0.4, cut to 0; one pixel of height keeps the image from being
    // empty.
    return QSize(defaultWidth, std::max(1, h));
}

QImage resizedForStore(const QImage& image, int defaultWidth, bool fromCamera)
{
    const QSize to = storedSize(image.size(), defaultWidth, fromCamera);
    if (to == image.size())
        return image;
    // The target size already carries the ratio, so the scaler must hit it exactly rather than fit
    // within it.
    return image.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool writeJpeg(const QImage& image, const QString& path, double quality, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("The picture is empty."));
    if (path.isEmpty() || !DataHome::ensureDir(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("The picture folder cannot be made."));
    QSaveFile file(path);
    if (!file.open(WholeFile::kWriteMode))
        return fail(file.errorString());
    QImageWriter writer(&file, "jpg");
    // Rounded, since 0.29 * 100 falls just below 29 in floating point and a plain cast would give
    // 28.
    writer.setQuality(std::clamp(int(std::lround(quality * 100)), 0, 100));
    // JPEG has no alpha: flatten on white rather than on black.
    QImage flat = image;
    if (image.hasAlphaChannel()) {
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The painter ends with this block, before flat is encoded.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    if (!writer.write(flat)) {
        // A refused write (a full disk) is the file's to tell: the writer
        // itself only knows "Unknown error".
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        // The reason is read before this call, which sets an error of its own.
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

SavedPhoto savePhoto(const QImage& image, bool fromCamera, qint64 seconds, int defaultWidth, double quality)
{
    SavedPhoto out;
    if (image.isNull()) {
        out.error = QStringLiteral("The picture is empty.");
        return out;
    }
    const QString dir = folder(NoteContent::KindPhoto);
    // The result may be dropped here: writeJpeg() makes the folder again and reports a failure.
    DataHome::ensureDir(dir);
    const QString name = newFileName(dir, QStringLiteral("img"), seconds);
    if (writeJpeg(resizedForStore(image, defaultWidth, fromCamera), dir + QLatin1Char('/') + name, quality, &out.error))
        out.fileName = name;
    return out;
}

void removeFiles(int kind, const QString& fileName)
{
    const QString p = path(kind, fileName);
    if (p.isEmpty())
        return;
    // A file or thumbnail that is not there is no error; both results are dropped.
    QFile::remove(p);
    QFile::remove(thumbPath(kind, fileName));
}

QString albumFolder()
{
    if (!gAlbumOverride.isEmpty())
        return gAlbumOverride;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/Pictures") : dir;
}

void setAlbumFolderForTesting(const QString& dir) { gAlbumOverride = dir; }

bool saveToAlbum(const QImage& image, qint64 seconds, QString* error)
{
    const QString dir = albumFolder();
    if (!DataHome::ensureDir(dir)) {
        if (error)
            *error = QStringLiteral("The album folder cannot be made.");
        return false;
    }
    return writeJpeg(image, dir + QLatin1Char('/') + newFileName(dir, QStringLiteral("photo"), seconds), 0.9, error);
}

} // namespace AttachmentFiles
