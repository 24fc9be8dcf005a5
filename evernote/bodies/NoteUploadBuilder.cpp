/*
 * Turns a stored note into what the service takes: a title, a markup body, picture resources and
 * the document around them. buildBody puts one marker character per picture into the plain text,
 * converts the text, reads the markers' places back from the markup and fills them with media
 * elements, last to first. toResource and buildContent then work on its result. picturesDiffer
 * makes its bytes through the same pictureBytes and markers as buildBody, so both get the same MD5
 * for the same file; a change to one path must reach the other.
 */
#include "evernote/bodies/NoteUploadBuilder.h"

#include "evernote/client/ServiceLimits.h"

#include "platform/core/DataHome.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/PictureOrigin.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace NoteUpload {

namespace {

// Built on the first call and shared by the whole file; the language runs the construction once
// even when several threads arrive together.
const FunctionText& tools()
{
    static const FunctionText t;
    return t;
}

QString withoutTrailingNewlines(const QString& text)
{
    // Only newlines at the very end go: "a\n\n" becomes "a", while "a\n " stays as it is because a
    // space comes last.
    static const QRegularExpression trailing(QStringLiteral("[\\n]+\\z"));
    QString out = text;
    out.remove(trailing);
    return out;
}

bool isMarker(QChar c)
{
    return c == QChar(PhotoMarker) || c == QChar(MapMarker) || c == QChar(DrawingMarker);
}

// Works on markup already converted: elements put into the plain text would go through the text
// conversion themselves.
QString checkboxElements(QString markup)
{
    markup.replace(QChar(0x2611), QStringLiteral("<en-todo checked=\"true\"/>"));
    markup.replace(QChar(0x25FB), QStringLiteral("<en-todo/>"));
    return markup;
}

QString filePath(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

// A picture's place in the markup once the markers are gone, and its kind
// (0 photo, 1 drawing, 2 map).
struct MediaPlace {
    int position = 0;
    int kind = 0;
};

QList<MediaPlace> placesFromMarkers(const QString& markup)
{
    // Each position is counted as if the earlier markers were already gone. In "a", photo, "b",
    // drawing the markers sit at 1 and 3, giving positions 1 and 2, which fit "ab".
    QList<MediaPlace> out;
    int before = 0;
    for (int i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        if (!isMarker(c))
            continue;
        const int kind = c == QChar(PhotoMarker) ? 0 : c == QChar(DrawingMarker) ? 1 : 2;
        out.append({i - before, kind});
        ++before;
    }
    return out;
}

// Without attachinfo: each photo, then each drawing, then the map, one after
// another at the end of the text.
QList<MediaPlace> placesAppended(QString& markup, int photos, int drawings, bool map)
{
    // The position is taken before the break is added, so each photo or drawing ends up in front
    // of its own break. From "abc" two photos get 3 and 8, the break being five characters long.
    // markup grows in place, and the map, being last, gets no break.
    QList<MediaPlace> out;
    for (int i = 0; i < photos; ++i) {
        out.append({int(markup.size()), 0});
        markup += QStringLiteral("<br/>");
    }
    for (int i = 0; i < drawings; ++i) {
        out.append({int(markup.size()), 1});
        markup += QStringLiteral("<br/>");
    }
    if (map)
        out.append({int(markup.size()), 2});
    return out;
}

UploadPicture readPicture(const QString& path, const QString& marker)
{
    // A result with empty bytes means there is no picture to send; buildBody then leaves its place
    // out.
    UploadPicture p;
    p.bytes = pictureBytes(path, marker);
    if (p.bytes.isEmpty())
        return p;
    // Taken after the marker is in, so it is the hash of the bytes that toResource sends.
    p.md5 = tools().makeMD5(p.bytes);
    p.cameAs = PictureOrigin::cameAsFile(path);
    QBuffer buffer(&p.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A size that can't be read leaves width and height at 0; the picture is still used.
    if (size.isValid()) {
        p.width = size.width();
        p.height = size.height();
    }
    return p;
}

} // namespace

QString markupDoctypeAddress()
{
    return QStringLiteral("http://xml.evernote.com/pub/enml2.dtd");
}

QString uploadTitle(const QString& title, const QString& text)
{
    QString t = title;
    if (t.isEmpty()) {
        t = withoutTrailingNewlines(text);
        // A text of up to 60 units is taken whole. In a longer one the cut moves forward when 60
        // falls inside a grapheme: a surrogate pair at 59 and 60 makes it 61.
        if (t.size() >= 61) {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, t);
            graphemes.setPosition(60);
            qsizetype end = 60;
            if (!graphemes.isAtBoundary()) {
                const qsizetype next = graphemes.toNextBoundary();
                end = next < 0 ? t.size() : next;
            }
            t = t.left(end);
        }
    }
    if (t.isEmpty())
        t = QStringLiteral("no title");
    // Cleaning comes before the length cut, so removed characters don't use up the title's length.
    // It can also leave nothing of a title that wasn't empty, hence the second test for "no title"
    // at the end.
    t = tools().cleanControlString(tools().cleanupString(t));
    t.remove(QChar(0x2029));
    t = ServiceLimits::noteTitle(t);
    return t.isEmpty() ? QStringLiteral("no title") : t;
}

PictureSource pictureFolders()
{
    PictureSource s;
    const QString quilo = DataHome::quiloFolder();
    s.imageFolder = quilo + QStringLiteral("/image");
    s.drawFolder = quilo + QStringLiteral("/draw");
    s.mapFolder = quilo + QStringLiteral("/map");
    return s;
}

QByteArray pictureBytes(const QString& path, const QString& marker)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = f.readAll();
    // An empty marker means a photo, whose bytes must stay as they are in the file to keep their
    // hash.
    if (data.isEmpty() || marker.isEmpty())
        return data;
    return tools().setExifUserCommentWithImageData(data, marker);
}

UploadBody buildBody(const QString& text, int html, const PictureSource& src, const QList<ServiceResource>& service)
{
    UploadBody body;
    // Text alone: src is not looked at and pictures stays empty, even if the attachment columns
    // hold names.
    if (html == 0 || html == CheckboxBit) {
        QString markup = tools().textToHtmlforEvernote(withoutTrailingNewlines(text));
        if (html & CheckboxBit)
            markup = checkboxElements(markup);
        body.markup = tools().cleanControlString(markup);
        return body;
    }

    // Marker characters that are already in the text would be taken for
    // pictures: drop them, and move each later position back by as many.
    const QString original = withoutTrailingNewlines(text);
    QString t;
    t.reserve(original.size());
    QList<int> strayAt;
    for (int i = 0; i < original.size(); ++i) {
        if (isMarker(original.at(i)))
            strayAt.append(i);
        else
            t.append(original.at(i));
    }
    // Counts the strays strictly before pos; strayAt is in rising order, as the search needs. With
    // strays at 2 and 7, position 5 becomes 4, 7 becomes 6 and 9 becomes 7.
    auto cleanPosition = [&strayAt](int pos) {
        const auto before = std::lower_bound(strayAt.begin(), strayAt.end(), pos) - strayAt.begin();
        return pos - int(before);
    };

    // From the last pair to the first, so that earlier positions stay valid.
    const QStringList parts = src.attachinfo.split(QLatin1Char('|'));
    // i is one past a pair: "IMAGE|3|DRAW|7" gives DRAW at 7, then IMAGE at 3. Two pairs with the
    // same position keep their order, because the earlier one is inserted later, in front. An
    // empty attachinfo splits into one part, so the loop doesn't run.
    for (qsizetype i = parts.size(); i >= 2; i -= 2) {
        const QString& word = parts.at(i - 2);
        QChar marker;
        if (word == QLatin1String("IMAGE"))
            marker = QChar(PhotoMarker);
        else if (word == QLatin1String("DRAW"))
            marker = QChar(DrawingMarker);
        else if (word == QLatin1String("MAP"))
            marker = QChar(MapMarker);
        else
            continue;
        // A negative or unreadable number counts as 0, and one past the end puts the marker at the
        // end.
        const int pos = cleanPosition(std::max(0, parts.at(i - 1).toInt()));
        t.insert(std::min<qsizetype>(pos, t.size()), marker);
    }

    // Conversion changes lengths, so text positions no longer hold in the markup; the markers
    // carry them across.
    QString markup = tools().textToHtmlforEvernote(t);
    if (html & CheckboxBit)
        markup = checkboxElements(markup);

    const QStringList photos = NoteAttachColumns::fileNames(src.image);
    const QStringList drawings = NoteAttachColumns::fileNames(src.draw);
    const NoteAttachColumns::MapInfo map = NoteAttachColumns::mapInfo(src.map);
    QList<MediaPlace> places;
    // Has to run before the markers are removed below, as they are what it looks for. The appended
    // places are made after the removal, since they are lengths of the final markup.
    if (!src.attachinfo.isEmpty())
        places = placesFromMarkers(markup);
    markup.remove(QChar(PhotoMarker));
    markup.remove(QChar(DrawingMarker));
    markup.remove(QChar(MapMarker));
    if (src.attachinfo.isEmpty())
        places = placesAppended(markup, int(photos.size()), int(drawings.size()), !src.map.isEmpty());

    // Names are used up from the end, in step with the places: with two photos, the last photo
    // place takes the second name and the one before it the first. Places left over once the names
    // run out get nothing.
    qsizetype photosLeft = photos.size();
    qsizetype drawingsLeft = drawings.size();
    bool mapTaken = false;
    for (qsizetype k = places.size() - 1; k >= 0; --k) {
        const MediaPlace place = places.at(k);
        QString path;
        QString marker;
        if (place.kind == 0) {
            if (photosLeft == 0)
                continue;
            // The name is used up even when it is refused, so the other photos keep their own
            // places.
            const QString& name = photos.at(--photosLeft);
            if (NoteAttachColumns::isPlainFileName(name))
                path = filePath(src.imageFolder, name);
        } else if (place.kind == 1) {
            if (drawingsLeft == 0)
                continue;
            const QString& name = drawings.at(--drawingsLeft);
            if (NoteAttachColumns::isPlainFileName(name))
                path = filePath(src.drawFolder, name);
            marker = drawingExifMarker();
        } else {
            // A note has one map; with several map places the last in the text gets it.
            if (mapTaken)
                continue;
            mapTaken = true;
            if (NoteAttachColumns::isPlainFileName(map.fileName))
                path = filePath(src.mapFolder, map.fileName);
            marker = mapExifMarker(map.latitude, map.longitude);
        }
        if (path.isEmpty())
            continue;
        UploadPicture picture = readPicture(path, marker);
        if (picture.bytes.isEmpty())
            continue;
        // An empty hash matches nothing, so a picture without cameAs can't be taken for a resource
        // that has no hash.
        const auto named = [&service](const QString& hash) {
            return std::find_if(service.begin(), service.end(), [&hash](const ServiceResource& r) {
                return !hash.isEmpty() && r.hash.compare(hash, Qt::CaseInsensitive) == 0;
            });
        };
        auto same = named(picture.md5);
        if (same == service.end() && (same = named(picture.cameAs)) != service.end()) {
            // Unchanged since it came: the service keeps its own copy, not
            // the smaller one kept here (a PNG or GIF kept here as a JPEG).
            picture.md5 = picture.cameAs;
        }
        // A kept picture takes the service's type, so a PNG there is named as PNG although the
        // file here is a JPEG. If the service gave no type, image/jpeg stays.
        if (same != service.end()) {
            picture.kept = true;
            if (!same->mime.isEmpty())
                picture.mime = same->mime;
        }
        // Going from the last place to the first, each insertion shifts only text whose places are
        // already filled.
        markup.insert(std::min<qsizetype>(place.position, markup.size()),
                      QStringLiteral("<div><en-media hash=\"%1\" type=\"%2\" border=\"0\"/></div>")
                          .arg(picture.md5, picture.mime.toHtmlEscaped()));
        body.pictures.append(std::move(picture));
    }
    body.markup = tools().cleanControlString(markup);
    return body;
}

// body and footer go in unescaped, so both must be markup already. The argument is filled into the
// document type piece alone; a "%1" in the note's text stays as it is.
QString buildContent(const QString& body, const QString& footer)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
        + QStringLiteral("<!DOCTYPE en-note SYSTEM \"%1\">").arg(markupDoctypeAddress())
        + QStringLiteral("<en-note>") + body + footer + QStringLiteral("</en-note>");
}

edam::Resource toResource(const UploadPicture& picture)
{
    edam::Data data;
    data.__set_body(picture.bytes.toStdString());
    data.__set_size(int32_t(picture.bytes.size()));
    // The raw 16 bytes, where UploadPicture's md5 is hex text. It is computed from bytes, so for a
    // picture kept by its cameAs it would not be the hash named in the markup.
    data.__set_bodyHash(QCryptographicHash::hash(picture.bytes, QCryptographicHash::Md5).toStdString());
    edam::Resource r;
    r.__set_data(data);
    r.__set_mime(picture.mime.toStdString());
    // The field is 16 bits and signed: a width of 40000 is sent as 32767 instead of wrapping to
    // -25536.
    r.__set_width(int16_t(std::min(picture.width, 32767)));
    r.__set_height(int16_t(std::min(picture.height, 32767)));
    return r;
}

QString resourceHash(const edam::Resource& resource)
{
    if (!resource.__isset.data || !resource.data.__isset.bodyHash)
        return {};
    return QString::fromLatin1(QByteArray::fromStdString(resource.data.bodyHash).toHex());
}

bool picturesDiffer(const PictureSource& src, const std::vector<edam::Resource>* resources)
{
    const QStringList photos = NoteAttachColumns::fileNames(src.image);
    const QStringList drawings = NoteAttachColumns::fileNames(src.draw);
    const NoteAttachColumns::MapInfo map = NoteAttachColumns::mapInfo(src.map);
    // The map counts as one as soon as its column has text: two photos, a drawing and a map expect
    // four resources. The cheap count is compared before any file is read.
    const qsizetype expected = photos.size() + drawings.size() + (src.map.isEmpty() ? 0 : 1);
    if (!resources || qsizetype(resources->size()) != expected || expected == 0)
        return true;

    struct Local { QString folder, name, marker; };
    QList<Local> locals;
    for (const QString& n : photos)
        locals.append({src.imageFolder, n, QString()});
    for (const QString& n : drawings)
        locals.append({src.drawFolder, n, drawingExifMarker()});
    // The marker is part of the bytes, so changed coordinates change the MD5 and the map counts as
    // different.
    if (!src.map.isEmpty())
        locals.append({src.mapFolder, map.fileName, mapExifMarker(map.latitude, map.longitude)});

    for (const Local& local : locals) {
        if (!NoteAttachColumns::isPlainFileName(local.name))
            return true;
        const QString path = filePath(local.folder, local.name);
        if (!QFile::exists(path))
            return true;
        const QByteArray bytes = pictureBytes(path, local.marker);
        if (bytes.isEmpty())
            return true;
        const QString md5 = tools().makeMD5(bytes);
        // A picture kept smaller than it came is still the resource it came as.
        const QString cameAs = PictureOrigin::cameAsFile(path);
        const bool found = std::any_of(resources->begin(), resources->end(), [&](const edam::Resource& r) {
            const QString hash = resourceHash(r);
            // Testing the resource's hash first also keeps an empty cameAs from matching a
            // resource without one.
            return !hash.isEmpty()
                && (hash.compare(md5, Qt::CaseInsensitive) == 0 || hash.compare(cameAs, Qt::CaseInsensitive) == 0);
        });
        if (!found)
            return true;
    }
    return false;
}

} // namespace NoteUpload
