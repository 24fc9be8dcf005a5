// The DOCX writer: a note as the package "note.docx".

#include "toolkit/text/FunctionText.h"

#include "platform/core/DataHome.h"
#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/TextRegex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

using namespace vqtext;

namespace {

const QString kXmlDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
const QString kParaOpen = QStringLiteral(
    "<w:p w:rsidP=\"00000000\" w:rsidRPr=\"00000000\" w:rsidR=\"00000000\" w:rsidDel=\"00000000\" w:rsidRDefault=\"00000000\">");
const QString kRunOpen = QStringLiteral(
    "<w:r w:rsidRPr=\"00000000\" w:rsidR=\"00000000\" w:rsidDel=\"00000000\">");
const QString kRunProps = QStringLiteral("<w:rPr><w:rtl w:val=\"0\"/></w:rPr>");
// Built from the two constants above, so it has to stay below them: within one file, globals are
// initialized in the order they are defined.
const QString kEmptyRun = kRunOpen + kRunProps + QStringLiteral("</w:r>");

// The fixed working files allow one conversion at a time.
QMutex gDocxMutex;

QString workFolder()
{
    return DataHome::quiloFolder() + QStringLiteral("/image");
}

bool writeUtf8(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = text.toUtf8();
    return f.write(data) == data.size();
}

// Leaves w:body and w:document open; writeDocx appends the paragraphs and closes both.
QString documentHead()
{
    return kXmlDecl + QStringLiteral(
        "<w:document"
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
        " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
        " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\""
        " xmlns:sl=\"http://schemas.openxmlformats.org/schemaLibrary/2006/main\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
        " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
        " xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\""
        " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<w:background w:color=\"FFFFFF\"/><w:body>");
}

QString emptyParagraph()
{
    return kParaOpen + QStringLiteral("<w:pPr/>") + kEmptyRun + QStringLiteral("</w:p>");
}

// cx and cy are in EMU, the drawing unit of which 914400 make an inch. The number becomes
// "rId<number>" and must be the one given to relationship() for the same picture, or the drawing
// points at nothing.
QString pictureParagraph(int number, qint64 cx, qint64 cy)
{
    return kParaOpen + QStringLiteral("<w:pPr/>") + kRunOpen
        + QStringLiteral("<w:drawing><wp:inline><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                         "<pic:pic><pic:blipFill><a:blip r:embed=\"rId%1\"/></pic:blipFill><pic:spPr><a:xfrm><a:ext cy=\"%2\" cx=\"%3\"/></a:xfrm>"
                         "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")
              .arg(number)
              .arg(cy)
              .arg(cx)
        + kEmptyRun + QStringLiteral("</w:p>");
}

// A tiny grey line under a picture that tells what kind it was: "Quilo|DRAW" is written as
// "|Quilo|DRAW|". Sizes count in half points, so 9 is 4.5 points. The marker is escaped because a
// map's marker carries text from the note.
QString markerParagraph(const QString& marker)
{
    return QStringLiteral("<w:p><w:r><w:rPr><w:color w:val=\"aaaaaa\"/><w:sz w:val=\"9\"/></w:rPr>"
                          "<w:t xml:space=\"preserve\">|%1|</w:t></w:r></w:p>")
        .arg(escapeXml(marker));
}

// The target is a bare file name: document.xml and the pictures both lie at the root of the
// package.
QString relationship(const QString& target, int number)
{
    return QStringLiteral("<Relationship Target=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Id=\"rId%2\"/>")
        .arg(escapeXml(target))
        .arg(number);
}

struct Extent {
    qint64 cx = 0;
    qint64 cy = 0;
    bool landscape = false;
};

// The picture's size in points (one pixel a point); 0 x 0 when it does not decode.
Extent pictureExtent(const QString& path)
{
    // Only the size is asked for; the pixels are not needed here.
    QImageReader reader(path);
    const QSize size = reader.size();
    Extent e;
    if (!size.isValid())
        return e;
    e.cx = size.width();
    e.cy = size.height();
    // A square picture does not count as landscape.
    e.landscape = size.width() > size.height();
    return e;
}

bool usableFile(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() > 0;
}

// A file name inside one folder, or empty when it is not a plain name.
QString plainFileName(const QString& name)
{
    const QString safe = safePackageEntryName(name);
    // A name with a slash is refused because the same name is joined to a picture folder and used
    // as an entry at the package's root.
    return safe.contains(QLatin1Char('/')) ? QString() : safe;
}

// A column of file names; names that would leave their folder are dropped.
QStringList fileNames(const QString& column)
{
    QStringList out;
    if (column.isEmpty())
        return out;
    // Empty and refused names keep their place as empty strings, so the n-th mark in the text
    // still meets the n-th name: "a.jpg||b.jpg" gives three entries.
    for (const QString& n : column.split(QLatin1Char('|')))
        out << plainFileName(n);
    return out;
}

// Makes one paragraph of a line of text. Leading tabs become indentation, later tabs become tab
// elements, and the text between them goes into w:t elements. The arg() calls work on the short
// literals before these are joined, so a "%1" typed in a note stays as it is.
QString textLineParagraph(const QString& line, const FunctionText& text)
{
    QString s = line;
    // The ampersand goes first, or it would escape the entities made by the lines below once more.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.remove(QLatin1Char('\r'));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));

    int leading = 0;
    while (leading < s.size() && s[leading] == QLatin1Char('\t'))
        ++leading;
    // 720 twentieths of a point are half an inch. The first tab indents only the first line, each
    // further one the whole paragraph: one tab gives left 0 and firstLine 720, three give left
    // 1440 and firstLine 720.
    const int firstLine = leading > 0 ? 720 : 0;
    const int left = leading > 1 ? (leading - 1) * 720 : 0;

    QString run;
    const QStringList pieces = s.mid(leading).split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            run += QStringLiteral("<w:tab/>");
        // Two tabs in a row leave an empty piece, which adds no w:t element; the tab elements
        // alone keep the distance.
        const QString piece = text.cleanControlString(pieces[i]);
        if (!piece.isEmpty())
            run += QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>").arg(piece);
    }
    return kParaOpen + QStringLiteral("<w:pPr><w:ind w:left=\"%1\" w:firstLine=\"%2\"/></w:pPr>").arg(left).arg(firstLine)
        + kRunOpen + kRunProps + run + QStringLiteral("</w:r>") + kEmptyRun + QStringLiteral("</w:p>");
}

QString contentTypes()
{
    return kXmlDecl + QStringLiteral(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Override PartName=\"/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>");
}

} // namespace

// Writes the content types as a file of its own in the work folder. writeDocx does not read that
// file; it takes the same text from contentTypes() directly.
bool FunctionText::makeStep1() const
{
    DataHome::ensureDir(workFolder());
    return writeUtf8(workFolder() + QStringLiteral("/[Content_Types].xml"), contentTypes());
}

// Builds the package on disk with the caller's ZipWriter and returns its path, or an empty string
// on failure. The path is the same for each note and the lock ends with this call, so the file has
// to be used or copied before the next conversion.
QString FunctionText::makeDocxByNote(const DocxNoteSource& note, ZipWriter& zip) const
{
    QMutexLocker lock(&gDocxMutex);
    const QString work = workFolder();
    if (!DataHome::ensureDir(work))
        return QString();
    const QString docxPath = work + QStringLiteral("/note.docx");
    if (!writeDocx(note, zip, [&] { return zip.create(docxPath); })) {
        // A half-written package must not stay behind under the name of a finished one.
        QFile::remove(docxPath);
        return QString();
    }
    return docxPath;
}

// The same package without a file on disk. The lock is needed here too, since writeDocx also sets
// Exif comments on the picture files in the shared folders.
QByteArray FunctionText::makeDocxDataByNote(const DocxNoteSource& note) const
{
    QMutexLocker lock(&gDocxMutex);
    ZipWriter zip;
    if (!writeDocx(note, zip, [&] { return zip.createInMemory(); }))
        return QByteArray();
    // writeDocx has closed the archive by now, so the data includes the zip's directory.
    return zip.takeData();
}

// Builds the document in two stages. First the text gets one mark character per attachment, each
// on a line of its own, and is turned line by line into paragraphs and picture relationships. Then
// create() opens the archive and the parts and pictures go in. Because create() runs this late, a
// failure while preparing the text begins no archive.
bool FunctionText::writeDocx(const DocxNoteSource& note, ZipWriter& zip, const std::function<bool()>& create) const
{
    const QString quilo = DataHome::quiloFolder();

    bool ok = true;
    QString text = note.text;
    // The marks are ours; stray copies in the text would be taken for pictures.
    text.remove(QChar(NoteGlyph::PhotoMark));
    text.remove(QChar(NoteGlyph::DrawingMark));
    text.remove(QChar(NoteGlyph::MapMark));
    // The line breaks at the end go.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char('\n'))
        --end;
    text.truncate(end);

    const int html = note.info.html();
    QStringList photos, drawings, mapParts;
    // With either of these two values no lists are read and no marks are inserted: the note is
    // written as text alone.
    if (html != 0 && html != 0x10000) {
        if (html & 0x1)
            photos = fileNames(note.image);
        if (html & 0x100)
            drawings = fileNames(note.draw);
        if ((html & 0x10) && !note.map.isEmpty())
            mapParts = note.map.split(QLatin1Char('|'));
        const QStringList pairs = note.attachinfo.split(QLatin1Char('|'));
        // Starts at the last complete pair, so a leftover word is ignored: five parts start at
        // index 2, and an empty column, which splits into one empty part, skips the loop. Going
        // backwards keeps ascending positions valid: with marks at 2 and 5, inserting at 5 first
        // leaves 2 where it was. Two marks at one position also keep their order.
        for (qsizetype i = (pairs.size() / 2) * 2 - 2; i >= 0; i -= 2) {
            const QString& word = pairs[i];
            QChar mark;
            if (word == QLatin1String("IMAGE"))
                mark = QChar(NoteGlyph::PhotoMark);
            else if (word == QLatin1String("DRAW"))
                mark = QChar(NoteGlyph::DrawingMark);
            else if (word == QLatin1String("MAP"))
                mark = QChar(NoteGlyph::MapMark);
            else
                continue;
            // A position that is not a number reads as 0 and puts the mark at the start; one
            // outside the text puts it at the end.
            const int at = pairs[i + 1].toInt();
            text.insert(at < 0 || at > text.size() ? text.size() : at, mark);
        }
    }
    for (const char16_t mark : {NoteGlyph::PhotoMark, NoteGlyph::DrawingMark, NoteGlyph::MapMark}) {
        if (!text.contains(QChar(mark)))
            continue;
        // Takes in one line break on either side, if there is one, and puts exactly one back on
        // both. With M as the mark, "aMb" and "a\nM\nb" both become "a\nM\nb", so the loop below
        // finds the mark alone on its line.
        const QString pattern = QStringLiteral("[\\n]?\\x{%1}[\\n]?").arg(int(mark), 4, 16, QLatin1Char('0'));
        text = regexReplaceAll(text, pattern, QStringLiteral("\n") + QChar(mark) + QStringLiteral("\n"), &ok);
    }
    if (!ok)
        return false;

    QString body;
    QString rels = kXmlDecl + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    int pictureNumber = 0;
    int photoIndex = 0;
    int drawingIndex = 0;
    // The file name is the fourth part. A non-empty mapFile therefore also guarantees that
    // mapParts[0] and mapParts[1], used for the markers below, exist.
    const QString mapFile = mapParts.size() >= 4 ? plainFileName(mapParts[3]) : QString();

    // Adds the paragraph and the relationship together or neither. The number rises only after the
    // checks, so a skipped picture leaves no gap and no relationship without a drawing.
    auto addPicture = [&](const QString& path, const QString& name, bool alwaysLandscapeScale) {
        if (name.isEmpty() || !usableFile(path))
            return false;
        const Extent e = pictureExtent(path);
        // EMU per pixel: a landscape photo of 800 x 600 becomes 6000000 x 4500000, about 6.6 by
        // 4.9 inches, and a portrait one of 600 x 800 becomes 4800000 x 6400000.
        const qint64 emu = (alwaysLandscapeScale || e.landscape) ? 7500 : 8000;
        ++pictureNumber;
        body += pictureParagraph(pictureNumber, e.cx * emu, e.cy * emu);
        rels += relationship(name, pictureNumber);
        return true;
    };

    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) {
            body += emptyParagraph();
        } else if (line == QChar(NoteGlyph::PhotoMark)) {
            if (photoIndex < photos.size()) {
                // The index moves on even when the picture turns out unusable, so the next mark
                // does not take this one's name. Marks beyond the end of the list add nothing.
                const QString name = photos[photoIndex++];
                addPicture(quilo + QStringLiteral("/image/") + name, name, false);
            }
        } else if (line == QChar(NoteGlyph::DrawingMark)) {
            if (drawingIndex < drawings.size()) {
                const QString name = drawings[drawingIndex++];
                // The marker line follows only a picture that was really added.
                if (addPicture(quilo + QStringLiteral("/draw/") + name, name, true))
                    body += markerParagraph(QStringLiteral("Quilo|DRAW"));
            }
        } else if (line == QChar(NoteGlyph::MapMark)) {
            // Both parts are filled in by one arg() call, so a "%2" inside the first is not
            // replaced by the second.
            if (!mapFile.isEmpty() && addPicture(quilo + QStringLiteral("/map/") + mapFile, mapFile, true))
                body += markerParagraph(QStringLiteral("Quilo|MAP:%1,%2").arg(mapParts[0], mapParts[1]));
        } else {
            body += textLineParagraph(line, *this);
        }
    }
    // Goes in unescaped, so it has to be finished markup for the document's body.
    body += getNoteInfoStrForDocx(note.info, 0);
    rels += QStringLiteral("</Relationships>");
    const QString document = documentHead() + body + QStringLiteral("<w:p></w:p></w:body></w:document>");

    // The package also carries the package-level relationship to its main
    // part, without which word processors do not find the document.
    const QString packageRels = kXmlDecl + QStringLiteral(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId0\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"document.xml\"/>"
        "</Relationships>");
    // The parts go in from memory: only the package itself touches the disk.
    // A document is sent at once and converted on arrival: speed matters more
    // than a few bytes.
    zip.setLevel(1);
    // The chain stops at the first failure. document.xml lies at the package's root, so its
    // relationships belong in "_rels/document.xml.rels".
    bool packaged = create() && zip.addData(contentTypes().toUtf8(), QStringLiteral("[Content_Types].xml"))
        && zip.addData(packageRels.toUtf8(), QStringLiteral("_rels/.rels"))
        && zip.addData(rels.toUtf8(), QStringLiteral("_rels/document.xml.rels"))
        && zip.addData(document.toUtf8(), QStringLiteral("document.xml"));
    if (packaged) {
        // Pictures are compressed already: deflating them again gains nothing.
        zip.setLevel(0);
        for (const QString& name : photos) {
            // The result is not looked at: a missing picture does not fail the whole document.
            // Each name in the list is packed, even when no mark in the text used it.
            if (!name.isEmpty())
                zip.addFile(quilo + QStringLiteral("/image/") + name, name);
        }
        for (const QString& name : drawings) {
            if (name.isEmpty())
                continue;
            const QString path = quilo + QStringLiteral("/draw/") + name;
            // Comes before addFile so that the packed copy carries the marker too.
            setExifUserCommentWithImagePath(path, drawingExifMarker());
            zip.addFile(path, name);
        }
        if (!mapFile.isEmpty()) {
            const QString path = quilo + QStringLiteral("/map/") + mapFile;
            setExifUserCommentWithImagePath(path, mapExifMarker(mapParts[0], mapParts[1]));
            zip.addFile(path, mapFile);
        }
    }
    // close() stands first so that it also runs when packing failed.
    return zip.close() && packaged;
}
