#include "toolkit/text/TagScan.h"

namespace vqtext {
namespace {

bool endsLine(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

constexpr qsizetype kNoTag = -1;
constexpr qsizetype kNoCloseLeft = -2;   // no '>' follows: nothing later can match

// The '>' closing a break tag whose '<' is at `at`.
qsizetype breakTagEnd(const QString& s, qsizetype at)
{
    qsizetype k = at + 1;
    while (k < s.size() && s[k] == QLatin1Char(' '))
        ++k;
    if (!QStringView(s).mid(k).startsWith(QLatin1String("br")))
        return kNoTag;
    const qsizetype gt = s.indexOf(QLatin1Char('>'), k + 2);
    return gt < 0 ? kNoCloseLeft : gt;
}

} // namespace

QString removeTagsWithinLines(const QString& text)
{
    qsizetype at = text.indexOf(QLatin1Char('<'));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    const qsizetype n = text.size();
    while (at >= 0) {
        qsizetype k = at + 1;
        while (k < n && text[k] != QLatin1Char('>') && !endsLine(text[k]))
            ++k;
        if (k < n && text[k] == QLatin1Char('>')) {
            out += QStringView(text).mid(from, at - from);
            from = k + 1;
            at = text.indexOf(QLatin1Char('<'), from);
        } else {
            // Every '<' before this line end fails the same way.
            at = k < n ? text.indexOf(QLatin1Char('<'), k + 1) : -1;
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

QString replaceSelfClosedTags(const QString& text, QLatin1String prefix, const QString& literal)
{
    const qsizetype p = prefix.size();
    qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        const qsizetype gt = text.indexOf(QLatin1Char('>'), at + p);
        if (gt < 0)
            break;   // no tag can close after this
        if (gt - 1 >= at + p && text[gt - 1] == QLatin1Char('/')) {
            out += QStringView(text).mid(from, at - from);
            out += literal;
            from = gt + 1;
            at = text.indexOf(prefix, from);
        } else {
            at = text.indexOf(prefix, at + 1);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

QString replaceBreakTags(const QString& text, const QString& literal)
{
    qsizetype at = text.indexOf(QLatin1Char('<'));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        const qsizetype end = breakTagEnd(text, at);
        if (end == kNoCloseLeft)
            break;
        if (end >= 0) {
            out += QStringView(text).mid(from, at - from);
            out += literal;
            from = end + 1;
            at = text.indexOf(QLatin1Char('<'), from);
        } else {
            at = text.indexOf(QLatin1Char('<'), at + 1);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

QString replaceDivWrappedBreakTags(const QString& text, const QString& literal)
{
    const QLatin1String open("<div><");
    const QLatin1String close("</div>");
    qsizetype at = text.indexOf(open);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        const qsizetype end = breakTagEnd(text, at + 5);
        if (end == kNoCloseLeft)
            break;
        if (end >= 0 && QStringView(text).mid(end + 1).startsWith(close)) {
            out += QStringView(text).mid(from, at - from);
            out += literal;
            from = end + 1 + close.size();
            at = text.indexOf(open, from);
        } else {
            at = text.indexOf(open, at + 1);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace vqtext
