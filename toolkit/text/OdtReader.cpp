// The ODT reader: the "content.xml" of a downloaded OpenDocument text back to
// note text, attachment description, picture kinds and picture paths.

#include "toolkit/text/FunctionText.h"

#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/TagScan.h"
#include "toolkit/text/TextRegex.h"
#include "toolkit/text/XmlSafety.h"

#include <QStringMatcher>
#include <QVarLengthArray>

#include <unicode/uchar.h>

#include <algorithm>

using namespace vqtext;

namespace {

const QString kDrawPattern = QStringLiteral("\\|\\s*[Qq][Uu][Ii][Ll][Oo]\\s*\\|\\s*[Dd][Rr][Aa][Ww]\\s*\\|");
const QString kMapPattern = QStringLiteral("\\|\\s*[Qq][Uu][Ii][Ll][Oo]\\s*\\|\\s*[Mm][Aa][Pp]\\s*:\\s*.*?\\|");

// A space element asks for N spaces; more than this is no text a note holds.
constexpr int kMaxSpaceRun = 10000;

constexpr qint64 kMaxContentBytes = 32LL * 1024 * 1024;

// The end of the first "<office:text>" or "<office:text" + white space +
// anything but ">" + ">" at or after from (the pattern
// "<office:text(\s[^>]*)?>"); -1 when there is none.
qsizetype officeTextOpenEnd(const QString& xml, qsizetype from)
{
    const QLatin1String open("<office:text");
    for (qsizetype at = xml.indexOf(open, from); at >= 0; at = xml.indexOf(open, at + 1)) {
        const qsizetype next = at + open.size();
        if (next >= xml.size())
            return -1;
        if (xml[next] == QLatin1Char('>'))
            return next + 1;
        if (u_isUWhiteSpace(xml[next].unicode())) {
            // No ">" after it: no later opening can close either.
            const qsizetype gt = xml.indexOf(QLatin1Char('>'), next + 1);
            return gt < 0 ? -1 : gt + 1;
        }
    }
    return -1;
}

// The text of the last "<office:text ...>" ... "</office:text>" stretch.
QString officeBody(const QString& xml)
{
    QString body;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = officeTextOpenEnd(xml, from);
        if (start < 0)
            break;
        const qsizetype end = xml.indexOf(QLatin1String("</office:text>"), start);
        if (end < 0)
            break;
        body = xml.mid(start, end - start);
        from = end;
    }
    return body;
}

// Replaces each "<text:s text:c=N>" by N spaces in one pass. False when the
// text would grow past the largest note the store keeps.
bool expandSpaceElements(QString& s)
{
    const QLatin1String open("<text:s text:c=");
    if (!s.contains(open))
        return true;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    qsizetype at = 0;
    while ((at = s.indexOf(open, from)) >= 0) {
        const qsizetype gt = s.indexOf(QLatin1Char('>'), at);
        if (gt < 0)
            break;
        // The count without its quotes and the closing slash; no allocation
        // for the usual short value.
        QVarLengthArray<QChar, 32> count;
        for (QChar c : QStringView(s).mid(at + open.size(), gt - at - open.size())) {
            if (c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char('/'))
                count.append(c);
        }
        bool ok = false;
        int n = QStringView(count.constData(), count.size()).trimmed().toInt(&ok);
        if (!ok || n < 1)
            n = 0;
        n = qMin(n, kMaxSpaceRun);
        out += QStringView(s).mid(from, at - from);
        if (out.size() + n > kMaxNoteTextLength)
            return false;
        out.resize(out.size() + n, QLatin1Char(' '));
        from = gt + 1;
    }
    out += QStringView(s).mid(from);
    if (out.size() > kMaxNoteTextLength)
        return false;
    s = out;
    return true;
}

} // namespace

OdtReadResult FunctionText::getPlainTextFromODTforGoogleDocs(const QString& contentXml) const
{
    OdtReadResult r;
    if (!isSafeXmlContent(contentXml, false)) {
        r.ok = false;
        return r;
    }
    bool ok = true;
    const QChar mark(NoteGlyph::PhotoMark);
    QString s = officeBody(contentXml);
    s.remove(mark);

    s.removeIf([](QChar c) { return c == u'\r' || c == u'\n'; });
    s = replaceDocumentLineTags(s);
    s = replaceSelfClosedTags(s, QLatin1String("<text:p"), QStringLiteral("\n"));
    s.replace(QLatin1String("<draw:image"), QString(mark) + QLatin1String("<draw:image"));

    if (std::any_of(s.cbegin(), s.cend(),
                    [](QChar c) { return c == QChar(NoteGlyph::Unchecked) || c == QChar(NoteGlyph::Checked); })) {
        s = breakBeforeMidLineGlyphs(s);
        r.hasCheckbox = true;
    }
    if (!expandSpaceElements(s))
        return OdtReadResult{false, {}, {}, {}, {}, false, {}};

    for (const QString& href : takeOutElements(s, QLatin1String("<draw:image"), QLatin1String("href"))) {
        // A path from a document names an entry of that package, nothing else.
        const QString name = safePackageEntryName(decodeXmlEntities(href));
        if (!name.isEmpty())
            r.paths << name;
    }
    s = removeTagsWithinLines(s);
    s = decodeXmlEntities(s);
    if (!ok)
        return OdtReadResult{false, {}, {}, {}, {}, false, {}};

    r.noteInfo = getNoteInfo(s);
    if (r.noteInfo) {
        if (r.hasCheckbox)
            r.noteInfo->setHtml(r.noteInfo->html() | 0x10000);
        s = removeNoteInfo(s);
    }
    s = cleanupStringForEndLine(s);

    QList<qsizetype> marks;
    for (qsizetype i = s.indexOf(mark); i >= 0; i = s.indexOf(mark, i + 1))
        marks << i;
    // Drawing and map markers in order of their start; at one start a map wins.
    // Both markers hold "quilo" in some case; most notes have neither.
    static const QStringMatcher kMarker(u"quilo", Qt::CaseInsensitive);
    const bool marked = kMarker.indexIn(s) >= 0;
    const QList<RegexMatch> draws = marked ? regexMatchesByStart(s, kDrawPattern, &ok) : QList<RegexMatch>();
    const QList<RegexMatch> maps = marked ? regexMatchesByStart(s, kMapPattern, &ok) : QList<RegexMatch>();
    qsizetype di = 0, mi = 0, pos = 0;
    for (;;) {
        while (di < draws.size() && draws[di].start < pos)
            ++di;
        while (mi < maps.size() && maps[mi].start < pos)
            ++mi;
        const bool haveDraw = di < draws.size(), haveMap = mi < maps.size();
        if (!haveDraw && !haveMap)
            break;
        const bool isDrawing = haveDraw && (!haveMap || draws[di].start < maps[mi].start);
        const RegexMatch& hit = isDrawing ? draws[di] : maps[mi];
        // The picture the marker belongs to: the last mark before it.
        const qsizetype k = std::lower_bound(marks.begin(), marks.end(), hit.start) - marks.begin() - 1;
        if (k >= 0) {
            const QString sep = r.kinds.isEmpty() ? QString() : QStringLiteral("$");
            if (isDrawing) {
                r.kinds += QStringLiteral("%1DRAW|%2").arg(sep).arg(k);
            } else {
                QString latlon = hit.text;
                latlon.remove(QLatin1Char('|'));
                latlon = regexReplaceAll(latlon, QStringLiteral("\\s*[Qq][Uu][Ii][Ll][Oo]\\s*[Mm][Aa][Pp]\\s*:\\s*"), QString());
                r.kinds += QStringLiteral("%1MAP|%2|%3").arg(sep).arg(k).arg(latlon);
            }
        }
        pos = hit.start + 1;
    }
    // Each pattern below holds its marker pattern: with no marker found it has nothing to take.
    if (!draws.isEmpty())
        s = regexReplaceAll(s, QStringLiteral("\\n?") + kDrawPattern, QString(), &ok);
    if (!maps.isEmpty())
        s = regexReplaceAll(s, QStringLiteral("\\n?\\|\\s*[Qq][Uu][Ii][Ll][Oo]\\s*\\|\\s*[Mm][Aa][Pp]\\s*:\\s*.*?\\|"), QString(), &ok);
    if (!ok)
        return OdtReadResult{false, {}, {}, {}, {}, false, {}};

    r.attachInfo = takeOutPictureMarks(s, mark);
    if (s.size() > kMaxNoteTextLength)
        return OdtReadResult{false, {}, {}, {}, {}, false, {}};
    r.text = s;
    return r;
}

QString FunctionText::readOdtContentXml(const QString& odtPath) const
{
    ZipReader zip;
    QByteArray data;
    if (!zip.open(odtPath) || !zip.readEntry(QStringLiteral("content.xml"), &data, kMaxContentBytes))
        return QString();
    return QString::fromUtf8(data);
}
