// An upload's multipart body as the Wi-Fi page's server reads it: the
// boundary from a Content-Type line, then the body fed whole and again in
// pieces whose sizes the input chooses. The reader takes any cut of the body:
// both readings must give the same parts, the same bytes and the same end.

#include "FuzzSupport.h"

#include "platform/httpserver/MultipartReader.h"

#include <string>

namespace {

// Everything a reading gave, as one transcript.
struct Reading {
    std::string events;
    bool ok = true;
    bool finished = false;
};

Reading read(const QByteArray& boundary, const QByteArray& body, const QByteArray& cuts)
{
    Reading r;
    MultipartReader::Handlers handlers;
    handlers.begin = [&](const MultipartReader::Part& part) {
        r.events += "<" + part.name.toStdString() + "|" + part.fileName.toStdString() + "|"
            + (part.hasFileName ? "f" : "-") + ">";
        return true;
    };
    handlers.data = [&](const char* bytes, size_t n) {
        r.events.append(bytes, n);
        return true;
    };
    handlers.end = [&] {
        r.events += "</>";
        return true;
    };
    MultipartReader reader(boundary, std::move(handlers));
    qsizetype at = 0;
    for (qsizetype i = 0; at < body.size(); ++i) {
        // Piece sizes cycle through the cut bytes; none: the body whole.
        const qsizetype n = cuts.isEmpty() ? body.size() : qsizetype(quint8(cuts[i % cuts.size()])) + 1;
        const qsizetype take = qMin(n, body.size() - at);
        if (!reader.feed(body.constData() + at, size_t(take))) {
            r.ok = false;
            break;
        }
        at += take;
    }
    r.finished = reader.finished();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    // Up to the first newline: the piece sizes (one byte each, at most 16);
    // to the second: the Content-Type; the rest: the body.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype first = input.indexOf('\n');
    if (first < 0)
        return 0;
    const QByteArray cuts = input.left(qMin<qsizetype>(first, 16));
    const qsizetype second = input.indexOf('\n', first + 1);
    const QByteArray type = second < 0 ? QByteArray("multipart/form-data; boundary=b") : input.mid(first + 1, second - first - 1);
    const QByteArray body = second < 0 ? input.mid(first + 1) : input.mid(second + 1);
    const QByteArray boundary = MultipartReader::boundaryOf(type);
    if (boundary.isEmpty())
        return 0;
    const Reading whole = read(boundary, body, {});
    const Reading pieces = read(boundary, body, cuts.isEmpty() ? QByteArray(1, '\0') : cuts);
    if (whole.ok != pieces.ok || whole.finished != pieces.finished)
        abort();
    // A failed reading may stop at a different byte, but what it handed on
    // before is the same.
    if (whole.ok && whole.events != pieces.events)
        abort();
    return 0;
}
