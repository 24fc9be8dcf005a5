// The picture markers in EXIF tag 270 (ImageDescription) of JPEG data. The
// EXIF block is read and rebuilt with libexif (from its module, ExifCalls.h);
// the JPEG segments around it are copied byte for byte, so the picture is
// never re-encoded.

#include "toolkit/text/ExifCalls.h"
#include "toolkit/text/FunctionText.h"
#include "platform/core/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <cstring>

namespace {

struct Segment {
    qsizetype start = -1;  // offset of the 0xFF marker byte
    qsizetype length = 0;  // whole segment with marker and length bytes
};

struct JpegLayout {
    bool ok = false;
    Segment exif;          // the APP1 "Exif" segment, when there is one
    Segment firstApp0;     // an APP0 right after SOI, when there is one
};

const char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

quint8 byteAt(const QByteArray& d, qsizetype i)
{
    return quint8(d[i]);
}

// Walks the segments up to the start of the scan; ok false when the data is
// not a JPEG or a segment runs past the end.
JpegLayout scanJpeg(const QByteArray& d)
{
    JpegLayout l;
    if (d.size() < 4 || byteAt(d, 0) != 0xFF || byteAt(d, 1) != 0xD8)
        return l;
    qsizetype pos = 2;
    bool first = true;
    while (pos + 1 < d.size()) {
        if (byteAt(d, pos) != 0xFF)
            return l;
        qsizetype m = pos + 1;
        while (m < d.size() && byteAt(d, m) == 0xFF) // fill bytes
            ++m;
        if (m >= d.size())
            return l;
        const quint8 marker = byteAt(d, m);
        if (marker == 0xDA || marker == 0xD9) {
            l.ok = true;
            return l;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos = m + 1;
            continue;
        }
        if (m + 2 >= d.size())
            return l;
        const qsizetype len = (qsizetype(byteAt(d, m + 1)) << 8) | byteAt(d, m + 2);
        if (len < 2 || m + 1 + len > d.size())
            return l;
        const Segment seg{pos, m + 1 + len - pos};
        if (marker == 0xE1 && l.exif.start < 0 && len >= 8
            && std::memcmp(d.constData() + m + 3, kExifHeader, sizeof kExifHeader) == 0)
            l.exif = seg;
        if (marker == 0xE0 && first)
            l.firstApp0 = seg;
        first = false;
        pos = m + 1 + len;
    }
    // No scan: metadata only (or truncated); still usable for reading.
    l.ok = true;
    return l;
}

// The APP1 payload (starting with "Exif\0\0") of a segment.
QByteArray payload(const QByteArray& d, const Segment& s)
{
    return d.mid(s.start + 4, s.length - 4);
}

ExifData* loadExif(const ExifCalls* ex, const QByteArray& exifPayload)
{
    ExifData* ed = ex->exif_data_new();
    if (!ed)
        return nullptr;
    // Keep the block as it is: no added or "fixed" entries.
    ex->exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    if (!exifPayload.isEmpty())
        ex->exif_data_load_data(ed, reinterpret_cast<const unsigned char*>(exifPayload.constData()),
                                unsigned(exifPayload.size()));
    return ed;
}

} // namespace

QString FunctionText::getImageExifUserComment(const QByteArray& jpeg) const
{
    if (jpeg.isEmpty())
        return QString();
    const JpegLayout l = scanJpeg(jpeg);
    if (!l.ok || l.exif.start < 0)
        return QString();
    const ExifCalls* ex = ExifModule::calls();
    if (!ex)
        return QString();
    ExifData* ed = loadExif(ex, payload(jpeg, l.exif));
    if (!ed)
        return QString();
    QString value;
    if (ExifEntry* e = ex->exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_IMAGE_DESCRIPTION)) {
        if (e->data && e->size > 0) {
            const auto* p = reinterpret_cast<const char*>(e->data);
            value = QString::fromUtf8(p, qsizetype(strnlen(p, e->size)));
        } else {
            value = QLatin1String("");
        }
    }
    ex->exif_data_unref(ed);
    return value;
}

QByteArray FunctionText::setExifUserCommentWithImageData(const QByteArray& jpeg, const QString& comment) const
{
    if (jpeg.isEmpty() || comment.isEmpty())
        return QByteArray();
    const JpegLayout l = scanJpeg(jpeg);
    if (!l.ok)
        return QByteArray();
    const ExifCalls* ex = ExifModule::calls();
    if (!ex)
        return QByteArray();
    ExifData* ed = loadExif(ex, l.exif.start >= 0 ? payload(jpeg, l.exif) : QByteArray());
    if (!ed)
        return QByteArray();

    ExifContent* ifd0 = ed->ifd[EXIF_IFD_0];
    if (ExifEntry* old = ex->exif_content_get_entry(ifd0, EXIF_TAG_IMAGE_DESCRIPTION))
        ex->exif_content_remove_entry(ifd0, old);
    const QByteArray text = comment.toUtf8();
    ExifMem* mem = ex->exif_mem_new_default();
    ExifEntry* e = ex->exif_entry_new_mem(mem);
    bool ok = e != nullptr;
    if (ok) {
        e->data = static_cast<unsigned char*>(ex->exif_mem_alloc(mem, ExifLong(text.size() + 1)));
        ok = e->data != nullptr;
    }
    if (ok) {
        std::memcpy(e->data, text.constData(), size_t(text.size()));
        e->data[text.size()] = 0;
        e->size = unsigned(text.size() + 1);
        e->components = static_cast<unsigned long>(text.size() + 1);
        e->format = EXIF_FORMAT_ASCII;
        e->tag = EXIF_TAG_IMAGE_DESCRIPTION;
        ex->exif_content_add_entry(ifd0, e);
    }
    if (e)
        ex->exif_entry_unref(e);
    ex->exif_mem_unref(mem);

    unsigned char* block = nullptr;
    unsigned int blockSize = 0;
    if (ok)
        ex->exif_data_save_data(ed, &block, &blockSize);
    ex->exif_data_unref(ed);
    // One APP1 segment holds at most 65533 bytes of payload.
    if (!ok || !block || blockSize == 0 || blockSize > 65533) {
        std::free(block);
        return QByteArray();
    }
    QByteArray segment;
    segment.reserve(int(blockSize) + 4);
    segment.append(char(0xFF)).append(char(0xE1));
    segment.append(char(((blockSize + 2) >> 8) & 0xFF)).append(char((blockSize + 2) & 0xFF));
    segment.append(reinterpret_cast<const char*>(block), qsizetype(blockSize));
    std::free(block);

    QByteArray out;
    out.reserve(jpeg.size() + segment.size());
    if (l.exif.start >= 0) {
        out = jpeg.left(l.exif.start) + segment + jpeg.mid(l.exif.start + l.exif.length);
    } else {
        const qsizetype at = l.firstApp0.start >= 0 ? l.firstApp0.start + l.firstApp0.length : 2;
        out = jpeg.left(at) + segment + jpeg.mid(at);
    }
    return out;
}

void FunctionText::setExifUserCommentWithImagePath(const QString& path, const QString& comment) const
{
    if (comment.isEmpty())
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = in.readAll();
    in.close();
    if (data.isEmpty())
        return;
    const QByteArray marked = setExifUserCommentWithImageData(data, comment);
    if (marked.isEmpty())
        return;
    // Replaced in one step: a failed write leaves the old picture, never half a file.
    QSaveFile out(path);
    if (out.open(WholeFile::kWriteMode) && out.write(marked) == marked.size())
        out.commit();
}
