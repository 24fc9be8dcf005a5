// An upload's multipart body as the Wi-Fi page's server reads it: the
// boundary from a Content-Type line, then the body fed in pieces whose sizes
// the input chooses, every part's name, file name and data touched.

#include "FuzzSupport.h"

#include "platform/httpserver/MultipartReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    if (size < 2)
        return 0;
    // First byte: the piece size; up to the first newline: the Content-Type.
    const size_t piece = size_t(data[0]) + 1;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QByteArray type = newline < 0 ? QByteArray("multipart/form-data; boundary=b") : rest.left(newline);
    const QByteArray body = newline < 0 ? rest : rest.mid(newline + 1);
    const QByteArray boundary = MultipartReader::boundaryOf(type);
    if (boundary.isEmpty())
        return 0;
    size_t seen = 0;
    MultipartReader::Handlers handlers;
    handlers.begin = [&](const MultipartReader::Part& part) {
        seen += size_t(part.name.size() + part.fileName.size());
        return true;
    };
    handlers.data = [&](const char* bytes, size_t n) {
        if (n > 0)
            seen += size_t(bytes[0] + bytes[n - 1]);
        return true;
    };
    handlers.end = [] { return true; };
    MultipartReader reader(boundary, std::move(handlers));
    for (qsizetype at = 0; at < body.size(); at += qsizetype(piece)) {
        const size_t n = qMin(piece, size_t(body.size() - at));
        if (!reader.feed(body.constData() + at, n))
            break;
    }
    (void)reader.finished();
    (void)reader.error();
    return seen == size_t(-1);
}
