/*
 * Reads the folder-settings text in one pass and fills folderItemList. parse repairs the text,
 * then hands the reader's events to startElement and endElement. Characters gather in
 * currentElementValue_ until the next end tag takes them, so a value is acted on only when its
 * element closes. The start of a folderitem opens itsFolder_, the end tags inside it set its
 * fields, and its own end tag appends it to the list. Once errorCode is set, endElement ignores
 * the end tags that follow.
 */
#include "sync/ConfigNoteXMLParser.h"

#include "sync/FolderSettingsDocument.h"
#include "toolkit/text/FunctionText.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <climits>

namespace {

bool is(const QString& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// True when the "&" at i begins a character reference or one of the five XML
// entities, the only references a document without DTD may hold.
bool beginsReference(const QString& text, qsizetype i)
{
    // The match must start exactly at i, so a reference further on does not count. "&amp;" and
    // "&#38;" are left as they are, while "&nbsp;" does not match and its "&" gets escaped.
    static const QRegularExpression reference(
        QStringLiteral("\\G&(?:#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    return reference.match(text, i, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

// Characters XML 1.0 allows nowhere (the C0 controls but tab, LF and CR;
// U+FFFE and U+FFFF): a title may hold them, and the reader drops them anyway.
bool forbiddenInXml(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
}

// Text content: bare "&" always escaped; "<" and ">" too when markup is true;
// characters XML forbids left out.
void appendRepaired(QString& out, const QString& text, qsizetype from, qsizetype to, bool markup)
{
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (forbiddenInXml(c))
            continue;
        // The look ahead may read past to. That does no harm, because repairUnescaped cuts the
        // text only before a "<", after a ">" or at its end, and no reference spans such a cut.
        if (c == u'&' && !beginsReference(text, i))
            out += QStringLiteral("&amp;");
        else if (markup && c == u'<')
            out += QStringLiteral("&lt;");
        else if (markup && c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
}

// Title and id as the settings take them: one line without control characters.
QString cleanText(QString text)
{
    text.remove(QChar(0x0003));
    text.remove(u'\n');
    text.remove(u'\r');
    // A break typed into a title was escaped by the repair and turned back by the reader, so it
    // arrives here as plain text.
    text.remove(QStringLiteral("<br/>"));
    // A tab keeps its words apart and a line break does not: "a", tab, "b" gives "a b", but "a",
    // LF, "b" gives "ab".
    text.replace(u'\t', u' ');
    static const FunctionText textTools;
    return textTools.cleanControlString(text);
}

} // namespace

ConfigNoteXMLParser::ConfigNoteXMLParser() = default;

QString ConfigNoteXMLParser::repairUnescaped(const QString& document)
{
    // The text of a title or notebookid runs to its own end tag, whatever
    // markup characters it holds.
    static const QRegularExpression textElement(QStringLiteral("<(title|notebookid)>"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(document.size() + 64);
    qsizetype pos = 0;
    while (pos < document.size()) {
        const QRegularExpressionMatch open = textElement.match(document, pos);
        if (!open.hasMatch())
            break;
        const qsizetype contentStart = open.capturedEnd();
        const QString closeTag = QStringLiteral("</") + open.captured(1) + QLatin1Char('>');
        const qsizetype close = document.indexOf(closeTag, contentStart, Qt::CaseInsensitive);
        // Without an end tag the rest is copied by the last call below, with its markup left as it
        // stands.
        if (close < 0)
            break;
        // Up to and including the start tag the markup must survive; only the content after it has
        // "<" and ">" escaped. A title holding a<b thus reaches the reader as a&lt;b.
        appendRepaired(out, document, pos, contentStart, false);
        appendRepaired(out, document, contentStart, close, true);
        // The end tag itself is copied in the next round, as markup. The position moves on each
        // time, since close lies behind the start tag just found.
        pos = close;
    }
    appendRepaired(out, document, pos, document.size(), false);
    return out;
}

int ConfigNoteXMLParser::leadingInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stopping here keeps long digit runs from overflowing. One above INT_MAX is let through
        // because "-2147483648" needs it; "99999999999" stops after ten digits and is clamped to
        // 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

bool ConfigNoteXMLParser::parse(const QString& document)
{
    QXmlStreamReader reader(repairUnescaped(document));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Nothing a DTD declares is taken; the document ends here.
            return false;
        case QXmlStreamReader::StartElement:
            startElement(reader.name().toString());
            break;
        // The reader may give one text in several pieces, so they are joined. An unset value means
        // no text at all, which endElement tells apart from a number 0.
        case QXmlStreamReader::Characters:
            if (!currentElementValue_)
                currentElementValue_.emplace();
            *currentElementValue_ += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.name().toString());
            break;
        default:
            break;
        }
    }
    // A document refused for its version still gives true here, so callers must look at errorCode
    // as well.
    return !reader.hasError();
}

void ConfigNoteXMLParser::startElement(const QString& name)
{
    if (is(name, "folder")) {
        folderItemList.clear();
    } else if (is(name, "folderitem")) {
        // A fresh item with the defaults replaces one that was never closed.
        itsFolder_.emplace();
        bBeginXML_ = 1;
    }
}

void ConfigNoteXMLParser::endElement(const QString& name)
{
    // Every end tag takes the text, used or not, so it cannot run into the next element. The reset
    // is needed because a moved-from optional still counts as holding a value.
    const std::optional<QString> text = std::move(currentElementValue_);
    currentElementValue_.reset();
    if (errorCode != 0)
        return;
    if (is(name, "folder"))
        return;
    // This keeps the list empty only because configversion stands ahead of the items, as head()
    // writes it. With "2" errorCode becomes 1 and the later items are skipped.
    if (is(name, "configversion")) {
        if (text && leadingInt(*text) > FolderSettingsDocument::kVersion)
            errorCode = 1;
        return;
    }
    // Items enter the list only when complete, so a fault in the middle of one leaves it out.
    if (is(name, "folderitem")) {
        if (itsFolder_)
            folderItemList.append(*itsFolder_);
        itsFolder_.reset();
        return;
    }
    if (bBeginXML_ != 1 || !text || !itsFolder_)
        return;
    Data_Folder& f = *itsFolder_;
    // Worked out for titles and ids too, where it goes unused. Text without leading digits gives
    // 0.
    const int v = leadingInt(*text);
    // Numbers are passed on without a range check. For lock and dosync 1 alone means true.
    if (is(name, "title"))
        f.setTitle(cleanText(*text));
    else if (is(name, "notebookid"))
        f.setNotebookguid(cleanText(*text));
    else if (is(name, "iconidx"))
        f.setIconidx(v);
    else if (is(name, "defaultnotethemeidx"))
        f.setBgidx(v);
    else if (is(name, "orderidx"))
        f.setOrderidx(v);
    else if (is(name, "fontidx"))
        f.setFontidx(v);
    else if (is(name, "fontsize"))
        f.setFontsize(v);
    else if (is(name, "listviewmode"))
        f.setListviewmode(v);
    else if (is(name, "sortby"))
        f.setListorder(v);
    else if (is(name, "sortbyAsce"))
        f.setListorder2(v);
    else if (is(name, "lock"))
        f.setLock(v == 1);
    else if (is(name, "defaultnotetype"))
        f.setType(v);
    else if (is(name, "defaultnotethemetype"))
        f.setThemetype(v);
    else if (is(name, "foldercolor"))
        f.setThemeidx(v);
    else if (is(name, "filter"))
        f.setFilter(v);
    else if (is(name, "dosync"))
        f.setSync(v == 1);
}
