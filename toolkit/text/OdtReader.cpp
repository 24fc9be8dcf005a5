// The ODT reader: the "content.xml" of a downloaded OpenDocument text back to
// note text, attachment description, picture kinds and picture paths.

#include "toolkit/text/FunctionText.h"

#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/TextRegex.h"
#include "toolkit/text/XmlSafety.h"

using namespace vqtext;

namespace {

const QString kDrawPattern = QStringLiteral("\\|\\s*[Qq][Uu][Ii][Ll][Oo]\\s*\\|\\s*[Dd][Rr][Aa][Ww]\\s*\\|");
const QString kMapPattern = QStringLiteral("\\|\\s*[Qq][Uu][Ii][Ll][Oo]\\s*\\|\\s*[Mm][Aa][Pp]\\s*:\\s*.*?\\|");

// A space element asks for N spaces; more than this is no text a note holds.
constexpr int kMaxSpaceRun = 10000;

constexpr qint64 kMaxContentBytes = 32LL * 1024 * 1024;

// The text of the last "<office:text ...>" ... "</office:text>" stretch.
QString officeBody(const QString& xml)
{
    QString body;
    qsizetype from = 0;
    for (;;) {
        const RegexMatch open = regexFirstMatch(xml, QStringLiteral("<office:text(\\s[^>]*)?>"), from);
        if (!open.found())
            break;
        const qsizetype start = open.start + open.length;
        const qsizetype end = xml.indexOf(QLatin1String("</office:text>"), start);
        if (end < 0)
            break;
        body = xml.mid(start, end - start);
        from = end;
    }
    return body;
}

void expandSpaceElements(QString& s)
{
    const QLatin1String open("<text:s text:c=");
    qsizetype at = 0;
    while ((at = s.indexOf(open, at)) >= 0) {
        const qsizetype gt = s.indexOf(QLatin1Char('>'), at);
        if (gt < 0)
            break;
        QString count = s.mid(at + open.size(), gt - at - open.size());
        count.remove(QLatin1Char('"'));
        count.remove(QLatin1Char('\''));
        count.remove(QLatin1Char('/'));
        bool ok = false;
        int n = count.trimmed().toInt(&ok);
        if (!ok || n < 1)
            n = 0;
        n = qMin(n, kMaxSpaceRun);
        s.replace(at, gt - at + 1, QString(n, QLatin1Char(' ')));
        at += n;
    }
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

    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    s.replace(QLatin1String("<text:p><text:span><text:line-break/></text:span></text:p>"), QLatin1String("\n"));
    s.replace(QLatin1String("<text:span><text:line-break/></text:span>"), QLatin1String("\n"));
    s.replace(QLatin1String("<text:line-break/>"), QLatin1String("\n"));
    s.replace(QLatin1String("<text:tab/>"), QLatin1String("\t"));
    s.replace(QLatin1String("<text:s/>"), QLatin1String(" "));
    s.replace(QLatin1String("</text:p>"), QLatin1String("\n"));
    s = regexReplaceAll(s, QStringLiteral("<text:p([^>])*/>"), QStringLiteral("\n"), &ok);
    s.replace(QLatin1String("<draw:image"), QString(mark) + QLatin1String("<draw:image"));

    if (s.contains(QChar(NoteGlyph::Unchecked)) || s.contains(QChar(NoteGlyph::Checked))) {
        s = breakBeforeMidLineGlyphs(s);
        r.hasCheckbox = true;
    }
    expandSpaceElements(s);

    for (const QString& href : takeOutElements(s, QLatin1String("<draw:image"), QLatin1String("href"))) {
        // A path from a document names an entry of that package, nothing else.
        const QString name = safePackageEntryName(decodeXmlEntities(href));
        if (!name.isEmpty())
            r.paths << name;
    }
    s = regexReplaceAll(s, QStringLiteral("<.*?>"), QString(), &ok);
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
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == mark)
            marks << i;
    }
    qsizetype pos = 0;
    for (;;) {
        const RegexMatch d = regexFirstMatch(s, kDrawPattern, pos, &ok);
        const RegexMatch m = regexFirstMatch(s, kMapPattern, pos, &ok);
        if (!d.found() && !m.found())
            break;
        const bool isDrawing = d.found() && (!m.found() || d.start < m.start);
        const RegexMatch& hit = isDrawing ? d : m;
        int k = -1;
        for (int i = 0; i < marks.size() && marks[i] < hit.start; ++i)
            k = i;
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
    s = regexReplaceAll(s, QStringLiteral("\\n?") + kDrawPattern, QString(), &ok);
    s = regexReplaceAll(s, QStringLiteral("\\n?\\|\\s*[Qq][Uu][Ii][Ll][Oo]\\s*\\|\\s*[Mm][Aa][Pp]\\s*:\\s*.*?\\|"), QString(), &ok);
    if (!ok)
        return OdtReadResult{false, {}, {}, {}, {}, false, {}};

    r.attachInfo = takeOutPictureMarks(s, mark);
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
