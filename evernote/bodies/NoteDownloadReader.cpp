/*
 * Turns a service note's markup and its fetched pictures into what the local note stores: plain
 * text, attachment columns and note fields. readNoteContent yields the text with an attachinfo of
 * media positions, which mediaPositions turns into numbers. columnsFor pairs these with newly
 * stored pictures, rebuildAttachInfo with the kinds of pictures that were kept. A picture's kind
 * is decided by classify, and its folder, file prefix and html bit follow from that kind.
 */
#include "evernote/bodies/NoteDownloadReader.h"

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/NoteFooterFields.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/PictureNames.h"

#include <QRegularExpression>

#include <algorithm>

namespace NoteDownload {

MarkupReadResult readNoteContent(const FunctionText& text, const QString& markup)
{
    // Matches a div only when one self-closing en-media element is all it holds; a div with text
    // beside the picture is left as it is.
    static const QRegularExpression wrapped(QStringLiteral("<div>(<en-media [^>]*/>)</div>"));
    static const QRegularExpression trailing(QStringLiteral("[\\n]+\\z"));
    QString unwrapped = markup;
    unwrapped.replace(wrapped, QStringLiteral("\\1"));
    MarkupReadResult r = text.getPlainTextFromHTMLforEvernote(unwrapped);
    // Without footer fields the text keeps its trailing line breaks and the positions stay as they
    // were parsed.
    if (!r.ok || !r.noteInfo)
        return r;
    r.text.remove(trailing);
    const QList<int> positions = mediaPositions(r.attachInfo);
    QStringList parts;
    // Has to follow the trimming above: with ten characters left of twelve, a picture at 12 moves
    // to 10. Every element is named IMAGE here, as its real kind is known only once the picture is
    // fetched.
    for (int pos : positions)
        parts << QStringLiteral("IMAGE") << QString::number(std::min<qsizetype>(pos, r.text.size()));
    r.attachInfo = parts.join(QLatin1Char('|'));
    return r;
}

StoredPicture classify(const QString& exifDescription)
{
    StoredPicture p;
    const PictureMarker marker = parseExifMarker(exifDescription);
    if (marker.kind == PictureMarker::Drawing) {
        p.kind = StoredPicture::Drawing;
    } else if (marker.kind == PictureMarker::Map) {
        p.kind = StoredPicture::Map;
        p.latitude = marker.latitude;
        p.longitude = marker.longitude;
    }
    return p;
}

QString folderName(StoredPicture::Kind kind)
{
    switch (kind) {
    case StoredPicture::Drawing: return QStringLiteral("draw");
    case StoredPicture::Map: return QStringLiteral("map");
    case StoredPicture::Photo: break;
    }
    return QStringLiteral("image");
}

QString filePrefix(StoredPicture::Kind kind)
{
    return kind == StoredPicture::Photo ? QStringLiteral("img") : folderName(kind);
}

int htmlBit(StoredPicture::Kind kind)
{
    switch (kind) {
    case StoredPicture::Drawing: return DrawingBit;
    case StoredPicture::Map: return MapBit;
    case StoredPicture::Photo: break;
    }
    return PhotoBit;
}

QString freePictureName(const QString& folder, const QString& prefix, qint64 seconds)
{
    return PictureNames::freePictureName(folder, prefix, seconds);
}

QList<int> mediaPositions(const QString& attachInfo)
{
    QList<int> out;
    const QStringList parts = attachInfo.split(QLatin1Char('|'));
    // Kinds and positions alternate, so the positions sit at the odd indexes. An empty string
    // splits into a single part and gives an empty list.
    for (qsizetype i = 1; i < parts.size(); i += 2)
        out.append(parts.at(i).toInt());
    return out;
}

AttachColumns columnsFor(const QList<StoredPicture>& stored, const QList<int>& positions, int textLength)
{
    AttachColumns c;
    QStringList info;
    for (const StoredPicture& p : stored) {
        // Looked up by element and not by place in stored, so an element without a stored picture
        // does not shift the others. With positions 12 and 40 and a text length of 50, element 1
        // gets 40 and element 2 gets 50.
        const int pos = p.element < positions.size() ? positions.at(p.element) : textLength;
        switch (p.kind) {
        case StoredPicture::Photo:
            c.images.append(p.fileName);
            info << QStringLiteral("IMAGE") << QString::number(pos);
            break;
        case StoredPicture::Drawing:
            c.draws.append(p.fileName);
            info << QStringLiteral("DRAW") << QString::number(pos);
            break;
        case StoredPicture::Map:
            if (c.map.isEmpty())
                c.map = QStringLiteral("%1|%2||%3").arg(p.latitude, p.longitude, p.fileName);
            info << QStringLiteral("MAP") << QString::number(pos);
            break;
        }
    }
    c.attachinfo = info.join(QLatin1Char('|'));
    return c;
}

QString rebuildAttachInfo(const QString& storedAttachinfo, const QList<int>& positions)
{
    QStringList parts = storedAttachinfo.split(QLatin1Char('|'));
    // A leading bar, or an empty string, gives an empty first part that would shift every kind by
    // one.
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    QStringList out;
    // Rounded up, so a last kind without a position still counts: IMAGE|12|DRAW has three parts
    // and two kinds. With new positions 5 and 33 it becomes IMAGE|5|DRAW|33.
    const qsizetype kinds = (parts.size() + 1) / 2;
    const qsizetype pairs = std::min<qsizetype>(kinds, positions.size());
    for (qsizetype i = 0; i < pairs; ++i)
        out << parts.at(2 * i) << QString::number(positions.at(i));
    return out.join(QLatin1Char('|'));
}

void applyNoteFields(Data_Note& note, const edam::Note& service, const MarkupReadResult& parsed, bool newNote,
                     const FunctionDates& dates, double now)
{
    // The service counts milliseconds and the note seconds: 1700000000500 is stored as 1700000000.
    // An unset date leaves the note's own.
    if (service.__isset.created)
        note.setCreatedate(double(service.created / 1000));
    if (parsed.noteInfo) {
        const Data_Note& f = *parsed.noteInfo;
        applyNoteFooterFields(note, f);
        if (newNote)
            note.setTags(f.tags());
        dates.resetDuedateForRepeat(note);
    } else {
        // This also resets these three fields of an existing note when the service's copy has no
        // footer.
        note.setBgidx(0);
        note.setFontidx(0);
        note.setFontsize(16);
    }
    note.setRegdate(now);
    note.setTitle(QString::fromStdString(service.title));
    note.setSettitle(1);
}

} // namespace NoteDownload
