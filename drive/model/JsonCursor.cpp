/*
 * Reads JSON in a single forward pass over the caller's bytes, with p_ as the position and a small
 * stack of open levels in started_ and isObject_. A caller opens an object or array, loops on
 * nextMember or nextElement, and must read or skip each value before asking for the next. The
 * typed readers rest on scanString and scanNumber, which check the syntax. The loops return false
 * both at the closing bracket and on failure, so failed() has to be tested after them.
 */
#include "drive/model/JsonCursor.h"

#include <QByteArray>

namespace {

// Counts the whole number as written, with its sign and decimal point.
constexpr qsizetype kMaxNumberLength = 20;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool inRange(unsigned char c, unsigned char lo, unsigned char hi)
{
    return c >= lo && c <= hi;
}

// The length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or
// 0: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
int utf8Length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    const qsizetype left = end - p;
    // Tests that byte i exists and lies in the given range, so a sequence cut off by the end of
    // input is refused without reading past it.
    auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return i < left && inRange(p[i], lo, hi); };
    // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII.
    if (inRange(c, 0xC2, 0xDF))
        return cont(1) ? 2 : 0;
    // A second byte below A0 would be an overlong form of a code point under U+0800.
    if (c == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (inRange(c, 0xE1, 0xEC) || c == 0xEE || c == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    // A second byte above 9F would encode a surrogate, D800 to DFFF.
    if (c == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    // A second byte below 90 would be an overlong form of a code point under U+10000.
    if (c == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (inRange(c, 0xF1, 0xF3))
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (c == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

void appendUtf8(QByteArray* out, char32_t u)
{
    if (u < 0x80) {
        out->append(char(u));
    } else if (u < 0x800) {
        out->append(char(0xC0 | (u >> 6)));
        out->append(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out->append(char(0xE0 | (u >> 12)));
        out->append(char(0x80 | ((u >> 6) & 0x3F)));
        out->append(char(0x80 | (u & 0x3F)));
    } else {
        out->append(char(0xF0 | (u >> 18)));
        out->append(char(0x80 | ((u >> 12) & 0x3F)));
        out->append(char(0x80 | ((u >> 6) & 0x3F)));
        out->append(char(0x80 | (u & 0x3F)));
    }
}

// Four hex digits at p (end checked by the caller).
int hex4(const char* p)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

} // namespace

bool JsonCursor::fail()
{
    // Returns false so that callers can record the failure and leave in one statement. No method
    // clears the flag.
    failed_ = true;
    return false;
}

void JsonCursor::skipSpace()
{
    while (p_ < end_ && isSpace(*p_))
        ++p_;
}

bool JsonCursor::consume(char c)
{
    // Leading whitespace is skipped even when c does not follow. A mismatch is not a failure in
    // itself; the caller decides.
    skipSpace();
    if (p_ == end_ || *p_ != c)
        return false;
    ++p_;
    return true;
}

bool JsonCursor::open(char c, bool isObject)
{
    // depth_ runs from 1 to kMaxDepth for open levels, which is why both arrays have kMaxDepth + 1
    // entries and entry 0 stays unused.
    if (failed_ || depth_ >= kMaxDepth || !consume(c))
        return fail();
    ++depth_;
    // The entry may still hold the state of an earlier level at the same depth, so it is reset.
    started_[depth_] = false;
    isObject_[depth_] = isObject;
    return true;
}

bool JsonCursor::beginObject()
{
    return open('{', true);
}

bool JsonCursor::beginArray()
{
    return open('[', false);
}

bool JsonCursor::nextItem(bool inObject)
{
    // Asking for a member inside an array, or an element inside an object, fails here, as does
    // asking with no level open.
    if (failed_ || depth_ == 0 || isObject_[depth_] != inObject)
        return fail();
    skipSpace();
    if (p_ == end_)
        return fail();
    if (*p_ == (inObject ? '}' : ']')) {
        ++p_;
        --depth_;
        return false;
    }
    // From the second item on a comma is required: "[1 2]" fails here. In "[1,]" the comma is
    // taken and true is returned with the cursor at ']', so the read of the missing value is what
    // fails.
    if (started_[depth_] && !consume(','))
        return fail();
    started_[depth_] = true;
    skipSpace();
    return true;
}

bool JsonCursor::nextMember(QByteArrayView* key)
{
    if (!nextItem(true))
        return false;
    bool escaped = false;
    bool ascii = true;
    // Escaped keys are refused so that the raw bytes can be compared with plain names directly.
    if (!consume('"') || !scanString(key, &escaped, &ascii) || escaped || !consume(':'))
        return fail();
    skipSpace();
    return true;
}

bool JsonCursor::nextElement()
{
    return nextItem(false);
}

bool JsonCursor::scanString(QByteArrayView* raw, bool* escaped, bool* ascii)
{
    // p_ is already past the opening quote. The view set on success excludes both quotes and
    // points into the input, so it is valid only as long as those bytes are.
    const char* start = p_;
    while (p_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            *raw = QByteArrayView(start, p_ - start);
            ++p_;
            return true;
        }
        if (c < 0x20)
            return fail();
        if (c == '\\') {
            *escaped = true;
            if (end_ - p_ < 2)
                return fail();
            const char e = p_[1];
            if (e == 'u') {
                if (end_ - p_ < 6 || hex4(p_ + 2) < 0)
                    return fail();
                p_ += 6;
            } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
                p_ += 2;
            } else {
                return fail();
            }
            continue;
        }
        if (c < 0x80) {
            ++p_;
            continue;
        }
        const int n = utf8Length(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
        if (n == 0)
            return fail();
        *ascii = false;
        p_ += n;
    }
    return fail();
}

bool JsonCursor::decodeEscaped(QByteArrayView raw, QString* out)
{
    // Collects UTF-8 first and converts once at the end, as the raw bytes between the escapes are
    // UTF-8 already.
    QByteArray utf8;
    utf8.reserve(raw.size());
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        if (*p != '\\') {
            utf8.append(*p++);
            continue;
        }
        // Reading ahead without bounds checks relies on scanString having accepted these bytes:
        // every backslash is followed by a complete escape.
        const char e = p[1];
        p += 2;
        switch (e) {
        case 'b': utf8.append('\b'); continue;
        case 'f': utf8.append('\f'); continue;
        case 'n': utf8.append('\n'); continue;
        case 'r': utf8.append('\r'); continue;
        case 't': utf8.append('\t'); continue;
        case 'u': break;
        default: utf8.append(e); continue;   // '"', '\\' or '/'
        }
        char32_t u = char32_t(hex4(p));
        p += 4;
        if (u >= 0xDC00 && u <= 0xDFFF)
            return fail();   // a low surrogate alone
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
                return fail();
            const int low = hex4(p + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return fail();
            u = 0x10000 + ((u - 0xD800) << 10) + char32_t(low - 0xDC00);
            p += 6;
        }
        appendUtf8(&utf8, u);
    }
    *out = QString::fromUtf8(utf8);
    return true;
}

bool JsonCursor::readString(QString* out)
{
    if (failed_ || !consume('"'))
        return fail();
    QByteArrayView raw;
    bool escaped = false;
    bool ascii = true;
    if (!scanString(&raw, &escaped, &ascii))
        return false;
    if (escaped)
        return decodeEscaped(raw, out);
    // Never null, as a present "" is not in Qt's reading either.
    *out = ascii ? QString::fromLatin1(raw) : QString::fromUtf8(raw);
    if (out->isNull())
        *out = QString(QLatin1String(""));
    return true;
}

bool JsonCursor::literal(const char* word, qsizetype n)
{
    // On a mismatch the cursor stays where it was. Text directly after the word, as in "truex", is
    // caught by whatever is read next.
    if (end_ - p_ < n || QByteArrayView(p_, n) != QByteArrayView(word, n))
        return fail();
    p_ += n;
    return true;
}

bool JsonCursor::readBool(bool* out)
{
    if (failed_)
        return false;
    skipSpace();
    if (p_ < end_ && *p_ == 't' && literal("true", 4)) {
        *out = true;
        return true;
    }
    if (p_ < end_ && *p_ == 'f' && literal("false", 5)) {
        *out = false;
        return true;
    }
    return fail();
}

bool JsonCursor::scanNumber(QByteArrayView* raw)
{
    const char* start = p_;
    auto digits = [this] {
        const char* from = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ - from;
    };
    if (p_ < end_ && *p_ == '-')
        ++p_;
    // A leading 0 must stand alone; in "01" the digit after it is refused further down.
    if (p_ < end_ && *p_ == '0')
        ++p_;
    else if (digits() == 0)
        return fail();
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (digits() == 0)
            return fail();
    }
    // Exponents and long numbers are left to the general reading, which
    // refuses those beyond a double's range.
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E' || (*p_ >= '0' && *p_ <= '9')))
        return fail();
    if (p_ - start > kMaxNumberLength)
        return fail();
    *raw = QByteArrayView(start, p_ - start);
    return true;
}

bool JsonCursor::readInt64(qint64* out)
{
    if (failed_)
        return false;
    skipSpace();
    QByteArrayView raw;
    if (p_ < end_ && *p_ == '"') {
        ++p_;
        bool escaped = false;
        bool ascii = true;
        if (!scanString(&raw, &escaped, &ascii) || escaped)
            return fail();
        // Plain digits only; other forms go to the general reading.
        if (raw.size() > 1 && raw.front() == '0')
            return fail();
    } else if (!scanNumber(&raw) || raw.contains('.')) {
        // Numbers with a decimal point are refused, even whole ones such as 5.0.
        return fail();
    }
    const bool negative = !raw.isEmpty() && raw.front() == '-';
    const QByteArrayView digits = negative ? raw.sliced(1) : raw;
    // With at most 15 digits the sum below cannot overflow, and the value also fits a double
    // exactly, so a general reading gives the same number.
    if (digits.isEmpty() || digits.size() > 15)
        return fail();
    qint64 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return fail();
        v = v * 10 + (c - '0');
    }
    *out = negative ? -v : v;
    return true;
}

bool JsonCursor::skipValue()
{
    if (failed_)
        return false;
    skipSpace();
    if (p_ == end_)
        return fail();
    switch (*p_) {
    case '"': {
        ++p_;
        QByteArrayView raw;
        bool escaped = false;
        bool ascii = true;
        return scanString(&raw, &escaped, &ascii);
    }
    case '{': {
        // The result can be ignored: after a failure nextMember returns false at once and failed_
        // decides the return value. The depth limit in open() also bounds the recursion of
        // skipValue.
        beginObject();
        QByteArrayView key;
        while (nextMember(&key))
            if (!skipValue())
                return false;
        return !failed_;
    }
    case '[':
        beginArray();
        while (nextElement())
            if (!skipValue())
                return false;
        return !failed_;
    case 't':
        return literal("true", 4);
    case 'f':
        return literal("false", 5);
    case 'n':
        return literal("null", 4);
    default: {
        QByteArrayView raw;
        return scanNumber(&raw);
    }
    }
}

bool JsonCursor::atEnd()
{
    // To be asked after the outermost value has been read; it is what reveals trailing bytes.
    skipSpace();
    return !failed_ && p_ == end_;
}
