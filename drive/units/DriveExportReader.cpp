/*
 * Turns a downloaded export into the parts of a note. ExportPackage indexes the zip, readExport
 * yields the text result from content.xml, and storePictures follows that result's picture paths
 * back into the same package and writes the files. columnsFor then builds the attachment columns
 * from the stored list, and applyNoteFields fills the note. A picture's index in the document ties
 * these steps together: markers, stored files and text positions are all matched by it.
 */
#include "drive/units/DriveExportReader.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/NoteFooterFields.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/PictureNames.h"
#include "toolkit/text/PictureOrigin.h"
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

// Writing and removal both take the folder from this one mapping; if they differed, removePictures
// would leave files behind.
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

// Rebuilt from kind and name on each call, so neither may change once the file is written.
QString pathOf(const StoredPicture& p)
{
    return DataHome::quiloFolder() + QLatin1Char('/') + folderOf(p.kind) + QLatin1Char('/') + p.fileName;
}

} // namespace

ExportPackage::ExportPackage(const QString& zipPath)
{
    open_ = zip_.open(zipPath);
    indexEntries();
}

ExportPackage::ExportPackage(const QByteArray& bytes)
{
    open_ = zip_.openData(bytes);
    indexEntries();
}

void ExportPackage::indexEntries()
{
    // A package that did not open keeps an empty index, so entry() finds nothing in it.
    if (!open_)
        return;
    // The checked name is the key and the archive's own spelling the value, because reading needs
    // the name as the zip holds it.
    for (const QString& name : zip_.entryNames()) {
        const QString safe = safePackageEntryName(name);
        if (!safe.isEmpty() && !name.endsWith(QLatin1Char('/')))
            bySafeName_.insert(safe, name);
    }
}

std::optional<QByteArray> ExportPackage::entry(const QString& packagePath, qint64 maxBytes) const
{
    const QString safe = safePackageEntryName(packagePath);
    const auto found = bySafeName_.constFind(safe);
    if (safe.isEmpty() || found == bySafeName_.constEnd())
        return std::nullopt;
    QByteArray data;
    if (!zip_.readEntry(*found, &data, maxBytes))
        return std::nullopt;
    return data;
}

std::optional<OdtReadResult> readExport(const FunctionText& text, const ExportPackage& package, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!package.isOpen())
        return fail(QStringLiteral("the export is not a readable package"));
    const std::optional<QByteArray> bytes = package.entry(QStringLiteral("content.xml"), kMaxEntryBytes);
    if (!bytes)
        return fail(QStringLiteral("the export has no content.xml"));
    // Stateless makes a sequence cut off at the end of the data an error instead of keeping it for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the conversion to QString runs it, and only then does hasError() tell
    // anything.
    const QString xml = utf8.decode(*bytes);
    if (utf8.hasError())
        return fail(QStringLiteral("content.xml is not UTF-8"));
    OdtReadResult read = text.getPlainTextFromODTforGoogleDocs(xml);
    if (!read.ok)
        return fail(QStringLiteral("content.xml was refused"));
    return read;
}

StoredPicture classify(const QString& exifDescription, const QString& kinds, int k)
{
    StoredPicture p;
    p.index = k;
    // A description settles the matter even when it names neither kind: the picture is then a
    // photo and the marker list is not asked.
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
    // With "DRAW|0$MAP|2|37.5,127.0" and k = 2, the first entry is passed over and the second
    // gives a map at 37.5 and 127.0. With k = 1 nothing matches and the picture stays a photo.
    for (const QString& entry : kinds.split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        bool isNumber = false;
        // toInt gives 0 for text that is no number, so without the isNumber test such an entry
        // would match picture 0.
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
    return PictureNames::freePictureName(folder, prefix, seconds);
}

bool storePictures(const FunctionText& text, const OdtReadResult& read, const ExportPackage& package,
                   QList<StoredPicture>* stored)
{
    return storePictures(text, read, package, stored, FunctionAppearance::getDefaultImageWidth(),
                         FunctionAppearance::getDefaultImageQuality());
}

bool storePictures(const FunctionText& text, const OdtReadResult& read, const ExportPackage& package,
                   QList<StoredPicture>* stored, int width, double quality)
{
    // k also advances over pictures that are skipped, so it stays the place in the document and
    // not the place in the stored list.
    for (int k = 0; k < read.paths.size(); ++k) {
        const std::optional<QByteArray> entry = package.entry(read.paths[k], kMaxEntryBytes);
        if (!entry || entry->isEmpty())
            continue;
        const QByteArray& data = *entry;
        StoredPicture p = classify(text.getImageExifUserComment(data), read.kinds, k);
        const QString folder = DataHome::quiloFolder() + QLatin1Char('/') + folderOf(p.kind);
        QDir().mkpath(folder);
        p.fileName = freePictureName(folder, prefixOf(p.kind), qint64(std::floor(Clock::now())));
        const QString dest = folder + QLatin1Char('/') + p.fileName;
        // Whether this worked is judged by the file: a missing or empty one has size 0 and fails
        // below.
        text.saveImage(data, dest, true, width, quality);
        // Kept in another form than the document holds it: the document's
        // copy stays known as this picture's.
        if (QFileInfo(dest).size() <= 0 || !PictureOrigin::stamp(dest, text.makeMD5(data))) {
            // This file is not in the list yet, so it is removed by itself. The list is then
            // undone as a whole, including entries it held before the call.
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
        // Positions are the odd items: in "a|5|b|12" picture 1 reads item 3, "12". A missing item
        // counts as "0".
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
            // Only the first map fills the column; later ones still get their bit and their place
            // in attachinfo.
            if (c.map.isEmpty())
                c.map = QStringLiteral("%1|%2||%3").arg(p.latitude, p.longitude, p.fileName);
            info << QStringLiteral("MAP") << at;
            break;
        }
    }
    c.attachinfo = info.join(QLatin1Char('|'));
    return c;
}

void applyNoteFields(Data_Note& note, const OdtReadResult& read, int html, double now)
{
    if (read.noteInfo) {
        const Data_Note& f = *read.noteInfo;
        // A footer without a creation date leaves the note's own.
        if (f.createdate())
            note.setCreatedate(f.createdate());
        applyNoteFooterFields(note, f);
        note.setTags(f.tags());
        // Only a repeat needs the calendar, which is costly to set up.
        if (note.repeatmode() != 0)
            FunctionDates().resetDuedateForRepeat(note);
    } else {
        note.setBgidx(0);
        note.setFontidx(0);
        note.setFontsize(16);
    }
    // Replaces the old bits, so the caller must pass them all, including CheckboxBit, which
    // columnsFor never sets.
    note.setHtml(html);
    note.setRegdate(now);
}

} // namespace DriveExport
