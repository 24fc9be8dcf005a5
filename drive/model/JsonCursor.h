#pragma once
// A pull reader of strict JSON (RFC 8259) over UTF-8 bytes, for reading the
// few fields a caller wants without building a document. It takes on only
// the plain forms: anything else (a byte order mark, control characters or
// invalid UTF-8 in a string, a lone surrogate escape, an escaped key, an
// exponent or a long number, more than kMaxDepth levels, trailing bytes)
// makes it fail, and the caller reads the bytes with QJsonDocument instead.
// So a failure says "not for this reader", not "not JSON".
//
// Once failed, every call returns false and failed() stays true.

#include <QByteArrayView>
#include <QString>

#include <array>

class JsonCursor {
public:
    static constexpr int kMaxDepth = 32;

    explicit JsonCursor(QByteArrayView bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool failed() const { return failed_; }

    // '{' comes next: consumes it.
    bool beginObject();
    // The next member of the innermost object: true with its key (the raw
    // bytes, plain UTF-8 without escapes) with the cursor at its value; false
    // at the object's '}' (consumed) or on failure.
    bool nextMember(QByteArrayView* key);
    // '[' comes next: consumes it.
    bool beginArray();
    // True when another element of the innermost array follows (the cursor
    // at it); false at its ']' (consumed) or on failure.
    bool nextElement();

    // The next value, of that kind only.
    bool readString(QString* out);
    bool readBool(bool* out);
    // An integer written as a JSON string ("123") or number (123), at most
    // 15 digits, as Drive writes its 64-bit numbers.
    bool readInt64(qint64* out);
    // Any value, checked as strictly as the rest.
    bool skipValue();
    // Nothing but whitespace is left; true also for the end of input.
    bool atEnd();

private:
    bool fail();
    // To the innermost level's next member or element, past its separator:
    // true with one ahead, false at the level's end (consumed) or on failure.
    bool nextItem(bool inObject);
    void skipSpace();
    bool consume(char c);
    bool open(char c, bool isObject);
    // Scans a string's body after its '"'; sets raw to its bytes and
    // escaped when it holds escapes.
    bool scanString(QByteArrayView* raw, bool* escaped, bool* ascii);
    bool decodeEscaped(QByteArrayView raw, QString* out);
    bool scanNumber(QByteArrayView* raw);
    bool literal(const char* word, qsizetype n);

    const char* p_;
    const char* end_;
    bool failed_ = false;
    int depth_ = 0;
    // Per open level: whether a member or element was read there yet.
    std::array<bool, kMaxDepth + 1> started_{};
    std::array<bool, kMaxDepth + 1> isObject_{};
};
