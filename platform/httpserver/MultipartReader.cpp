/*
 * Splits a multipart body into parts with a state machine that feed() drives: Body searches for
 * the delimiter, AfterDelimiter reads the rest of the boundary line, Headers collects a part's
 * head, and then Body follows again until a closing boundary leads to Done. When a piece ends in
 * the middle of something undecided, the undecided bytes go to carry_ and are put in front of the
 * next piece. Handlers run inside feed() in the order begin, data, end; a malformed body or a
 * handler returning false leads to Failed, which is final.
 */
#include "platform/httpserver/MultipartReader.h"

#include <QList>

#include <cstring>

namespace {

// Bounds a part's head, and with it how much carry_ can hold while the blank line that ends the
// head has not come.
constexpr size_t kMaxHeaderBytes = 16 * 1024;
constexpr size_t kMaxBoundaryBlanks = 64;

// The value of `key=` in a header's parameters: quoted (up to the next
// quote, backslashes kept, as browsers send Windows paths) or a bare token.
bool parameter(const QByteArray& header, const QByteArray& key, QByteArray* value)
{
    qsizetype at = 0;
    for (;;) {
        at = header.indexOf(key + '=', at);
        if (at < 0)
            return false;
        // Only at the start of a parameter: after ";" and spaces.
        qsizetype before = at - 1;
        // Looking for name= also hits the tail of filename=. There the byte before is "e", not
        // ";", so the search goes on behind that hit.
        while (before >= 0 && (header[before] == ' ' || header[before] == '\t'))
            --before;
        if (before >= 0 && header[before] == ';')
            break;
        at += key.size();
    }
    qsizetype start = at + key.size() + 1;
    if (start < header.size() && header[start] == '"') {
        const qsizetype close = header.indexOf('"', start + 1);
        if (close < 0)
            return false;
        *value = header.mid(start + 1, close - start - 1);
        return true;
    }
    // A bare value runs to the next ";" or, without one, to the end of the header.
    qsizetype stop = header.indexOf(';', start);
    *value = header.mid(start, stop < 0 ? -1 : stop - start).trimmed();
    return true;
}

} // namespace

QByteArray MultipartReader::boundaryOf(const QByteArray& contentType)
{
    const qsizetype semi = contentType.indexOf(';');
    if (semi < 0 || contentType.left(semi).trimmed().toLower() != "multipart/form-data")
        return {};
    // Parameter names are case-insensitive, values are not.
    const QByteArray params = contentType.mid(semi);
    // The lower-cased copy only serves to find the position; it has the same length, so the index
    // also fits the original, whose value keeps its case.
    const qsizetype at = params.toLower().indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray value;
    // The name is put back in lower case because parameter() compares exactly. params still begins
    // with ";", which parameter() requires before a name.
    if (!parameter(params.left(at) + "boundary=" + params.mid(at + 9), "boundary", &value))
        return {};
    if (value.isEmpty() || value.size() > 200)
        return {};
    return value;
}

MultipartReader::MultipartReader(const QByteArray& boundary, Handlers handlers)
    : delimiter_("\r\n--" + boundary.toStdString()), handlers_(std::move(handlers))
{
    // The body's first boundary has no line break before it: read as if it had.
    carry_ = "\r\n";
}

bool MultipartReader::fail(const QString& why)
{
    // The first reason is kept; a later failure does not overwrite it.
    if (state_ != State::Failed)
        error_ = why;
    state_ = State::Failed;
    return false;
}

bool MultipartReader::handOn(const char* data, size_t size)
{
    if (!inPart_ || size == 0)
        return true;
    if (handlers_.data && !handlers_.data(data, size))
        return fail(QStringLiteral("stopped"));
    return true;
}

bool MultipartReader::feed(const char* data, size_t size)
{
    std::string buffer;
    const char* p = data;
    size_t left = size;
    // The kept bytes are moved to a local buffer, so carry_ can be refilled below from p without
    // overlapping itself. With nothing kept, the caller's data is read in place.
    if (!carry_.empty()) {
        buffer = std::move(carry_);
        carry_.clear();
        buffer.append(data, size);
        p = buffer.data();
        left = buffer.size();
    }
    while (left > 0) {
        switch (state_) {
        case State::Failed:
            return false;
        case State::Done:
            return true;   // the epilogue is ignored
        case State::Body: {
            const void* hit = memmem(p, left, delimiter_.data(), delimiter_.size());
            if (!hit) {
                // Keep back what could be the start of a delimiter.
                const size_t keep = std::min(left, delimiter_.size() - 1);
                // With boundary B the delimiter has 5 bytes, so up to 4 stay back. Of "xy\r\n-"
                // only "x" is handed on; if the next piece is "-B", the joined "y\r\n--B" yields
                // "y" and then the delimiter.
                if (!handOn(p, left - keep))
                    return false;
                carry_.assign(p + left - keep, keep);
                return true;
            }
            const size_t at = size_t(static_cast<const char*>(hit) - p);
            if (!handOn(p, at))
                return false;
            // False at the delimiter that opens the first part, so end() is called only for a part
            // that had its begin(). A body cut off inside a part never gets that part's end().
            if (inPart_) {
                inPart_ = false;
                if (handlers_.end && !handlers_.end())
                    return fail(QStringLiteral("stopped"));
            }
            p += at + delimiter_.size();
            left -= at + delimiter_.size();
            state_ = State::AfterDelimiter;
            break;
        }
        case State::AfterDelimiter: {
            // "--" closes the body; else optional blanks, then a line break.
            if (left < 2) {
                carry_.assign(p, left);
                return true;
            }
            if (p[0] == '-' && p[1] == '-') {
                state_ = State::Done;
                return true;
            }
            // Blanks are bounded the same way however the body is cut, so a
            // reading never depends on where the pieces break.
            size_t i = 0;
            while (i < left && (p[i] == ' ' || p[i] == '\t'))
                ++i;
            // Checked before asking for more data, so a run of blanks cannot make carry_ grow from
            // piece to piece.
            if (i > kMaxBoundaryBlanks)
                return fail(QStringLiteral("malformed boundary line"));
            // The line break is not whole yet. The blanks are kept too, and the next call scans
            // the line again from its start.
            if (i + 2 > left) {
                carry_.assign(p, left);
                return true;
            }
            if (p[i] != '\r' || p[i + 1] != '\n')
                return fail(QStringLiteral("malformed boundary line"));
            p += i + 2;
            left -= i + 2;
            state_ = State::Headers;
            break;
        }
        case State::Headers: {
            const void* hit = nullptr;
            size_t headLen = 0;
            if (left < 2) {
                carry_.assign(p, left);
                return true;
            }
            // Needs its own test because the search below wants two line breaks in a row, and a
            // head with no lines has just one.
            if (p[0] == '\r' && p[1] == '\n') {
                hit = p;   // a part without any header line
            } else {
                hit = memmem(p, left, "\r\n\r\n", 4);
                headLen = hit ? size_t(static_cast<const char*>(hit) - p) : left;
            }
            if (!hit) {
                if (left > kMaxHeaderBytes)
                    return fail(QStringLiteral("part header too long"));
                carry_.assign(p, left);
                return true;
            }
            // The same limit for a head whose end was found, as when it arrives in one large
            // piece.
            if (headLen > kMaxHeaderBytes)
                return fail(QStringLiteral("part header too long"));
            if (!readHeaders(std::string(p, headLen)))
                return false;
            // Steps over the head and its ending: a 4-byte head "A: b" takes 8 bytes, an empty one
            // just its 2-byte line break.
            const size_t skip = headLen == 0 ? 2 : headLen + 4;
            p += skip;
            left -= skip;
            state_ = State::Body;
            break;
        }
        }
    }
    return state_ != State::Failed;
}

bool MultipartReader::readHeaders(const std::string& head)
{
    Part part;
    // Splitting at "\n" leaves a "\r" on every line but the last, which is chopped below. Headers
    // other than Content-Disposition are passed over; without that one, the part begins with an
    // empty name.
    const QList<QByteArray> lines = QByteArray::fromStdString(head).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed().toLower() != "content-disposition")
            continue;
        const QByteArray value = line.mid(colon + 1);
        parameter(value, "name", &part.name);
        // True for filename="" as well, so a file field with no file chosen can be told from a
        // plain field though fileName is empty in both.
        part.hasFileName = parameter(value, "filename", &part.fileName);
    }
    // From here handOn() passes data on, until the next delimiter clears the flag.
    inPart_ = true;
    if (handlers_.begin && !handlers_.begin(part))
        return fail(QStringLiteral("stopped"));
    return true;
}
