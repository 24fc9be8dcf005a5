#include "drive/units/DriveExportReader.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/NoteFooterFields.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace DriveExport {

namespace {

// One entry of an export is never larger than this.
constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;

QString folderOf(StoredPicture::Kind kind)
{
    switch (kind) {
    case StoredPicture::Drawing:
        return QStringLiteral("draw");
    case StoredPicture::Map:
        return QStringLiteral("map");
    case StoredPicture::Photo:
        break;
    }
    return QStringLiteral("image");
}

QString prefixOf(StoredPicture::Kind kind)
{
    switch (kind) {
    case StoredPicture::Drawing:
        return QStringLiteral("draw");
    case StoredPicture::Map:
        return QStringLiteral("map");
    case StoredPicture::Photo:
        break;
    }
    return QStringLiteral("img");
}

QString pathOf(const StoredPicture& p)
{
    return DataHome::quiloFolder() + QLatin1Char('/') + folderOf(p.kind) + QLatin1Char('/') + p.fileName;
}

} // namespace

std::optional<OdtReadResult> readExport(const FunctionText& text, const QString& zipPath, const QString& extractDir,
                                        QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QDir(extractDir).removeRecursively();
    if (!QDir().mkpath(extractDir))
        return fail(QStringLiteral("the extract folder cannot be made"));
    ZipReader zip;
    if (!zip.open(zipPath))
        return fail(QStringLiteral("the export is not a readable package"));
    for (const QString& name : zip.entryNames()) {
        const QString safe = safePackageEntryName(name);
        if (safe.isEmpty() || name.endsWith(QLatin1Char('/')))
            continue;
        const QString dest = extractDir + QLatin1Char('/') + safe;
        if (!QDir().mkpath(QFileInfo(dest).absolutePath()))
            continue;
        // A damaged entry is left out; content.xml is checked below.
        zip.extractEntry(name, dest, kMaxEntryBytes);
    }
    QFile content(extractDir + QStringLiteral("/content.xml"));
    if (!content.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the export has no content.xml"));
    const QByteArray bytes = content.read(kMaxEntryBytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString xml = utf8.decode(bytes);
    if (utf8.hasError())
        return fail(QStringLiteral("content.xml is not UTF-8"));
    OdtReadResult read = text.getPlainTextFromODTforGoogleDocs(xml);
    if (!read.ok)
        return fail(QStringLiteral("content.xml was refused"));
    return read;
}

QString pictureFileInside(const QString& extractDir, const QString& packagePath)
{
    const QString safe = safePackageEntryName(packagePath);
    if (safe.isEmpty())
        return {};
    const QString root = QFileInfo(extractDir).canonicalFilePath();
    const QFileInfo file(extractDir + QLatin1Char('/') + safe);
    const QString real = file.canonicalFilePath();
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return {};
    return real;
}

StoredPicture classify(const QString& exifDescription, const QString& kinds, int k)
{
    StoredPicture p;
    p.index = k;
    if (!exifDescription.isEmpty()) {
        const PictureMarker m = parseExifMarker(exifDescription);
        if (m.kind == PictureMarker::Drawing) {
            p.kind = StoredPicture::Drawing;
        } else if (m.kind == PictureMarker::Map) {
            p.kind = StoredPicture::Map;
            p.latitude = m.latitude;
            p.longitude = m.longitude;
        }
        return p;
    }
    for (const QString& entry : kinds.split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        bool isNumber = false;
        if (fields.size() < 2 || fields[1].toInt(&isNumber) != k || !isNumber)
            continue;
        if (entry.contains(QLatin1String("MAP"))) {
            p.kind = StoredPicture::Map;
            const QStringList at = fields.value(2).split(QLatin1Char(','));
            p.latitude = at.value(0);
            p.longitude = at.value(1);
        } else if (entry.contains(QLatin1String("DRAW"))) {
            p.kind = StoredPicture::Drawing;
        }
        break;
    }
    return p;
}

QString freePictureName(const QString& folder, const QString& prefix, qint64 seconds)
{
    QString name = QStringLiteral("%1_%2.jpg").arg(prefix).arg(seconds);
    for (int n = 1; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("%1_%2_%3.jpg").arg(prefix).arg(seconds).arg(n);
    return name;
}

bool storePictures(const FunctionText& text, const OdtReadResult& read, const QString& extractDir,
                   QList<StoredPicture>* stored)
{
    const int width = FunctionAppearance::getDefaultImageWidth();
    const double quality = FunctionAppearance::getDefaultImageQuality();
    for (int k = 0; k < read.paths.size(); ++k) {
        const QString source = pictureFileInside(extractDir, read.paths[k]);
        if (source.isEmpty())
            continue;
        QByteArray data;
        {
            QFile f(source);
            if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxEntryBytes)
                continue;
            data = f.readAll();
        }
        if (data.isEmpty())
            continue;
        StoredPicture p = classify(text.getImageExifUserComment(data), read.kinds, k);
        const QString folder = DataHome::quiloFolder() + QLatin1Char('/') + folderOf(p.kind);
        QDir().mkpath(folder);
        p.fileName = freePictureName(folder, prefixOf(p.kind), qint64(std::floor(Clock::now())));
        const QString dest = folder + QLatin1Char('/') + p.fileName;
        text.saveImage(data, dest, true, width, quality);
        if (QFileInfo(dest).size() <= 0) {
            QFile::remove(dest);
            removePictures(*stored);
            stored->clear();
            return false;
        }
        stored->append(p);
    }
    return true;
}

void removePictures(const QList<StoredPicture>& stored)
{
    for (const StoredPicture& p : stored)
        QFile::remove(pathOf(p));
}

AttachColumns columnsFor(const QList<StoredPicture>& stored, const QString& positions)
{
    AttachColumns c;
    const QStringList items = positions.split(QLatin1Char('|'));
    QStringList info;
    for (const StoredPicture& p : stored) {
        const QString at = items.value(2 * p.index + 1, QStringLiteral("0"));
        switch (p.kind) {
        case StoredPicture::Photo:
            c.html |= PhotoBit;
            c.images << p.fileName;
            info << QStringLiteral("IMAGE") << at;
            break;
        case StoredPicture::Drawing:
            c.html |= DrawingBit;
            c.draws << p.fileName;
            info << QStringLiteral("DRAW") << at;
            break;
        case StoredPicture::Map:
            c.html |= MapBit;
            if (c.map.isEmpty())
                c.map = QStringLiteral("%1|%2||%3").arg(p.latitude, p.longitude, p.fileName);
            info << QStringLiteral("MAP") << at;
            break;
        }
    }
    c.attachinfo = info.join(QLatin1Char('|'));
    return c;
}

void applyNoteFields(Data_Note& note, const OdtReadResult& read, int html, const FunctionDates& dates, double now)
{
    if (read.noteInfo) {
        const Data_Note& f = *read.noteInfo;
        if (f.createdate())
            note.setCreatedate(f.createdate());
        applyNoteFooterFields(note, f);
        note.setTags(f.tags());
        dates.resetDuedateForRepeat(note);
    } else {
        note.setBgidx(0);
        note.setFontidx(0);
        note.setFontsize(16);
    }
    note.setHtml(html);
    note.setRegdate(now);
}

} // namespace DriveExport
