#include "toolkit/text/TagScan.h"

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
    const QStringView view(text);
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype from = 0;
    const auto replace = [&](qsizetype at, qsizetype length, QLatin1String by) {
        out += view.mid(from, at - from);
        out += by;
        from = at + length;
    };
    const auto tagAt = [&](qsizetype at, QLatin1String tag) { return view.mid(at).startsWith(tag); };
    for (qsizetype at = text.indexOf(QLatin1Char('<')); at >= 0;
         at = text.indexOf(QLatin1Char('<'), std::max(from, at + 1))) {
        // The rules in their order, each only where its second character stands.
        const char16_t next = at + 1 < n ? text[at + 1].unicode() : u'\0';
        if (next == u'd' && tagAt(at, QLatin1String("<div><br/><div>"))) {
            replace(at, 15, QLatin1String("\n\n"));
            continue;
        }
        if (next == u'b' && tagAt(at, QLatin1String("<br clear=\"none\"/></div>"))) {
            replace(at, 24, QLatin1String("\n"));
            continue;
        }
        if (next == u'/') {
            if (tagAt(at, QLatin1String("</p></div>"))) {
                replace(at, 10, QLatin1String("\n"));
                continue;
            }
            if (tagAt(at, QLatin1String("</div>"))) {
                replace(at, 6, QLatin1String("\n"));
                continue;
            }
        }
        if (next == u'b' || next == u' ') {
            const qsizetype end = breakTagEnd(text, at);
            if (end >= 0) {
                if (view.mid(at + 1, end - at).contains(QLatin1Char('<')))
                    return std::nullopt;
                replace(at, end + 1 - at, QLatin1String("\n"));
                continue;
            }
        }
        if (next == u'p' && tagAt(at, QLatin1String("<p>")))
            replace(at, 3, QLatin1String("\n"));
        else if (next == u'/' && tagAt(at, QLatin1String("</p>")))
            replace(at, 4, QLatin1String("\n"));
    }
    out += view.mid(from);
    return out;
}

// A tag and what stands in for it.
struct TagRule {
    QLatin1String tag;   // starts with '<'
    QLatin1String by;    // holds no '<', and is no longer than tag
};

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

// Every rule's tag replaced as the rules' replacements one after the other
// would: at each '<' the first rule whose tag is there wins. That holds when
// no tag has a '<' inside where a rule before it starts.
QString replaceTagsInOnePass(const QString& text, std::span<const TagRule> rules)
{
    qsizetype at = text.indexOf(QLatin1Char('<'));
    if (at < 0)
        return text;
    // Written in place of a buffer as long as the text: nothing grows.
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = in + text.size();
    QString replaced(text.size(), Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(replaced.data());
    char16_t* out = begin;
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(QLatin1Char('<'), std::max(from, at + 1))) {
        for (const TagRule& rule : rules) {
            if (tagAt(in + at, end, rule.tag)) {
                out = std::copy(in + from, in + at, out);
                out = std::transform(rule.by.begin(), rule.by.end(), out, [](char c) { return char16_t(uchar(c)); });
                from = at + rule.tag.size();
                break;
            }
        }
    }
    out = std::copy(in + from, end, out);
    replaced.truncate(out - begin);
    return replaced;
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
