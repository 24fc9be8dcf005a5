/*
 * Writes and checks a comment segment that ties a JPEG to the MD5 of the bytes it came from. Both
 * directions go through layoutOf, which walks the header segments, and restDigest, which hashes
 * what lies outside the record and the EXIF blocks. stamp drops an old record, hashes the rest and
 * inserts a new one; cameAs hashes again and returns the origin only when the digests agree.
 * Because the record is left out of its own digest, inserting it does not change the value it
 * holds.
 */
#include "toolkit/text/PictureOrigin.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr char kTag[] = "VQ-ORIGIN ";
constexpr int kTagLength = int(sizeof kTag) - 1;

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool isHex32(const QString& s)
{
    if (s.size() != 32)
        return false;
    for (const QChar c : s)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return true;
}

struct Segment {
    qsizetype at = -1;     // its marker's offset
    qsizetype length = 0;  // marker included
};

// The record's segment, and where a new one goes: after the application
// segments that open the file (JFIF, EXIF), before anything else. at -1 for
// a file that is no JPEG.
struct Layout {
    qsizetype insertAt = -1;
    Segment record;
    QList<Segment> exif;   // EXIF blocks: a marker written into one leaves the picture as it was
};

// Walks from segment to segment after the two opening bytes, and stops at the first one that does
// not fit in the data. Offsets hold only for these exact bytes: any insertion or removal calls for
// a new walk.
Layout layoutOf(const QByteArray& jpeg)
{
    Layout l;
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return l;
    qsizetype i = 2;
    bool leading = true;
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xFF) {
        const uchar marker = uchar(jpeg[i + 1]);
        // Start of scan or a marker without a length: the header ends.
        if (marker == 0xDA || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xFF)
            break;
        // The big-endian length counts its own two bytes but not the two marker bytes, so a
        // segment at 2 with length 16 ends at 20. A length below 2 cannot be valid.
        const qsizetype length = (qsizetype(uchar(jpeg[i + 2])) << 8) | uchar(jpeg[i + 3]);
        if (length < 2 || i + 2 + length > jpeg.size())
            break;
        const bool app = marker >= 0xE0 && marker <= 0xEF;
        if (leading && !app) {
            l.insertAt = i;
            leading = false;
        }
        // The length test keeps the tag comparison inside this segment; the first record found is
        // the one used.
        if (marker == 0xFE && length - 2 >= kTagLength && jpeg.mid(i + 4, kTagLength) == kTag && l.record.at < 0)
            l.record = {i, 2 + length};
        if (marker == 0xE1 && length >= 8 && jpeg.mid(i + 4, 6) == QByteArray("Exif\0\0", 6))
            l.exif.append({i, 2 + length});
        i += 2 + length;
    }
    // Only application segments were seen, so a record goes where the walk stopped.
    if (leading)
        l.insertAt = i;
    return l;
}

// The MD5 of the picture without the record and the EXIF blocks.
QString restDigest(const QByteArray& jpeg, const Layout& l)
{
    QList<Segment> skip = l.exif;
    if (l.record.at >= 0)
        skip.append(l.record);
    // The record may stand before or after an EXIF block, and the loop below needs rising offsets
    // to cut the gaps between them.
    std::sort(skip.begin(), skip.end(), [](const Segment& a, const Segment& b) { return a.at < b.at; });
    QCryptographicHash hash(QCryptographicHash::Md5);
    qsizetype from = 0;
    for (const Segment& s : skip) {
        hash.addData(QByteArrayView(jpeg).sliced(from, s.at - from));
        from = s.at + s.length;
    }
    hash.addData(QByteArrayView(jpeg).sliced(from));
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

namespace PictureOrigin {

QString cameAs(const QByteArray& jpeg)
{
    const Layout l = layoutOf(jpeg);
    if (l.record.at < 0)
        return {};
    // Skips marker, length and tag, 14 bytes in all. A record of 79 bytes leaves 65: two digests
    // of 32 and the space between them.
    const QByteArray payload = jpeg.mid(l.record.at + 4 + kTagLength, l.record.length - 4 - kTagLength);
    const QList<QByteArray> parts = payload.split(' ');
    if (parts.size() != 2)
        return {};
    const QString origin = QString::fromLatin1(parts.at(0));
    const QString rest = QString::fromLatin1(parts.at(1));
    if (!isHex32(origin) || !isHex32(rest))
        return {};
    return restDigest(jpeg, l) == rest ? origin : QString();
}

QString cameAsFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return cameAs(f.readAll());
}

bool stamp(const QString& path, const QString& cameAsMd5)
{
    // isHex32 takes lower-case letters only, so upper-case input is folded first.
    const QString origin = cameAsMd5.toLower();
    if (!isHex32(origin))
        return false;
    QByteArray jpeg;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        jpeg = f.readAll();
    }
    if (md5Hex(jpeg) == origin)
        return true;
    Layout l = layoutOf(jpeg);
    if (l.insertAt < 0)
        return true;
    // The old record goes first, and the layout is taken again because its removal can shift the
    // later segments and insertAt.
    if (l.record.at >= 0) {
        jpeg.remove(l.record.at, l.record.length);
        l = layoutOf(jpeg);
    }
    const QByteArray payload = QByteArray(kTag) + origin.toLatin1() + ' ' + restDigest(jpeg, l).toLatin1();
    QByteArray segment("\xFF\xFE", 2);
    // The payload is 10 + 32 + 1 + 32 = 75 bytes, so the length field holds 77.
    const qsizetype length = payload.size() + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    jpeg.insert(l.insertAt, segment);
    // The new bytes replace the file only at commit; a failure before that leaves the old picture
    // in place.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size() && out.commit();
}

} // namespace PictureOrigin
