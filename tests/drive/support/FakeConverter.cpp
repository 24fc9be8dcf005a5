/*
 * Reads the text, tabs and pictures of a DOCX archive and writes them out as plain text or as a
 * small ODT archive. readDocx does the parsing for both: it follows the document's relationships
 * to find the pictures and returns paragraphs made of pieces. docxText joins those pieces into
 * lines, while docxToOdt turns them into XML and packs it with the pictures. Formatting is not
 * carried over.
 */
#include "FakeConverter.h"

#include "toolkit/text/ZipArchive.h"

#include <QHash>
#include <QList>
#include <QXmlStreamReader>

namespace {

struct Piece {
    enum Kind { Text, Tab, Picture } kind = Text;
    QString value;   // text, or the picture's entry name
};

using Paragraph = QList<Piece>;

// ok turns true only when the document XML was read to its end without an error. Paragraphs read
// before an error stay in the list, so a caller that needs the whole document has to check it.
struct Docx {
    QList<Paragraph> paragraphs;
    QHash<QString, QByteArray> pictures; // entry name -> bytes
    bool ok = false;
};

// The order of names is the order of preference; the result is empty when the archive has none of
// them.
QString firstEntry(const ZipReader& zip, const QStringList& names)
{
    const QStringList entries = zip.entryNames();
    for (const QString& n : names)
        if (entries.contains(n))
            return n;
    return {};
}

Docx readDocx(const QByteArray& bytes)
{
    Docx d;
    ZipReader zip;
    if (!zip.openData(bytes))
        return d;
    const QString docName = firstEntry(zip, {QStringLiteral("document.xml"), QStringLiteral("word/document.xml")});
    QByteArray doc, rels;
    if (docName.isEmpty() || !zip.readEntry(docName, &doc))
        return d;
    // Relationship targets are relative to the document's folder: "word/document.xml" gives
    // "word/", and a document at the root gives an empty prefix.
    const QString folder = docName.contains(QLatin1Char('/')) ? docName.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') : QString();
    // The result is not checked because a document may have no relationships. The table of targets
    // then stays empty, pictures are skipped and the text is still read.
    zip.readEntry(folder + QStringLiteral("_rels/document.xml.rels"), &rels);

    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship"))
            targets.insert(r.attributes().value(QStringLiteral("Id")).toString(),
                           r.attributes().value(QStringLiteral("Target")).toString());
    }

    QXmlStreamReader x(doc);
    Paragraph current;
    bool inPara = false, inText = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = x.qualifiedName();
            if (n == QLatin1String("w:p")) {
                inPara = true;
                current.clear();
            } else if (n == QLatin1String("w:t")) {
                inText = true;
            } else if (n == QLatin1String("w:tab") && inPara) {
                current.append(Piece{Piece::Tab, {}});
            } else if (n == QLatin1String("a:blip")) {
                // The picture is named indirectly: the embed id leads to a target such as
                // "media/image1.jpg", read from the archive under the document's folder. An
                // unknown id or a missing entry leaves the picture out without failing the
                // document.
                const QString target = targets.value(x.attributes().value(QStringLiteral("r:embed")).toString());
                QByteArray picture;
                if (!target.isEmpty() && zip.readEntry(folder + target, &picture)) {
                    // Only the last part of the path is kept, here "image1.jpg", because the ODT
                    // puts its pictures in one folder. A picture used twice is stored once and
                    // gets two pieces.
                    const QString name = target.section(QLatin1Char('/'), -1);
                    d.pictures.insert(name, picture);
                    current.append(Piece{Piece::Picture, name});
                }
            }
        } else if (t == QXmlStreamReader::EndElement) {
            const QStringView n = x.qualifiedName();
            if (n == QLatin1String("w:p")) {
                d.paragraphs.append(current);
                inPara = false;
            } else if (n == QLatin1String("w:t")) {
                inText = false;
            }
        } else if (t == QXmlStreamReader::Characters && inText && inPara) {
            // The reader may deliver one text in several parts, and a sentence may be spread over
            // several w:t elements. Joining them into one piece also lets odtText see a run of
            // blanks that crosses such a border.
            if (!current.isEmpty() && current.last().kind == Piece::Text)
                current.last().value += x.text();
            else
                current.append(Piece{Piece::Text, x.text().toString()});
        }
    }
    d.ok = !x.hasError();
    return d;
}

QString escaped(const QString& s)
{
    // The ampersand has to be replaced first, or the ones that "&lt;" and "&gt;" bring in would be
    // escaped again.
    QString out = s;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

// Text with runs of blanks written as the format's space elements.
QString odtText(const QString& s)
{
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] == QLatin1Char(' ') && i + 1 < s.size() && s[i + 1] == QLatin1Char(' ')) {
            qsizetype n = 0;
            while (i + n < s.size() && s[i + n] == QLatin1Char(' '))
                ++n;
            // ODF readers collapse a run of blanks into one, so the first stays a plain blank and
            // the element counts the rest: three blanks become " " and a count of 2.
            out += QStringLiteral(" <text:s text:c=\"%1\"/>").arg(n - 1);
            i += n;
        } else {
            out += escaped(QString(s[i]));
            ++i;
        }
    }
    return out;
}

} // namespace

namespace FakeConverter {

QString docxText(const QByteArray& docx)
{
    const Docx d = readDocx(docx);
    QStringList lines;
    for (const Paragraph& p : d.paragraphs) {
        QString line;
        // A picture adds nothing to the line, so a paragraph holding just a picture gives an empty
        // line and the line count still equals the paragraph count.
        for (const Piece& piece : p)
            line += piece.kind == Piece::Text ? piece.value : piece.kind == Piece::Tab ? QStringLiteral("\t") : QString();
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Returns an empty array when the document cannot be read in full or when any step of the packing
// fails.
QByteArray docxToOdt(const QByteArray& docx)
{
    const Docx d = readDocx(docx);
    if (!d.ok)
        return {};
    QString body;
    // Counts across all paragraphs, so each frame in the document gets its own name: Image1,
    // Image2 and so on.
    int frame = 0;
    for (const Paragraph& p : d.paragraphs) {
        if (p.isEmpty()) {
            body += QStringLiteral("<text:p text:style-name=\"P1\"/>");
            continue;
        }
        body += QStringLiteral("<text:p text:style-name=\"P1\">");
        for (const Piece& piece : p) {
            if (piece.kind == Piece::Text)
                body += QStringLiteral("<text:span>") + odtText(piece.value) + QStringLiteral("</text:span>");
            else if (piece.kind == Piece::Tab)
                body += QStringLiteral("<text:tab/>");
            else
                body += QStringLiteral("<draw:frame draw:name=\"Image%1\" text:anchor-type=\"as-char\">"
                                       "<draw:image xlink:href=\"Pictures/%2\" xlink:type=\"simple\"/></draw:frame>")
                            .arg(++frame)
                            .arg(escaped(piece.value));
        }
        body += QStringLiteral("</text:p>");
    }
    const QString content = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\">"
        "<office:body><office:text>%1</office:text></office:body></office:document-content>")
                                .arg(body);
    QString manifest = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>");
    // Each picture packed below is declared here under the same "Pictures/" path, so the two loops
    // have to change together.
    for (auto it = d.pictures.begin(); it != d.pictures.end(); ++it)
        manifest += QStringLiteral("<manifest:file-entry manifest:full-path=\"Pictures/%1\" manifest:media-type=\"image/jpeg\"/>")
                        .arg(escaped(it.key()));
    manifest += QStringLiteral("</manifest:manifest>");

    ZipWriter zip;
    // The mimetype entry goes in first because ODF expects it at the start of the archive, where
    // the file type can be recognised.
    bool ok = zip.createInMemory() && zip.addData("application/vnd.oasis.opendocument.text", QStringLiteral("mimetype"))
        && zip.addData(content.toUtf8(), QStringLiteral("content.xml"))
        && zip.addData(manifest.toUtf8(), QStringLiteral("META-INF/manifest.xml"));
    for (auto it = d.pictures.begin(); ok && it != d.pictures.end(); ++it)
        ok = zip.addData(it.value(), QStringLiteral("Pictures/") + it.key());
    // close() stands on the left so that it runs even after an entry failed; the other way round,
    // a false ok would skip it.
    ok = zip.close() && ok;
    return ok ? zip.takeData() : QByteArray();
}

} // namespace FakeConverter
