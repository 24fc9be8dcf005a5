/*
 * Converts a note's fields to the XML child elements of an index and back. appendNoteChildren
 * writes the elements, with titles percent-encoded by escapeTitle and other texts escaped by
 * escapeText. applyNoteChild takes one element's name and text at a time and undoes this, bounding
 * titles, tags and dates on the way in. The ampersand helpers deal with XML text that holds raw
 * '&' characters, and IndexTextGate relies on referenceLength for the same decision.
 */
#include "backup/NoteIndexXml.h"

#include "toolkit/text/FunctionText.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace NoteIndexXml {

namespace {

// '%' is not in the list, so a literal one becomes "%25" and decoding gives it back. '&' and ';'
// have to stay in it, because escapeTitle puts "&amp;" into the text before this check.
bool keptInUrl(uchar c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
    case '-': case '.': case '/': case ':': case ';': case '=': case '?': case '@': case '_': case '~':
        return true;
    default:
        return false;
    }
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The characters XML 1.0 allows. Surrogate values fall outside the ranges, so pairs must be
// handled before a single unit is tested.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes the value as it is given: the caller must have escaped it.
void appendElement(QString& out, const char* name, const QString& escapedValue)
{
    out += QLatin1Char('<');
    out += QLatin1String(name);
    out += QLatin1Char('>');
    out += escapedValue;
    out += QLatin1String("</");
    out += QLatin1String(name);
    out += QLatin1Char('>');
}

void appendInt(QString& out, const char* name, int value)
{
    appendElement(out, name, QString::number(value));
}

// A missing date is written as 0.000000, so the element is present either way. "%f" keeps six
// decimals, as in 1.500000.
void appendDate(QString& out, const char* name, const NoteDate& date)
{
    appendElement(out, name, QString::asprintf("%f", date ? *date : 0.0));
}

// For the names listed here an empty text is a value of its own. For any other name applyNoteChild
// takes an empty text as no value.
bool isNumberLike(const QString& name)
{
    return name != QLatin1String("title") && name != QLatin1String("summary") && name != QLatin1String("tags")
        && name != QLatin1String("extratext3");
}

} // namespace

// Two layers of escaping: '&' for XML, then percent codes over the UTF-8 bytes. "A&B é" becomes
// "A&amp;B%20%C3%A9"; the XML reader undoes the first layer and decodeTitle the second. Control
// characters survive as percent codes, where escapeText would drop them.
QString escapeTitle(const QString& title)
{
    QString amp = title;
    amp.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    const QByteArray utf8 = amp.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : utf8) {
        // char may be signed, and a byte such as 0xC3 would then give a negative index into hex
        // below.
        const uchar c = uchar(ch);
        if (keptInUrl(c)) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xf]);
        }
    }
    return out;
}

namespace {

QString cutTitle(QString title)
{
    if (title.size() <= kMaxTitleLength)
        return title;
    qsizetype n = kMaxTitleLength;
    // The last character kept would be the first half of a surrogate pair, so the cut moves one
    // back and drops the pair whole.
    if (title.at(n - 1).isHighSurrogate())
        --n;
    title.truncate(n);
    return title;
}

} // namespace

QString decodeTitle(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return cutTitle(text);
    // Enough of the text for the longest title kept: nothing past it is decoded.
    const QStringView kept = QStringView(text).left((kMaxTitleLength + 1) * kEscapedPerTitleChar);
    // Decoded bytes are collected first and converted together at the end, because one character
    // can span several codes: "%C3%A9" is a single "é".
    QByteArray bytes;
    bytes.reserve(kept.size());
    const QByteArray utf8 = kept.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands, so "100%" and "%zz" come
        // through unchanged.
        if (utf8[i] == '%' && i + 2 < utf8.size()) {
            const int hi = hexValue(QLatin1Char(utf8[i + 1]));
            const int lo = hexValue(QLatin1Char(utf8[i + 2]));
            if (hi >= 0 && lo >= 0) {
                bytes += char(hi << 4 | lo);
                i += 2;
                continue;
            }
        }
        bytes += utf8[i];
    }
    return cutTitle(QString::fromUtf8(bytes));
}

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[i + 1];
            ++i;
            continue;
        }
        // Control characters and lone surrogates are dropped, as XML 1.0 cannot carry them even as
        // references. "a<b" followed by U+0001 gives "a&lt;b".
        if (c.isSurrogate() || !isXmlChar(code))
            continue;
        switch (code) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// Expects a '&' at i and returns the length of the reference with its '&' and ';', or 0 if there
// is none: 5 for "&amp;", 6 for "&#x41;", 0 for "& b". Only the form is checked, so "&foo;" counts
// as a reference too.
qsizetype referenceLength(QStringView xml, qsizetype i)
{
    // "&" name ";" or "&#" digits ";" or "&#x" hex digits ";".
    const qsizetype n = xml.size();
    qsizetype j = i + 1;
    if (j < n && xml[j] == QLatin1Char('#')) {
        ++j;
        const bool hex = j < n && (xml[j] == QLatin1Char('x'));
        if (hex)
            ++j;
        const qsizetype digitsFrom = j;
        // The caps of 8 digits here and 32 name characters below limit a reference to 34
        // characters in all. IndexTextGate decides how much text to wait for by kLongestReference,
        // so a raised cap must not outgrow that constant.
        while (j < n && (hex ? hexValue(xml[j]) >= 0 : xml[j].isDigit()) && j - digitsFrom < 8)
            ++j;
        return j > digitsFrom && j < n && xml[j] == QLatin1Char(';') ? j + 1 - i : 0;
    }
    const qsizetype nameFrom = j;
    while (j < n && j - nameFrom < 32
           && (xml[j].isLetterOrNumber() || xml[j] == QLatin1Char('_') || xml[j] == QLatin1Char('-')
               || xml[j] == QLatin1Char('.'))) {
        // A name starts with a letter or '_'. Digits, '-' and '.' count only after that, so "&1a;"
        // is no reference.
        if (j == nameFrom && !(xml[j].isLetter() || xml[j] == QLatin1Char('_')))
            break;
        ++j;
    }
    return j > nameFrom && j < n && xml[j] == QLatin1Char(';') ? j + 1 - i : 0;
}

QString escapeBareAmpersands(const QString& xml)
{
    if (!xml.contains(QLatin1Char('&')))
        return xml;
    QString out;
    out.reserve(xml.size() + xml.size() / 16);
    // start is the first character not yet copied. At a reference it stays on the '&', which goes
    // out with the next stretch; at a bare '&' it moves past it. "a & b &lt; c" becomes "a &amp; b
    // &lt; c".
    qsizetype start = 0;
    for (qsizetype i = xml.indexOf(QLatin1Char('&')); i >= 0; i = xml.indexOf(QLatin1Char('&'), i + 1)) {
        out += QStringView(xml).mid(start, i - start);
        start = i;
        if (referenceLength(xml, i) == 0) {
            out += QLatin1String("&amp;");
            start = i + 1;
        }
    }
    out += QStringView(xml).mid(start);
    return out;
}

// Keeps the first four parts, so "a|b|c|p.png|x" becomes "a|b|c|p.png". A column with fewer parts
// gives an empty text, and the note then has no map picture.
QString mapInfoOfColumn(const QString& mapColumn)
{
    const QStringList parts = mapColumn.split(QLatin1Char('|'));
    if (parts.size() < 4)
        return {};
    return parts.mid(0, 4).join(QLatin1Char('|'));
}

// Drops empty and repeated names and stops at kMaxTagsPerNote different ones. "Work,,Work,Home"
// gives "Work,Home". Names are compared by their cleaned key, but the spelling returned is that of
// the first occurrence.
BoundedTags boundedTagNames(const QString& names)
{
    static const FunctionText cleaning;
    QSet<QString> seen;
    BoundedTags out;
    bool changed = false;
    for (const QStringView name : QStringView(names).tokenize(QLatin1Char(','))) {
        // The name the store makes of it, compared as the store compares names.
        const QString key = TagText::nameKey(cleaning.cleanupString(name.toString()));
        if (key.isEmpty() || seen.contains(key)) {
            changed = true;
            continue;
        }
        // Reached only by a further new name. A list with exactly the maximum is not marked as
        // cut, nor is one where only empty or repeated names follow.
        if (seen.size() == kMaxTagsPerNote) {
            out.cut = true;
            break;
        }
        seen.insert(key);
        if (!out.names.isEmpty())
            out.names += QLatin1Char(',');
        out.names += name;
    }
    if (!changed && !out.cut)
        out.names = names;
    return out;
}

NoteDate dateOfText(const QString& text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // The isfinite test is needed beside the range: "nan" can parse as a number, and both
    // comparisons with NaN are false, so the range alone would let it through. The two limits
    // themselves are accepted.
    if (!ok || !std::isfinite(seconds) || seconds < kEarliestDate || seconds > kLatestDate)
        return std::nullopt;
    return seconds;
}

// Appends only the child elements; the enclosing element is left to the caller. The names must
// stay in step with those applyNoteChild reads, or a value written here is not found again on
// restore.
void appendNoteChildren(QString& out, const Data_Note& note, const NoteFiles& files, const QString& tagNames,
                        bool withFolderIdx)
{
    appendInt(out, "idx", note.idx());
    if (withFolderIdx)
        appendInt(out, "folderidx", note.folderidx());
    appendDate(out, "regdate", note.regdate());
    appendInt(out, "settitle", note.settitle());
    // The title needs escapeTitle, not escapeText, because decodeTitle treats every '%' followed
    // by two hex digits as a code.
    appendElement(out, "title", escapeTitle(note.title()));
    appendInt(out, "fontsize", note.fontsize());
    appendInt(out, "fontidx", note.fontidx());
    appendInt(out, "bgidx", note.bgidx());
    appendInt(out, "checked", note.checked());
    appendInt(out, "notetype", note.notetype());
    appendInt(out, "priority", note.priority());
    appendDate(out, "duedate", note.duedate());
    appendDate(out, "createdate", note.createdate());
    appendInt(out, "nodate", note.nodate());
    appendInt(out, "repeatmode", note.repeatmode());
    static const char* const weekdays[7] = {"repeatdayofweek0", "repeatdayofweek1", "repeatdayofweek2",
                                            "repeatdayofweek3", "repeatdayofweek4", "repeatdayofweek5",
                                            "repeatdayofweek6"};
    for (int d = 0; d < 7; ++d)
        appendInt(out, weekdays[d], note.repeatdayofweek(d) ? 1 : 0);
    appendInt(out, "repeatunit", note.repeatunit());
    appendInt(out, "repeatcount", note.repeatcount());
    appendElement(out, "mapinfo", escapeText(files.mapinfo));
    appendElement(out, "imageinfo", escapeText(files.imageinfo));
    appendElement(out, "drawinfo", escapeText(files.drawinfo));
    appendElement(out, "attachinfo", escapeText(files.attachinfo));
    appendInt(out, "html", note.html());
    appendElement(out, "tags", escapeText(tagNames));
    appendInt(out, "extraint1", note.extraint1());
    appendInt(out, "extraint2", note.extraint2());
    appendInt(out, "extraint3", note.extraint3());
    appendElement(out, "extratext3", escapeText(note.extratext3()));
    appendInt(out, "alarm", note.alarm() ? 1 : 0);
    appendInt(out, "alarmvalunit", note.alarmvalunit());
    appendInt(out, "alarmvalcount", note.alarmvalcount());
    appendInt(out, "status", note.status());
    appendInt(out, "editlock", note.editlock());
    appendInt(out, "alarmeveryday", note.alarmeveryday());
}

// Returns whether the element gave a usable value. An empty date, number or flag returns false and
// leaves the note as it was.
bool applyNoteChild(Data_Note& note, NoteFiles& files, const QString& name, const QString& text,
                    const TagInfoFromNames& tagInfoFromNames, bool* tagsCut)
{
    if (name == QLatin1String("regdate") || name == QLatin1String("createdate")
        || name == QLatin1String("duedate")) {
        if (text.trimmed().isEmpty())
            return false;
        // Anything but a date the app could have written is no date at all:
        // infinity or a far year would be stored and shown as it came.
        const NoteDate seconds = dateOfText(text);
        // A date that is out of range or unreadable sets the field to the default of a new
        // Data_Note, replacing what the note held, and the call still returns false.
        const Data_Note fresh;
        if (name == QLatin1String("regdate"))
            note.setRegdate(seconds ? seconds : fresh.regdate());
        else if (name == QLatin1String("createdate"))
            note.setCreatedate(seconds ? seconds : fresh.createdate());
        else
            note.setDuedate(seconds ? seconds : fresh.duedate());
        return seconds.has_value();
    }
    if (name == QLatin1String("title")) {
        note.setTitle(decodeTitle(text));
        return true;
    }
    if (name == QLatin1String("mapinfo")) { files.mapinfo = text; return true; }
    if (name == QLatin1String("imageinfo")) { files.imageinfo = text; return true; }
    if (name == QLatin1String("drawinfo")) { files.drawinfo = text; return true; }
    if (name == QLatin1String("attachinfo")) { files.attachinfo = text; return true; }
    if (name == QLatin1String("tags")) {
        // With no names or no lookup function the note's tags stay untouched, yet the element
        // counts as handled. The list is bounded before the lookup, so names beyond the limit
        // never reach it.
        if (!text.isEmpty() && tagInfoFromNames) {
            const BoundedTags kept = boundedTagNames(text);
            note.setTags(tagInfoFromNames(kept.names));
            // Only ever set to true, so one flag can gather the result over many notes if the
            // caller starts it as false.
            if (tagsCut && kept.cut)
                *tagsCut = true;
        }
        return true;
    }
    // "repeatdayofweek" has 15 characters, so a length of 16 leaves one digit at index 15.
    // "repeatdayofweek6" is the last day accepted; a 7 returns false.
    if (name.startsWith(QLatin1String("repeatdayofweek")) && name.size() == 16) {
        const int day = name.at(15).digitValue();
        if (day < 0 || day > 6 || text.trimmed().isEmpty())
            return false;
        // toInt gives 0 for text that is no number, which switches the day off.
        note.setRepeatdayofweek(day, text.trimmed().toInt() != 0);
        return true;
    }
    if (name == QLatin1String("alarm")) {
        if (text.trimmed().isEmpty())
            return false;
        note.setAlarm(text.trimmed().toInt() != 0);
        return true;
    }
    // Without this an empty number would be passed on as if it were a value. An empty "summary" or
    // "extratext3" does go through.
    if (isNumberLike(name) && text.trimmed().isEmpty())
        return false;
    return note.setValueForName(name, text);
}

} // namespace NoteIndexXml
