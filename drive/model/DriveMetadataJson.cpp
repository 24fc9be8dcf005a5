/*
 * Writes a file's insert metadata as compact JSON directly into a byte array, giving the same
 * bytes as the document built by DriveFile::toInsertJson. The member conditions and their sorted
 * order therefore have to stay in step with that method. Text goes through appendString, which
 * escapes it and converts UTF-16 to UTF-8 in one pass.
 */
#include "drive/model/DriveMetadataJson.h"

namespace {

// Expects 0 to 15 and gives lower case, as Qt does: 11 becomes 'b'.
char hexDigit(int v)
{
    return char(v < 10 ? '0' + v : 'a' + v - 10);
}

void appendEscapedCode(QByteArray* out, char16_t u)
{
    out->append("\\u");
    out->append(hexDigit((u >> 12) & 0xF));
    out->append(hexDigit((u >> 8) & 0xF));
    out->append(hexDigit((u >> 4) & 0xF));
    out->append(hexDigit(u & 0xF));
}

// A JSON string as Qt writes it: short escapes where there are some, \u00XX
// for other control characters, UTF-8 for the rest and \uXXXX for a lone
// surrogate.
void appendString(QByteArray* out, const QString& s)
{
    out->append('"');
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const char16_t* end = p + s.size();
    while (p < end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            switch (u) {
            case u'"': out->append("\\\""); break;
            case u'\\': out->append("\\\\"); break;
            case u'\b': out->append("\\b"); break;
            case u'\f': out->append("\\f"); break;
            case u'\n': out->append("\\n"); break;
            case u'\r': out->append("\\r"); break;
            case u'\t': out->append("\\t"); break;
            default:
                if (u < 0x20)
                    appendEscapedCode(out, u);
                else
                    out->append(char(u));
            }
        } else if (u < 0x800) {
            // Two bytes, with the top five bits in the lead byte: U+00E9 becomes C3 A9.
            out->append(char(0xC0 | (u >> 6)));
            out->append(char(0x80 | (u & 0x3F)));
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            // A pair has to be joined into one code point before encoding, and this test must come
            // before the one for lone surrogates. D83D DE00 becomes U+1F600, written as F0 9F 98
            // 80.
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            out->append(char(0xF0 | (c >> 18)));
            out->append(char(0x80 | ((c >> 12) & 0x3F)));
            out->append(char(0x80 | ((c >> 6) & 0x3F)));
            out->append(char(0x80 | (c & 0x3F)));
        } else if (QChar::isSurrogate(u)) {
            appendEscapedCode(out, u);
        } else {
            out->append(char(0xE0 | (u >> 12)));
            out->append(char(0x80 | ((u >> 6) & 0x3F)));
            out->append(char(0x80 | (u & 0x3F)));
        }
    }
    out->append('"');
}

} // namespace

QByteArray driveInsertJson(const DriveFile& file)
{
    // Members in the order the document writes them: sorted by key.
    QByteArray out;
    // Only an estimate to avoid regrowing: a UTF-16 unit takes up to three bytes as UTF-8. Escapes
    // can need more, and the array then grows by itself.
    out.reserve(64 + 3 * (file.title.size() + file.description.size()) + 40 * file.parents.size());
    out.append('{');
    if (!file.description.isNull()) {
        out.append("\"description\":");
        appendString(&out, file.description);
        // Each optional member writes its own trailing comma. That works because title is always
        // written and sorts last, so no comma is left before the closing brace.
        out.append(',');
    }
    if (!file.mimeType.isEmpty()) {
        out.append("\"mimeType\":");
        appendString(&out, file.mimeType);
        out.append(',');
    }
    if (file.modifiedDate.isValid()) {
        out.append("\"modifiedDate\":");
        appendString(&out, formatDriveDate(file.modifiedDate));
        out.append(',');
    }
    if (!file.parents.isEmpty()) {
        out.append("\"parents\":[");
        for (qsizetype i = 0; i < file.parents.size(); ++i) {
            // The comma goes before every parent but the first: ids a and b give
            // [{"id":"a"},{"id":"b"}].
            out.append(i ? ",{\"id\":" : "{\"id\":");
            appendString(&out, file.parents[i]);
            out.append('}');
        }
        out.append("],");
    }
    out.append("\"title\":");
    appendString(&out, file.title);
    out.append('}');
    return out;
}
