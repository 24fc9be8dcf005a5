/*
 * Decodes character references and escapes markup characters. decodeHtmlEntities looks for each
 * "&", resolves the body through findName or parseNumeric, and has codePointText turn the code
 * point into the UTF-16 that replaces the reference. decodeXmlEntities needs no table search,
 * since it compares against five fixed strings. Both go on behind a replaced reference, which is
 * what keeps decoded text from being decoded twice.
 */
#include "toolkit/text/HtmlEntities.h"

#include "toolkit/text/HtmlEntityTable.h"
#include "toolkit/text/ShrinkingCopy.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vqtext {
namespace {

// Longest HTML 4 entity name is 8 characters ("thetasym").
constexpr qsizetype kMaxNameLength = 8;

// Returns the index in kHtmlEntityNames, or -1. The binary search relies on that table being
// sorted in strcmp order, and the comparison is case-sensitive.
int searchName(QStringView name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return -1;
    char buf[kMaxNameLength + 1];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Narrowing to char would drop the high byte and make U+0161 look like "a", so anything
        // beyond ASCII is turned away first.
        if (c > 0x7f)
            return -1;
        buf[i] = char(c);
    }
    buf[name.size()] = 0;
    const auto* begin = std::begin(kHtmlEntityNames);
    const auto* end = std::end(kHtmlEntityNames);
    const auto* it = std::lower_bound(begin, end, buf, [](const HtmlEntityName& e, const char* key) {
        return std::strcmp(e.name, key) < 0;
    });
    if (it == end || std::strcmp(it->name, buf) != 0)
        return -1;
    return int(it - begin);
}

// name is the literal: compared inline, for the few names markup is full of.
template <std::size_t N>
bool is(QStringView name, const char16_t (&literal)[N])
{
    // N counts the literal's closing zero, hence N - 1. The sizes are compared first, so the
    // character comparison never reads past name.
    return name.size() == qsizetype(N - 1) && std::char_traits<char16_t>::compare(name.utf16(), literal, N - 1) == 0;
}

// The names markup is full of are answered without the search.
int findName(QStringView name)
{
    // Looked up once, on the first call; C++ makes this initialization safe across threads.
    static const int kAmp = searchName(u"amp"), kLt = searchName(u"lt"), kGt = searchName(u"gt"),
                     kQuot = searchName(u"quot"), kNbsp = searchName(u"nbsp");
    if (is(name, u"amp"))
        return kAmp;
    if (is(name, u"lt"))
        return kLt;
    if (is(name, u"gt"))
        return kGt;
    if (is(name, u"quot"))
        return kQuot;
    if (is(name, u"nbsp"))
        return kNbsp;
    return searchName(name);
}

// cp as UTF-16: one or two units, U+FFFD for what is no character.
QStringView codePointText(char32_t cp, char16_t (&buffer)[2])
{
    // The returned view points into buffer, so the caller's buffer must outlive it.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (QChar::requiresSurrogates(cp)) {
        buffer[0] = QChar::highSurrogate(cp);
        buffer[1] = QChar::lowSurrogate(cp);
        return QStringView(buffer, 2);
    }
    buffer[0] = char16_t(cp);
    return QStringView(buffer, 1);
}

// Parses a numeric reference body after "&#"; returns the code point or -1.
qint64 parseNumeric(QStringView body)
{
    bool hex = false;
    if (!body.isEmpty() && (body[0] == u'x' || body[0] == u'X')) {
        hex = true;
        body = body.mid(1);
    }
    // Eight digits at most keep the value within 0xFFFFFFFF, so neither v nor the caller's cast to
    // char32_t can overflow. A lone "x" leaves an empty body and fails here.
    if (body.isEmpty() || body.size() > 8)
        return -1;
    qint64 v = 0;
    for (QChar ch : body) {
        const char16_t c = ch.unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return -1;
        // For "x41" v goes from 4 to 4 * 16 + 1 = 65, the letter "A".
        v = v * (hex ? 16 : 10) + d;
    }
    return v;
}

} // namespace

bool isHtmlEntityName(QStringView name)
{
    return findName(name) >= 0;
}

bool isXmlEntityName(QStringView name)
{
    return is(name, u"amp") || is(name, u"lt") || is(name, u"gt") || is(name, u"quot") || is(name, u"apos");
}

// Both decoders copy the text between references in whole runs.
QString decodeHtmlEntities(const QString& text)
{
    qsizetype i = text.indexOf(QLatin1Char('&'));
    if (i < 0)
        return text;
    // A reference is at least four characters ("&lt;", "&#9;") and its
    // character at most two: the text only shrinks.
    ShrinkingCopy out(text);
    const QStringView view(text);
    const qsizetype n = text.size();
    for (; i >= 0 && i < n; i = text.indexOf(QLatin1Char('&'), i + 1)) {
        // References are short: look for their ';' within a few characters.
        const QStringView near = view.mid(i + 1, 11);
        // The eleven characters searched just hold the longest body parseNumeric accepts with its
        // end: "#x", eight digits and ";".
        const qsizetype semi = std::find(near.begin(), near.end(), u';') - near.begin();
        // Leaving out "&;" also keeps body[0] below valid. A skipped "&" stays as text, and the
        // search resumes right after it, so "&a&lt;" still has its "&lt;" decoded.
        if (semi == 0 || semi == near.size())
            continue;
        const QStringView body = near.first(semi);
        char32_t cp = 0;
        if (body[0] == u'#') {
            const qint64 v = parseNumeric(body.mid(1));
            if (v < 0)
                continue;
            cp = char32_t(v);
        } else {
            const int k = findName(body);
            if (k < 0)
                continue;
            cp = kHtmlEntityNames[k].codePoint;
        }
        char16_t buffer[2];
        // The length covers "&", the body and ";": for "&lt;" semi is 2 and 4 characters are
        // replaced.
        out.replace(i, 1 + semi + 1, codePointText(cp, buffer));
        // The loop adds 1 again, so the next search starts exactly at resumeAt().
        i = out.resumeAt() - 1;
    }
    return out.finish();
}

QString decodeXmlEntities(const QString& text)
{
    qsizetype i = text.indexOf(QLatin1Char('&'));
    if (i < 0)
        return text;
    static const struct {
        QLatin1String ref;
        QChar ch;
    } kRefs[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&apos;"), QLatin1Char('\'')},
        {QLatin1String("&quot;"), QLatin1Char('"')},
    };
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; i >= 0; i = text.indexOf(QLatin1Char('&'), i + 1)) {
        for (const auto& r : kRefs) {
            if (QStringView(text).mid(i).startsWith(r.ref)) {
                out += QStringView(text).mid(from, i - from);
                out += r.ch;
                from = i + r.ref.size();
                // For "&amp;lt;" from becomes 5 and i 4; the search goes on at 5, and "lt;" is
                // copied as plain text.
                i = from - 1;
                break;
            }
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

QString escapeXml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Going character by character means the "&" of an inserted reference is not escaped again.
    // The apostrophe passes unchanged, so attribute values must stand in double quotes.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace vqtext
