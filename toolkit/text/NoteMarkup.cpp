// The note service's markup (ENML) in both directions, and MD5 texts.

#include "toolkit/text/FunctionText.h"

#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/ShrinkingCopy.h"
#include "toolkit/text/TagScan.h"
#include "toolkit/text/TextRegex.h"
#include "toolkit/text/XmlSafety.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>

using namespace vqtext;

QString FunctionText::textToHtmlforEvernote(const QString& text) const
{
    QString s = text;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.remove(QLatin1Char('\r'));
    s.remove(QChar(0x0003));
    s.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char(' '), QLatin1String("&#160;"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    s.replace(QLatin1Char('\t'), QLatin1String("&#160;&#160;&#160;&#160;&#160;"));
    return s;
}

namespace {

// The value of attr="..." in an opening tag from which spaces were removed.
QString attributeValue(const QString& compactTag, QLatin1String attr)
{
    const QString key = attr + QLatin1String("=\"");
    const qsizetype at = compactTag.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    const qsizetype close = compactTag.indexOf(QLatin1Char('"'), from);
    if (close < 0)
        return QString();
    return compactTag.mid(from, close - from);
}

bool isXmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

qsizetype skipBlanks(QStringView s, qsizetype at)
{
    while (at < s.size() && isXmlBlank(s[at]))
        ++at;
    return at;
}

// One to-do element read from its "<en-todo" at at: its length (the end tag
// of a pair included) and whether it is checked. Any attribute order, blanks
// and either quote; "checked" is "true" or "false" (absent: false), compared
// after the blanks XML trims from enumerated values. 0 when no to-do element
// starts there (another name, or a tag that does not end).
struct TodoTag {
    qsizetype length = 0;
    bool checked = false;
};

TodoTag readTodoTag(QStringView s, qsizetype at)
{
    static constexpr QLatin1String kStart("<en-todo");
    static constexpr QLatin1String kEnd("</en-todo");
    TodoTag tag;
    qsizetype i = at + kStart.size();
    if (i < s.size() && !isXmlBlank(s[i]) && s[i] != u'/' && s[i] != u'>')
        return tag;
    for (;;) {
        i = skipBlanks(s, i);
        if (i >= s.size())
            return TodoTag{};
        if (s[i] == u'/') {
            if (i + 1 >= s.size() || s[i + 1] != u'>')
                return TodoTag{};
            tag.length = i + 2 - at;
            return tag;
        }
        if (s[i] == u'>') {
            ++i;
            // The pair's end tag goes with it; a stray one is removed with the other tags.
            if (s.mid(i).startsWith(kEnd)) {
                const qsizetype gt = skipBlanks(s, i + kEnd.size());
                if (gt < s.size() && s[gt] == u'>')
                    i = gt + 1;
            }
            tag.length = i - at;
            return tag;
        }
        const qsizetype nameFrom = i;
        while (i < s.size() && !isXmlBlank(s[i]) && s[i] != u'=' && s[i] != u'/' && s[i] != u'>')
            ++i;
        const QStringView name = s.mid(nameFrom, i - nameFrom);
        i = skipBlanks(s, i);
        if (name.isEmpty() || i >= s.size() || s[i] != u'=')
            return TodoTag{};
        i = skipBlanks(s, i + 1);
        if (i >= s.size() || (s[i] != u'"' && s[i] != u'\''))
            return TodoTag{};
        const qsizetype close = s.indexOf(s[i], i + 1);
        if (close < 0)
            return TodoTag{};
        if (name == u"checked")
            tag.checked = s.mid(i + 1, close - i - 1).trimmed() == u"true";
        i = close + 1;
    }
}

// The to-do boxes by their glyphs; true when the text has any "<en-todo".
// One pass: an element read ends before the next "<en-todo" is looked for.
bool replaceTodoTags(QString& s)
{
    static const QStringMatcher start(u"<en-todo");
    qsizetype at = start.indexIn(s);
    if (at < 0)
        return false;
    const QStringView view(s);
    ShrinkingCopy out(s);
    for (; at >= 0; at = start.indexIn(s, std::max(out.resumeAt(), at + 1))) {
        const TodoTag tag = readTodoTag(view, at);
        if (tag.length > 0)
            out.replace(at, tag.length, tag.checked ? NoteGlyph::Checked : NoteGlyph::Unchecked);
    }
    s = out.finish();
    return true;
}

// "&#160;" by a space, found by its '&' (markup has few) in one pass.
QString replaceNoBreakSpaceReferences(const QString& s)
{
    const QLatin1String ref("&#160;");
    qsizetype at = s.indexOf(ref);
    if (at < 0)
        return s;
    const QStringView view(s);
    ShrinkingCopy out(s);
    for (; at >= 0; at = s.indexOf(QLatin1Char('&'), at + 1)) {
        if (view.mid(at).startsWith(ref)) {
            out.replace(at, ref.size(), u' ');
            at = out.resumeAt() - 1;
        }
    }
    return out.finish();
}

} // namespace

QStringList takeOutElements(QString& text, QLatin1String elementStart, QLatin1String attr)
{
    // One pass: every opening tag that starts with elementStart goes; the
    // value of each distinct tag text is kept once, at its first place.
    QStringList values;
    qsizetype at = text.indexOf(elementStart);
    if (at < 0)
        return values;
    QSet<QString> seen;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(elementStart, from)) {
        out += QStringView(text).mid(from, at - from);
        const qsizetype gt = text.indexOf(QLatin1Char('>'), at);
        if (gt < 0) {
            // No end to the tag: drop the rest rather than loop on it.
            from = text.size();
            break;
        }
        const QString tag = text.mid(at, gt - at);
        from = gt + 1;
        if (seen.contains(tag))
            continue;
        seen.insert(tag);
        QString compact = tag;
        compact.remove(elementStart);
        compact.remove(QLatin1Char(' '));
        const QString value = attributeValue(compact, attr);
        if (!value.isEmpty())
            values << value;
    }
    out += QStringView(text).mid(from);
    text = out;
    return values;
}

MarkupReadResult FunctionText::getPlainTextFromHTMLforEvernote(const QString& markup) const
{
    MarkupReadResult r;
    if (!isSafeXmlContent(markup, true)) {
        r.ok = false;
        return r;
    }
    bool ok = true;
    QString s = markup;
    const QChar mark(NoteGlyph::PhotoMark);
    // The mark is ours alone while the markup is taken apart.
    s.remove(mark);

    r.hasTodo = replaceTodoTags(s);
    s.removeIf([](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; });
    s.replace(QLatin1String("<en-media"), QString(mark) + QLatin1String("<en-media"));
    s = replaceDivWrappedBreakTags(s, QStringLiteral("\n"));
    s = replaceLineTags(s);
    s = replaceNoBreakSpaceReferences(s);
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    if (r.hasTodo)
        s = breakBeforeMidLineGlyphs(s);
    r.hashes = takeOutElements(s, QLatin1String("<en-media"), QLatin1String("hash"));
    s = removeTagsWithinLines(s);
    s = decodeHtmlEntities(s);
    if (!ok)
        return MarkupReadResult{false, {}, {}, {}, false, {}};

    r.noteInfo = getNoteInfo(s);
    if (r.noteInfo)
        s = removeNoteInfo(s);
    s = cleanupStringForEndLine(s);
    r.attachInfo = takeOutPictureMarks(s, mark);
    if (s.size() > kMaxNoteTextLength)
        return MarkupReadResult{false, {}, {}, {}, false, {}};
    r.text = s;
    return r;
}

QString FunctionText::makeMD5(const QByteArray& data) const
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray FunctionText::getHashData(const QString& hex) const
{
    if (hex.size() < 32)
        return QByteArray();
    QByteArray out;
    out.reserve(16);
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        const uint v = QStringView(hex).mid(i * 2, 2).toUInt(&ok, 16);
        if (!ok)
            return QByteArray();
        out.append(char(v));
    }
    return out;
}
