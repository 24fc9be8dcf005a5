/*
 * Converts a note between its stored columns and a Body, whose text holds one object character per
 * attachment, with the attachments sorted by position. loadBody builds the Body and buildColumns
 * writes it back; stored picture offsets count checkboxes but not pictures. Names that loadBody
 * could not place are collected by unshownPictures from the Body as loaded, before any edit, and
 * keepUnshown puts them back into the columns after buildColumns. The remaining functions derive
 * title, summary and share texts and handle the map value.
 */
#include "editor/content/NoteContent.h"

#include "toolkit/text/FunctionText.h"

#include <algorithm>

namespace NoteContent {

namespace {

const QString kSep = QStringLiteral("|");

// Empty parts are dropped, so "a||b" gives two names and the counts taken from the list are of
// real names.
QStringList splitNames(const QString& column)
{
    QStringList out;
    if (column.isEmpty())
        return out;
    for (const QString& part : column.split(QLatin1Char('|')))
        if (!part.isEmpty())
            out << part;
    return out;
}

// These words must match the ones loadBody compares with. Null makes buildColumns leave the
// picture out.
const char* kindWord(int kind)
{
    switch (kind) {
    case KindPhoto: return "IMAGE";
    case KindDrawing: return "DRAW";
    case KindMap: return "MAP";
    default: return nullptr;
    }
}

// Inserts a picture whose stored offset is savedPos into the body. Pictures
// already placed came from later pairs; only those stored before savedPos
// (an attachinfo out of order) shift the place.
void placePicture(Body& body, QList<int>& placedSaved, int savedPos, const QString& name, int column)
{
    // The length as stored: pictures have no character there, checkboxes have one. Text of 10 with
    // 2 pictures and 1 checkbox gives 10 - 3 + 1 = 8, the highest offset allowed.
    const int savedLength = int(body.text.size()) - int(body.attachments.size())
                            + int(std::count_if(body.attachments.cbegin(), body.attachments.cend(),
                                                [](const Attachment& a) { return a.isCheckbox(); }));
    savedPos = std::clamp(savedPos, 0, savedLength);
    int before = 0;
    // Strictly less: of two pictures with the same offset the later pair is placed first, and the
    // earlier one then goes in front of it, which keeps their order.
    for (int p : placedSaved)
        if (p < savedPos)
            ++before;
    int at = savedPos + before;
    // Never between the halves of a surrogate pair.
    if (at > 0 && at < body.text.size() && body.text.at(at - 1).isHighSurrogate() && body.text.at(at).isLowSurrogate())
        ++at;
    body.text.insert(at, QChar(kObject));
    auto it = body.attachments.begin();
    // Keeps the list sorted by pos; buildColumns skips an attachment that lies before the last one
    // it handled. Those from here on move by one, as the text just grew.
    while (it != body.attachments.end() && it->pos < at)
        ++it;
    for (auto j = it; j != body.attachments.end(); ++j)
        ++j->pos;
    Attachment a;
    a.type = Attachment::Type::Picture;
    a.pos = at;
    a.fileName = name;
    a.column = column;
    body.attachments.insert(it, a);
    placedSaved << savedPos;
}

void appendPicture(Body& body, const QString& name, int column)
{
    Attachment a;
    a.pos = int(body.text.size());
    a.fileName = name;
    a.column = column;
    body.text.append(QChar(kObject));
    body.attachments << a;
}

// " 12 " gives 12; a negative or unreadable number gives 0, the start of the text.
int readPos(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok && v > 0 ? v : 0;
}

// Swaps one character for one, so positions stay valid; pictures remain object characters.
QString withGlyphs(const Body& body)
{
    QString s = body.text;
    for (const Attachment& a : body.attachments)
        if (a.isCheckbox() && a.pos >= 0 && a.pos < s.size())
            s[a.pos] = QChar(a.type == Attachment::Type::Checked ? kChecked : kUnchecked);
    return s;
}

} // namespace

// A substring match in a fixed order: a name holding both "IMG" and "MAP" counts as a photo.
int typeFromAttachFileName(const QString& name)
{
    if (name.isEmpty())
        return KindNone;
    if (name.contains(QLatin1String("IMG"), Qt::CaseInsensitive))
        return KindPhoto;
    if (name.contains(QLatin1String("DRAW"), Qt::CaseInsensitive))
        return KindDrawing;
    if (name.contains(QLatin1String("MAP"), Qt::CaseInsensitive))
        return KindMap;
    return KindNone;
}

// The column a picture was loaded from wins over its name, so a file with an unusual name is saved
// back to the same column.
int Attachment::kind() const
{
    if (type != Type::Picture)
        return KindNone;
    return column != KindNone ? column : typeFromAttachFileName(fileName);
}

// Walks the attachments in text order, copying the text between them. Checkboxes turn into glyphs
// in the text, pictures into a word and offset pair in attachinfo plus a name in their column.
Columns buildColumns(const Body& body, int oldHtml)
{
    Columns c;
    // Only the checkbox bit carries over, even if no checkbox is left; the picture bits are set
    // anew from what is written below.
    c.html = oldHtml & kHtmlCheckboxes;
    bool mapWritten = false;
    QString text;
    text.reserve(body.text.size());
    int from = 0;
    int picturesBefore = 0;
    for (const Attachment& a : body.attachments) {
        if (a.pos < from || a.pos >= body.text.size())
            continue;   // not a place in the text: nothing to write
        text.append(QStringView(body.text).mid(from, a.pos - from));
        from = a.pos + 1;
        if (a.isCheckbox()) {
            c.html |= kHtmlCheckboxes;
            text.append(QChar(a.type == Attachment::Type::Checked ? kChecked : kUnchecked));
            continue;
        }
        const int kind = a.kind();
        // With pictures at 1 and 3 in a text of four characters, the stored offsets are 1 and 2,
        // and the stored text has two characters.
        const int pos = a.pos - picturesBefore;
        ++picturesBefore;   // its character leaves the text whether or not it is written
        if (kind == KindMap && (mapWritten || body.mapInfo.isEmpty()))
            continue;       // one map per note, and only with its value
        const char* word = kindWord(kind);
        if (!word)
            continue;
        if (!c.attachinfo.isEmpty())
            c.attachinfo += kSep;
        c.attachinfo += QLatin1String(word) + kSep + QString::number(pos);
        if (kind == KindPhoto) {
            c.image << a.fileName;
            c.html |= kHtmlPhotos;
        } else if (kind == KindDrawing) {
            c.draw << a.fileName;
            c.html |= kHtmlDrawings;
        } else {
            mapWritten = true;
            c.html |= kHtmlMap;
        }
    }
    text.append(QStringView(body.text).mid(from));
    // Also drops object characters that have no attachment. With html 0 the text keeps them, and
    // loadBody returns such a text without looking for objects.
    if (c.html != 0)
        text.remove(QChar(kObject));
    // One character for one, so the offsets written above still hold.
    text.replace(QChar(kNbsp), QLatin1Char(' '));
    c.text = text;
    if (mapWritten)
        c.map = body.mapInfo;
    return c;
}

// Checkboxes are replaced first, one character for one, because placePicture counts them in the
// stored length and shifts them as pictures go in.
Body loadBody(const QString& text, const QString& attachinfo, const QString& image, const QString& draw,
              const QString& map, int html)
{
    Body body;
    body.text = text.isNull() ? QStringLiteral("") : text;
    if (html & kHtmlCheckboxes) {
        for (int i = 0; i < body.text.size(); ++i) {
            const char16_t ch = body.text.at(i).unicode();
            if (ch != kChecked && ch != kUnchecked)
                continue;
            Attachment a;
            a.type = ch == kChecked ? Attachment::Type::Checked : Attachment::Type::Unchecked;
            a.pos = i;
            body.text[i] = QChar(kObject);
            body.attachments << a;
        }
    }
    if (html == 0)
        return body;

    const QStringList photos = (html & kHtmlPhotos) ? splitNames(image) : QStringList();
    const QStringList drawings = (html & kHtmlDrawings) ? splitNames(draw) : QStringList();
    const QString mapValue = (html & kHtmlMap) ? map : QString();
    const bool hasMap = !mapValue.isEmpty();
    if (hasMap)
        body.mapInfo = mapValue;

    // Splitting an empty string would give one empty part, and the test for missing positions
    // below would fail.
    const QStringList info = attachinfo.isEmpty() ? QStringList() : attachinfo.split(QLatin1Char('|'));
    // Without positions the pictures go to the end of the text: photos, then drawings, then the
    // map.
    if (info.isEmpty()) {
        for (const QString& n : photos)
            appendPicture(body, n, KindPhoto);
        for (const QString& n : drawings)
            appendPicture(body, n, KindDrawing);
        if (hasMap)
            appendPicture(body, mapFileName(mapValue), KindMap);
        return body;
    }

    int photosLeft = int(photos.size());
    int drawingsLeft = int(drawings.size());
    QList<int> placedSaved;
    // Pairs and names are both taken from the back. With photos a, b, c and two IMAGE pairs, the
    // last pair gets c, the other b, and a stays unplaced. With an odd number of parts the first
    // one is ignored.
    for (int i = int(info.size()) - 1; i >= 1; i -= 2) {
        const QString kind = info.at(i - 1);
        const int pos = readPos(info.at(i));
        if (kind == QLatin1String("IMAGE") && photosLeft > 0)
            placePicture(body, placedSaved, pos, photos.at(--photosLeft), KindPhoto);
        else if (kind == QLatin1String("DRAW") && drawingsLeft > 0)
            placePicture(body, placedSaved, pos, drawings.at(--drawingsLeft), KindDrawing);
        else if (kind == QLatin1String("MAP") && hasMap)
            placePicture(body, placedSaved, pos, mapFileName(mapValue), KindMap);
    }
    return body;
}

QStringList Unshown::fileNames() const
{
    QStringList out = image + draw;
    if (!map.isEmpty())
        out << mapFileName(map);
    return out;
}

// Compares counts only, so loaded must be the result of loadBody for these same columns; after an
// edit the counts would no longer fit.
Unshown unshownPictures(const Body& loaded, const QString& image, const QString& draw, const QString& map, int html)
{
    int photosShown = 0, drawingsShown = 0;
    bool mapShown = false;
    for (const Attachment& a : loaded.attachments) {
        if (a.isCheckbox())
            continue;
        photosShown += a.column == KindPhoto;
        drawingsShown += a.column == KindDrawing;
        mapShown = mapShown || a.column == KindMap;
    }
    // Each kind's shown pictures are its last names (loadBody takes them from the end).
    Unshown u;
    const QStringList photos = splitNames(image);
    const QStringList drawings = splitNames(draw);
    // With three photos and two shown, the first one is left over.
    u.image = photos.mid(0, std::max(0, int(photos.size()) - photosShown));
    u.draw = drawings.mid(0, std::max(0, int(drawings.size()) - drawingsShown));
    if (!mapShown && !map.isEmpty())
        u.map = map;
    // Takes the bit from the stored html: names whose bit was off are kept without turning it on.
    if (!u.image.isEmpty())
        u.html |= html & kHtmlPhotos;
    if (!u.draw.isEmpty())
        u.html |= html & kHtmlDrawings;
    if (!u.map.isEmpty())
        u.html |= html & kHtmlMap;
    return u;
}

void keepUnshown(Columns& columns, const Unshown& unshown)
{
    if (!unshown.image.isEmpty()) {
        // Put in front because loadBody matches names from the end: the pairs of the body's own
        // pictures still find their names.
        columns.image = unshown.image + columns.image;
        columns.html |= unshown.html & kHtmlPhotos;
    }
    if (!unshown.draw.isEmpty()) {
        columns.draw = unshown.draw + columns.draw;
        columns.html |= unshown.html & kHtmlDrawings;
    }
    // One map per note: a map the user put in takes its place.
    if (!unshown.map.isEmpty() && columns.map.isEmpty()) {
        columns.map = unshown.map;
        columns.html |= unshown.html & kHtmlMap;
    }
}

// With four parts the last is the file name; any other value is taken whole as the name.
QString mapFileName(const QString& mapInfo)
{
    const QStringList f = mapInfo.split(QLatin1Char('|'));
    return f.size() == 4 ? f.at(3) : mapInfo;
}

QString titleSource(const Body& body) { return body.text; }

// The added spaces make the result longer than the text, so attachment positions don't apply to
// it.
QString summarySource(const Body& body)
{
    QString s = withGlyphs(body);
    s.replace(QChar(kChecked), QStringLiteral("\u2611 "));
    s.replace(QChar(kUnchecked), QStringLiteral("\u25FB "));
    return s;
}

QString shareText(const Body& body) { return withGlyphs(body); }

QString makeTitle(const QString& source)
{
    QString s = source;
    if (s.size() > 60) {
        // The limit is 60 UTF-16 units; when the 60th is the first half of a surrogate pair the
        // cut is at 59.
        int n = 60;
        if (s.at(n - 1).isHighSurrogate())
            --n;
        s = s.left(n);
    }
    static const FunctionText text;
    return text.cleanupStringForTitle(s);
}

// Blanks the third of four parts: "1|2|x|f" gives "1|2||f". An empty result means there was
// nothing to take out: no value, another number of parts, or a third part already empty.
QString mapWithoutAddress(const QString& mapInfo)
{
    if (mapInfo.isEmpty())
        return QString();
    const QStringList f = mapInfo.split(QLatin1Char('|'));
    if (f.size() != 4 || f.at(2).isEmpty())
        return QString();
    return f.at(0) + QStringLiteral("|") + f.at(1) + QStringLiteral("||") + f.at(3);
}

// splitNames undoes this as long as no name is empty or contains the separator.
QString joinNames(const QStringList& names) { return names.join(QLatin1Char('|')); }

} // namespace NoteContent
