/*
 * Finds and removes "|Key: value" fields in note text by scanning UTF-16 units directly.
 * keyAndColonAt is the shared matcher: footerField uses it to locate a field and again to strip
 * keys from the value, and withoutFooterField tries it at the bars it meets. withoutFooterFields
 * runs that removal over a fixed list of keys, each pass working on the result of the one before.
 * Nothing is kept between calls.
 */
#include "toolkit/text/FooterScan.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace vqtext {
namespace {

bool isSpace(QChar c)
{
    // One UTF-16 unit is enough to decide, as Unicode has no white space outside the BMP.
    return u_isUWhiteSpace(c.unicode());
}

bool isLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

qsizetype skipSpace(QStringView s, qsizetype at)
{
    while (at < s.size() && isSpace(s[at]))
        ++at;
    return at;
}

// Where "\s*[Kk]ey\s*:\s*" matching at x ends; -1 when it does not match.
// A key starts with a letter, so no blank run can give way to it.
qsizetype keyAndColonAt(QStringView s, qsizetype x, QStringView key)
{
    qsizetype i = skipSpace(s, x);
    // key must not be empty, which both callers check first. Only its first letter may differ in
    // case: "tags" matches "Tags", "TAGS" does not.
    if (i >= s.size() || (s[i] != key[0].toUpper() && s[i] != key[0].toLower()))
        return -1;
    if (!s.mid(i + 1).startsWith(key.mid(1)))
        return -1;
    i = skipSpace(s, i + key.size());
    if (i >= s.size() || s[i] != QLatin1Char(':'))
        return -1;
    // The end includes the blanks after the colon and may equal s.size(): " Tags : a" from 0 gives
    // 8, the index of "a".
    return skipSpace(s, i + 1);
}

} // namespace

FooterField footerField(QStringView text, QStringView key)
{
    FooterField f;
    if (key.isEmpty())
        return f;
    const qsizetype n = text.size();
    for (qsizetype p = text.indexOf(QLatin1Char('|')); p >= 0; p = text.indexOf(QLatin1Char('|'), p + 1)) {
        const qsizetype m = keyAndColonAt(text, p + 1, key);
        if (m < 0)
            continue;
        // The blanks after ":" may cross lines, the rest may not; starting
        // the rest earlier inside the blanks meets the same line end.
        qsizetype q = m;
        while (q < n && text[q] != QLatin1Char('|') && !isLineEnd(text[q]))
            ++q;
        // Without a closing bar on this line the field does not count, and the search goes on from
        // the next bar.
        if (q >= n || text[q] != QLatin1Char('|'))
            continue;
        QString v = text.mid(p, q + 1 - p).toString();
        v.remove(QLatin1Char('|'));
        QString out;
        qsizetype from = 0;
        // v still starts with the key itself, so this loop drops that one as well as repeats:
        // "Tags: a Tags: b" becomes "ab".
        for (qsizetype x = 0; x < v.size();) {
            const qsizetype e = keyAndColonAt(v, x, key);
            if (e < 0) {
                // Every start inside these blanks meets the same letter.
                x = std::max(x, skipSpace(v, x)) + 1;
                continue;
            }
            out += QStringView(v).mid(from, x - from);
            from = x = e;
        }
        out += QStringView(v).mid(from);
        // An empty value still counts as found: "|Tags:|" gives found with an empty string.
        f.found = true;
        f.value = out;
        return f;
    }
    return f;
}

QString withoutFooterField(QStringView text, QStringView key, bool withBreak, FieldEnd end)
{
    if (key.isEmpty())
        return text.toString();
    const qsizetype n = text.size();
    // The end of a match whose "|" is at bar; -1 when none starts there.
    const auto matchFrom = [&](qsizetype bar) -> qsizetype {
        const qsizetype valueAt = keyAndColonAt(text, bar + 1, key);
        if (valueAt < 0)
            return -1;
        if (end == FieldEnd::BeforeBar) {
            // This value may run over line ends. The bar that stops it stays in the text, so it
            // can open the next field; with no further bar the match reaches the end of the text.
            qsizetype e = text.indexOf(QLatin1Char('|'), valueAt);
            if (e < 0)
                e = n;
            // In "|Tags: |x" valueAt and e are both 7 and the blank at 6 stands in for the value,
            // so the match ends at 7; "|Tags:|x" has no such blank and stays.
            if (e > valueAt)
                return e;
            // No value after the blanks: the last blank serves, if any.
            return isSpace(text[valueAt - 1]) ? valueAt : -1;
        }
        qsizetype q = valueAt;
        while (q < n && text[q] != QLatin1Char('|') && !isLineEnd(text[q]))
            ++q;
        if (q >= n || text[q] != QLatin1Char('|'))
            return -1;
        ++q;
        while (q < n && text[q] == QLatin1Char('\n'))
            ++q;
        return q;
    };
    QString out;
    qsizetype from = 0;
    qsizetype x = 0;
    while (x < n) {
        qsizetype matchEnd = -1;
        // The line break and its bar go as one match. If that fails, the bar is tried once more at
        // the next x with the same outcome.
        if (withBreak && text[x] == QLatin1Char('\n') && x + 1 < n && text[x + 1] == QLatin1Char('|'))
            matchEnd = matchFrom(x + 1);
        else if (text[x] == QLatin1Char('|'))
            matchEnd = matchFrom(x);
        if (matchEnd < 0) {
            ++x;
            continue;
        }
        out += text.mid(from, x - from);
        from = x = matchEnd;
    }
    // A match ends past its bar, so from is still 0 only when nothing was taken out.
    if (from == 0)
        return text.toString();
    out += text.mid(from);
    return out;
}

QString withoutFooterFields(const QString& text)
{
    // In this order, each taken out everywhere before the next:
    // "\n?\|\s*[Cc]reated\s*:\s*[^\|]+", ... "\|\s*[Tt]o-do\s*:\s*.*?\|\n*".
    static const struct {
        const char* key;
        bool withBreak;
        FieldEnd end;
    } fields[] = {
        {"Created", true, FieldEnd::BeforeBar},    {"Priority", true, FieldEnd::BeforeBar},
        {"Tags", true, FieldEnd::BeforeBar},       {"Style", true, FieldEnd::ThroughBar},
        {"Due date", false, FieldEnd::BeforeBar},  {"Repeat", false, FieldEnd::BeforeBar},
        {"Status", false, FieldEnd::BeforeBar},    {"Extraint1", false, FieldEnd::BeforeBar},
        {"Extraint2", false, FieldEnd::BeforeBar}, {"Extraint3", false, FieldEnd::BeforeBar},
        {"Extratext3", false, FieldEnd::BeforeBar}, {"Alarm", false, FieldEnd::BeforeBar},
        {"To-do", false, FieldEnd::ThroughBar},
    };
    QString s = text;
    for (const auto& f : fields) {
        const QString key = QString::fromLatin1(f.key);
        // A cheap test that spares the scan and the copy when the key cannot occur. The first
        // letter is left out because it may be in either case: "Created" is looked up as "reated".
        if (s.contains(QStringView(key).mid(1)))
            s = withoutFooterField(s, key, f.withBreak, f.end);
    }
    return s;
}

QString withoutWhiteSpace(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (!isSpace(c))
            out += c;
    }
    return out;
}

QString digitsCommasAndCarets(QStringView s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        qsizetype len = 1;
        // Some decimal digits lie outside the BMP, so a surrogate pair is judged as one character
        // and copied or dropped whole. Digits of other scripts are kept as they are, not turned
        // into ASCII.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            len = 2;
        }
        if (c == U'^' || c == U',' || u_isdigit(UChar32(c)))
            out += s.mid(i, len);
        i += len - 1;
    }
    return out;
}

} // namespace vqtext
