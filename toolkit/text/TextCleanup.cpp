// Clean-up of titles, names, trailing blank lines and control characters.

#include "toolkit/text/FunctionText.h"

#include <QChar>

namespace {

const QString kNoTitle = QStringLiteral("No title");

// Only the ends are stripped, inner characters stay. When all of s is made of chars, b reaches e
// and the result is empty.
QString trimChars(const QString& s, QStringView chars)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && chars.contains(s[b]))
        ++b;
    while (e > b && chars.contains(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString firstLine(const QString& s)
{
    const qsizetype nl = s.indexOf(QLatin1Char('\n'));
    return nl < 0 ? s : s.left(nl);
}

} // namespace

QString FunctionText::cleanupStringForTitle(const QString& text) const
{
    if (text.isEmpty())
        return kNoTitle;
    QString s = text;
    s.remove(QChar(NoteGlyph::Attachment));
    s = firstLine(s).trimmed();
    s = trimChars(s, u":/\\");
    // A pair of spaces vanishes rather than shrinking to one: "a  b" becomes "ab" and "a   b"
    // becomes "a b".
    s = s.split(QStringLiteral("  ")).join(QString());
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    s.remove(QStringLiteral("<br/>"));
    s.remove(QLatin1Char('\t'));
    // A text such as ":/" is not empty at first but is by now, so the placeholder is needed here
    // too.
    return s.isEmpty() ? kNoTitle : s;
}

QString FunctionText::cleanupString(const QString& text) const
{
    if (text.isNull())
        return QString();
    QString s = firstLine(text).trimmed();
    s.remove(QChar(0x0003));
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    s.remove(QStringLiteral("<br/>"));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Only null input gives null; empty input must come back empty but not null.
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

QString FunctionText::cleanupStringForEndLine(const QString& text) const
{
    if (text.isNull() || text.size() <= 1)
        return text;
    // Counts the line ends, spaces and no-break spaces at the end of the text.
    qsizetype run = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n' && c != 0x00A0 && c != u' ')
            break;
        ++run;
    }
    if (run < 2)
        return text;
    // Keeps the first two characters of the run: "abc" with four line feeds has size 7 and run 4,
    // so left(5) leaves two.
    return text.left(text.size() - run + 2);
}

QString FunctionText::cleanControlString(const QString& text) const
{
    if (text.isNull())
        return QString();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        const auto cat = QChar::category(cp);
        bool drop = false;
        // isSpace holds for these two, so the test below would keep them.
        if (cp == 0x000B || cp == 0x000C)
            drop = true;
        else if (cat == QChar::Other_Control || cat == QChar::Other_Format)
            // The joiners shape emoji sequences and scripts; they are text, not control.
            drop = !QChar::isSpace(cp) && cp != 0x200C && cp != 0x200D;
        if (!drop)
            out += QStringView(text).mid(i, len);
        // Steps over the low surrogate of a pair; the loop adds the other one.
        i += len - 1;
    }
    return out;
}
