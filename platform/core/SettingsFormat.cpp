/*
 * Converts between INI text and a QSettings map, and registers that conversion as a QSettings
 * format. Reading cuts the text into logical lines, tracks the current section, unescapes the key,
 * splits the value into raw elements and only then interprets a leading "@". Writing runs the
 * other way: keys are grouped by section, then keys and values are escaped so that the reader gets
 * the same text back. The two directions mirror each other, so a change to an escape or to the
 * quoting rule on one side needs its counterpart on the other. No state is kept between calls
 * except the registered format.
 */
#include "platform/core/SettingsFormat.h"

#include "platform/core/IniGuard.h"

#include <QFileDevice>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace SettingsFormat {

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only for characters isHexDigit() accepts. Setting bit 0x20 turns an upper-case letter into
// its lower-case one, so both "B" and "b" give 11.
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The characters a key keeps as they are; appendEscapedKey() escapes the others, apart from the
// slash, which it turns into a backslash.
bool isKeyChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == '.';
}

// A key or section name as written: "\" for "/", "%XX" and "%UXXXX" for
// other characters.
QString unescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    QString out;
    out.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        // A "%" at the very end has nothing after it and is kept as text; this test also makes the
        // look at the next character below valid.
        if (c != u'%' || i == decoded.size() - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // The length is checked before slicing. "%20" gives a space and "%U20AC" gives the euro
        // sign, while too few or bad digits leave ok false: the "%" then stays as text and the
        // characters after it are read normally.
        const ushort code = first + digits <= decoded.size()
            ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// Works on UTF-16 units, so a character beyond U+FFFF becomes two "%U" escapes, which
// unescapedKey() joins again simply by appending both halves. A space becomes "%20", and U+0416
// becomes "%U0416".
void appendEscapedKey(const QString& key, QByteArray& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if (isKeyChar(c)) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c / 16];
            out += hex[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
}

// A value as written: elements separated by unquoted commas (then it is a
// list), blanks around elements dropped, quotes grouping, C escapes.
struct RawValue {
    // Holds at least one element once unescapedValue() returns, an empty text for an empty value;
    // valueOf() relies on that when it takes the first.
    QStringList elements;
    bool isList = false;
};

// Scans the bytes once, building the current element and closing it at each unquoted comma. For
// example, the bytes "a " , b with the quotes around the first element give the list of "a " and
// "b": the quoted blank stays, the blanks around the comma go.
RawValue unescapedValue(QByteArrayView s)
{
    RawValue value;
    QString current;
    QStringDecoder utf8(QStringDecoder::Utf8);   // skips a byte order mark at the value's start, as Qt's does
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    // The length of current that chopBlanks() may not cut into. Escapes and closing quotes move it
    // forward, so a tab written as \t at the end of a value survives while plain blanks after it
    // are dropped.
    qsizetype chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        chopLimit = current.size();
    };
    const auto chopBlanks = [&] {
        qsizetype end = current.size();
        while (end > chopLimit && (current[end - 1] == u' ' || current[end - 1] == u'\t'))
            --end;
        current.truncate(end);
    };
    // An octal or hex escape's digits from i on; false when the value ends in it.
    const auto numericEscape = [&](int base) {
        // Takes as many digits as follow, without a limit, and keeps the low 16 bits: \x41 gives
        // "A", and \x10041 wraps round to the same character.
        char16_t code = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (base == 8 ? (c >= '0' && c <= '7') : isHexDigit(c))
                code = char16_t(code * base + (base == 8 ? c - '0' : hexValue(c)));
            else
                break;
        }
        current += QChar(code);
        chopLimit = current.size();
        return i < s.size();
    };

    skipBlanks();
    bool ended = false;   // the value ended inside an escape: no blanks are cut
    while (i < s.size() && !ended) {
        const char c = s[i];
        if (c == '\\') {
            if (++i >= s.size()) {
                ended = true;
                break;
            }
            const char e = s[i++];
            static const char kSimple[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                              {'r', '\r'}, {'t', '\t'}, {'v', '\v'},  {'"', '"'},
                                              {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool simple = false;
            for (const auto& code : kSimple) {
                if (e == code[0]) {
                    current += QLatin1Char(code[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                chopLimit = current.size();
                continue;
            }
            if (e == 'x') {
                if (i >= s.size()) {
                    ended = true;
                    break;
                }
                // Without a hex digit after it, "\x" is dropped like an unknown escape and the
                // next byte is read as ordinary text.
                if (isHexDigit(s[i])) {
                    ended = !numericEscape(16);
                    continue;
                }
            } else if (e >= '0' && e <= '7') {
                // Steps back onto the digit just consumed, since it is the first digit of the
                // octal number.
                --i;
                ended = !numericEscape(8);
                continue;
            } else if ((e == '\n' || e == '\r') && i < s.size() && (s[i] == '\n' || s[i] == '\r') && s[i] != e) {
                ++i;   // a joined line: CR LF or LF CR count as one
            }
            // Any other escaped byte is dropped.
            chopLimit = current.size();
        } else if (c == '"') {
            // Quotes only switch the mode and may open in the middle of an element. Once one is
            // seen, the element's trailing blanks are no longer cut, and blanks right after a
            // closing quote are skipped.
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks();
            value.isList = true;
            value.elements.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            // Starts one past i so that at least one byte is always consumed. A comma inside
            // quotes arrives here as ordinary text, and the loop would not advance if the scan
            // began on it.
            qsizetype j = i + 1;
            while (j < s.size() && s[j] != '\\' && s[j] != '"' && s[j] != ',')
                ++j;
            current += utf8(s.sliced(i, j - i));
            i = j;
        }
    }
    if (!ended && !quoted)
        chopBlanks();
    value.elements.append(current);
    return value;
}

// One element as a value: "@@" stands for a text starting with "@",
// "@String(...)" for a text (Qt writes one holding a NUL so), "@Invalid()"
// for no value; any other "@" form is a type we never store.
std::optional<QVariant> elementValue(const QString& text)
{
    if (!text.startsWith(u'@'))
        return QVariant(text);
    if (text.startsWith(QLatin1String("@@")))
        return QVariant(text.mid(1));
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    // The prefix is 8 characters long and the closing parenthesis one more, so "@String(ab)" gives
    // "ab".
    if (text.startsWith(QLatin1String("@String(")) && text.endsWith(u')'))
        return QVariant(text.sliced(8).chopped(1));
    return std::nullopt;
}

// A list reads as texts, unless an element is no value.
std::optional<QVariant> valueOf(const RawValue& raw)
{
    // One element of a type that is not stored rejects the whole list, and read() then drops the
    // key.
    if (!raw.isList)
        return elementValue(raw.elements.first());
    QVariantList list;
    QStringList texts;
    for (const QString& e : raw.elements) {
        const std::optional<QVariant> v = elementValue(e);
        if (!v)
            return std::nullopt;
        list.append(*v);
        if (v->isValid())
            texts.append(v->toString());
    }
    // The sizes differ as soon as one element is invalid; the QVariantList then keeps that element
    // in its place, where a list of texts would have lost it.
    return texts.size() == list.size() ? QVariant(texts) : QVariant(list);
}

// Appends to what out already holds, so start marks where this text begins. Ordinary characters
// gather in plain and are flushed as UTF-8 before each escape, which keeps the order and never
// splits a surrogate pair.
void appendEscapedText(const QString& text, QByteArray& out)
{
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    QString plain;
    const auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        // The reader takes every digit that follows a numeric escape, so a digit right after one
        // must be escaped too. A NUL followed by "12" is written \0\x31\x32; written plainly, \012
        // would read back as one character with code 10. The flag stays set here because this
        // escape is numeric as well.
        if (escapeNextIfHexDigit && c < 0x80 && isHexDigit(char(c))) {
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        const char* escape = nullptr;
        switch (c) {
        case u'\0': escape = "\\0"; escapeNextIfHexDigit = true; break;
        case u'\a': escape = "\\a"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        case u'\v': escape = "\\v"; break;
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        default:
            if (c <= 0x1F) {
                flush();
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfHexDigit = true;
                continue;
            }
            plain += qc;
            continue;
        }
        flush();
        out += escape;
    }
    flush();
    // The reader splits at an unquoted comma and trims outer blanks, so such texts need quotes.
    // Tabs need none, as they were already written as \t.
    if (needsQuotes || (start < out.size() && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Doubles a leading "@" so that elementValue() does not take the text for a typed value: "@home"
// is stored as "@@home" and read back as "@home".
QString storedText(const QString& text)
{
    return text.startsWith(u'@') ? QLatin1Char('@') + text : text;
}

// An empty list is written like an invalid value and reads back as one. A QStringList with a
// single text is written without a comma, so it reads back as a plain text.
void appendValue(const QVariant& value, QByteArray& out)
{
    if (!value.isValid()) {
        out += "@Invalid()";
        return;
    }
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QStringList list = value.toStringList();
        if (list.isEmpty()) {
            out += "@Invalid()";
            return;
        }
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += ", ";
            appendEscapedText(storedText(list[i]), out);
        }
        return;
    }
    appendEscapedText(storedText(value.toString()), out);
}

// Unusual text is not reported as a format error: lines without "=" are skipped and bad escapes
// are read leniently, so QSettings always gets a map.
bool readDevice(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    map = read(bytes);
    return true;
}

bool writeDevice(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray bytes = write(map);
    if (device.write(bytes) != bytes.size())
        return false;
    // QSettings writes through a buffered QSaveFile, whose commit() would put
    // whatever reached the disk (maybe nothing, on a full disk) in place of
    // the old file: the bytes are flushed here, and a refused flush keeps
    // QSettings from committing, so the old file stays.
    auto* file = qobject_cast<QFileDevice*>(&device);
    return !file || file->flush();
}

} // namespace

QSettings::Format format()
{
    // Each registration takes one of the few custom formats QSettings offers, so the static makes
    // it happen once; later calls return the same value.
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("ini"), readDevice, writeDevice, Qt::CaseSensitive);
    return registered;
}

// Later lines win: a key that occurs twice keeps its last value, and sections that occur twice are
// merged.
QSettings::SettingsMap read(QByteArrayView text)
{
    QSettings::SettingsMap map;
    QString section;
    // Lines are cut as Qt's INI reader cuts them, so a file reads line for line as before.
    for (const IniGuard::Line& line : IniGuard::logicalLines(text)) {
        const QByteArrayView bytes = text.sliced(line.start, line.length);
        if (bytes.startsWith('[')) {
            // Without a closing bracket the rest of the line is the section name; anything after
            // the bracket is ignored.
            const qsizetype close = bytes.indexOf(']');
            const QByteArray name = (close < 0 ? bytes.sliced(1) : bytes.sliced(1, close - 1)).toByteArray().trimmed();
            // Keys under [General] have no section, so a section that really bears that name is
            // written with a "%" in front: key "a" under [%General] becomes "General/a".
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1)) + u'/';
            else
                section = unescapedKey(name) + u'/';
            continue;
        }
        if (line.equals < 0)
            continue;
        // The equals position counts from the start of text, not of the line. With a line at 10 of
        // length 8 and "=" at 13, the key takes 3 bytes and the value the 4 bytes from 14 on.
        qsizetype keyEnd = line.equals;
        while (keyEnd > line.start && (text[keyEnd - 1] == ' ' || text[keyEnd - 1] == '\t'))
            --keyEnd;
        const QString key = section + unescapedKey(text.sliced(line.start, keyEnd - line.start));
        const qsizetype valueStart = line.equals + 1;
        const std::optional<QVariant> value =
            valueOf(unescapedValue(text.sliced(valueStart, line.start + line.length - valueStart)));
        if (value)
            map.insert(key, *value);
        else
            map.remove(key);   // the value last written for the key counts, and it is none of ours
    }
    return map;
}

// The grouped iterators point into settings, which does not change during the call. The empty
// section name sorts before all others, which is what puts [General] first.
QByteArray write(const QSettings::SettingsMap& settings)
{
    // Keys without a section first, under [General]; then each section by name.
    QMap<QString, QList<QSettings::SettingsMap::const_iterator>> sections;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // Only the first slash separates the section: "a/b/c" goes to section "a" as key "b/c",
        // written b\c. A key that begins with a slash has an empty section name and lands under
        // [General] with its slash kept.
        const qsizetype slash = it.key().indexOf(u'/');
        sections[slash < 0 ? QString() : it.key().left(slash)].append(it);
    }
    QByteArray out;
    for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
        if (!out.isEmpty())
            out += '\n';
        if (s.key().isEmpty()) {
            out += "[General]\n";
        } else {
            out += '[';
            // The "%" keeps this section apart from the keys without a section; read() removes it
            // again.
            if (s.key().compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                out += '%' + s.key().toLatin1();
            else
                appendEscapedKey(s.key(), out);
            out += "]\n";
        }
        // Skips the section name and its slash; keys without a section are written whole.
        const qsizetype prefix = s.key().isEmpty() ? 0 : s.key().size() + 1;
        for (const auto& it : s.value()) {
            appendEscapedKey(it.key().mid(prefix), out);
            out += '=';
            appendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}

} // namespace SettingsFormat
