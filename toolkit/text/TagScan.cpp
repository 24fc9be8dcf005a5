#include "toolkit/text/TagScan.h"

#include "toolkit/text/ShrinkingCopy.h"

#include <algorithm>
#include <optional>
#include <span>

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

// Whether tag stands at p, whose '<' is known; compared inline, since most
// tags of a text are tried against several rules.
bool tagAt(const char16_t* p, const char16_t* end, QLatin1String tag)
{
    if (end - p < tag.size())
        return false;
    for (qsizetype k = 1; k < tag.size(); ++k) {
        if (p[k] != tag[k].unicode())
            return false;
    }
    return true;
}

// The replacements of replaceLineTags one after the other.
QString replaceLineTagsInTurn(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("<div><br/><div>"), QLatin1String("\n\n"));
    s.replace(QLatin1String("<br clear=\"none\"/></div>"), QLatin1String("\n"));
    s.replace(QLatin1String("</p></div>"), QLatin1String("\n"));
    s.replace(QLatin1String("</div>"), QLatin1String("\n"));
    s = replaceBreakTags(s, QStringLiteral("\n"));
    s.replace(QLatin1String("<p>"), QLatin1String("\n"));
    s.replace(QLatin1String("</p>"), QLatin1String("\n"));
    return s;
}

// At each '<' the first rule that matches there wins. That equals the rules
// applied one after the other because every match starts and ends at a tag,
// no rule's match starts inside an earlier rule's, and the line ends put in
// start no tag; a break tag holding a '<' would break that: null then.
std::optional<QString> replaceLineTagsInOnePass(const QString& text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = in + text.size();
    const auto is = [&](qsizetype at, QLatin1String tag) { return tagAt(in + at, end, tag); };
    ShrinkingCopy out(text);
    for (qsizetype at = text.indexOf(QLatin1Char('<')); at >= 0;
         at = text.indexOf(QLatin1Char('<'), std::max(out.resumeAt(), at + 1))) {
        // The rules in their order.
        if (is(at, QLatin1String("<div><br/><div>"))) {
            out.replace(at, 15, QLatin1String("\n\n"));
        } else if (is(at, QLatin1String("<br clear=\"none\"/></div>"))) {
            out.replace(at, 24, QLatin1String("\n"));
        } else if (is(at, QLatin1String("</p></div>"))) {
            out.replace(at, 10, QLatin1String("\n"));
        } else if (is(at, QLatin1String("</div>"))) {
            out.replace(at, 6, QLatin1String("\n"));
        } else if (const qsizetype tagEnd = breakTagEnd(text, at); tagEnd >= 0) {
            if (QStringView(text).mid(at + 1, tagEnd - at).contains(QLatin1Char('<')))
                return std::nullopt;
            out.replace(at, tagEnd + 1 - at, QLatin1String("\n"));
        } else if (is(at, QLatin1String("<p>"))) {
            out.replace(at, 3, QLatin1String("\n"));
        } else if (is(at, QLatin1String("</p>"))) {
            out.replace(at, 4, QLatin1String("\n"));
        }
    }
    return out.finish();
}

// A tag and what stands in for it.
struct TagRule {
    QLatin1String tag;   // starts with '<'
    QLatin1String by;    // holds no '<', and is no longer than tag
};

// Every rule's tag replaced as the rules' replacements one after the other
// would: at each '<' the first rule whose tag is there wins. That holds when
// no tag has a '<' inside where a rule before it starts.
QString replaceTagsInOnePass(const QString& text, std::span<const TagRule> rules)
{
    qsizetype at = text.indexOf(QLatin1Char('<'));
    if (at < 0)
        return text;
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = in + text.size();
    ShrinkingCopy out(text);
    for (; at >= 0; at = text.indexOf(QLatin1Char('<'), std::max(out.resumeAt(), at + 1))) {
        for (const TagRule& rule : rules) {
            if (tagAt(in + at, end, rule.tag)) {
                out.replace(at, rule.tag.size(), rule.by);
                break;
            }
        }
    }
    return out.finish();
}

} // namespace

QString replaceDocumentLineTags(const QString& text)
{
    // No tag here has a '<' inside where one before it in the list starts.
    static constexpr TagRule kRules[] = {
        {QLatin1String("<text:p><text:span><text:line-break/></text:span></text:p>"), QLatin1String("\n")},
        {QLatin1String("<text:span><text:line-break/></text:span>"), QLatin1String("\n")},
        {QLatin1String("<text:line-break/>"), QLatin1String("\n")},
        {QLatin1String("<text:tab/>"), QLatin1String("\t")},
        {QLatin1String("<text:s/>"), QLatin1String(" ")},
        {QLatin1String("</text:p>"), QLatin1String("\n")},
    };
    return replaceTagsInOnePass(text, kRules);
}

QString replaceLineTags(const QString& text)
{
    if (auto once = replaceLineTagsInOnePass(text))
        return *std::move(once);
    return replaceLineTagsInTurn(text);
}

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
