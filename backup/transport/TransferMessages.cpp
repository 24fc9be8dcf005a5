/*
 * Turns note headers and replies into fixed-size byte arrays and back, and checks that a received
 * header agrees with itself. headerFor() and check() apply the same block arithmetic, one to
 * announce a package and the other to verify the announcement, so a change to one needs the same
 * change in the other.
 */
#include "backup/transport/TransferMessages.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringView>
#include <QtEndian>

namespace TransferMessages {

QByteArray md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// Works by code point, so a surrogate pair stays whole. With 119 bytes collected, a 3-byte
// character would make 122, over the limit of 120, and the title ends at 119.
QByteArray titleBytes(const QString& title)
{
    QByteArray out;
    const QList<uint> codePoints = title.toUcs4();
    for (uint cp : codePoints) {
        const QByteArray one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        if (out.size() + one.size() > kMaxTitleBytes)
            break;
        out += one;
    }
    // A zero byte would end the title early on the other side.
    const qsizetype nul = out.indexOf('\0');
    return nul < 0 ? out : out.left(nul);
}

Header headerFor(const QByteArray& package, const QString& title)
{
    Header h;
    h.kind = kKindNote;
    h.md5 = md5(package);
    h.title = titleBytes(title);
    h.total = qint32(package.size());
    if (h.total <= kBlockSize) {
        h.blockSize = h.total;
        h.blockCount = 1;
    } else {
        h.blockSize = kBlockSize;
        // Rounds up: 2500 bytes give (2500 + 1023) / 1024 = 3 blocks.
        h.blockCount = (h.total + kBlockSize - 1) / kBlockSize;
    }
    return h;
}

QByteArray encode(const Header& h)
{
    // The zero fill ends and pads the title: at most 258 of its 259 bytes are copied. The field
    // runs from 17 to 275, which puts the integers at 276, 280 and 284.
    QByteArray out(kHeaderSize, '\0');
    char* p = out.data();
    p[0] = char(h.kind);
    memcpy(p + 1, h.md5.constData(), size_t(qMin<qsizetype>(16, h.md5.size())));
    memcpy(p + 17, h.title.constData(), size_t(qMin<qsizetype>(kTitleField - 1, h.title.size())));
    qToLittleEndian<qint32>(h.total, p + 276);
    qToLittleEndian<qint32>(h.blockSize, p + 280);
    qToLittleEndian<qint32>(h.blockCount, p + 284);
    return out;
}

Header decodeHeader(const QByteArray& data)
{
    Header h;
    // The default header has kind 0, which check() turns down.
    if (data.size() != kHeaderSize)
        return h;
    const char* p = data.constData();
    h.kind = quint8(p[0]);   // unsigned: 128 to 255 are not "below 2"
    h.md5 = data.mid(1, 16);
    const QByteArray field = data.mid(17, kTitleField);
    const qsizetype nul = field.indexOf('\0');
    h.title = nul < 0 ? field : field.left(nul);
    h.total = qFromLittleEndian<qint32>(p + 276);
    h.blockSize = qFromLittleEndian<qint32>(p + 280);
    h.blockCount = qFromLittleEndian<qint32>(p + 284);
    return h;
}

int check(const Header& h, qint64 maxTotal)
{
    if (h.kind != kKindNote)
        return kUnknownKind;
    if (h.total <= 0 || h.total > maxTotal)
        return kFailed;
    const qint64 size = h.total <= kBlockSize ? h.total : kBlockSize;
    // Computed in 64 bits, since a total near the int32 maximum plus 1023 would overflow.
    const qint64 count = h.total <= kBlockSize ? 1 : (qint64(h.total) + kBlockSize - 1) / kBlockSize;
    if (h.blockSize != size || h.blockCount != count)
        return kFailed;
    return kOk;
}

QByteArray reply(qint32 code, qint32 stage)
{
    QByteArray out(kReplySize, '\0');
    qToLittleEndian<qint32>(code, out.data());
    qToLittleEndian<qint32>(stage, out.data() + 4);
    return out;
}

// A wrong length yields -1 for both values, which matches no reply code or stage.
void decodeReply(const QByteArray& data, qint32* code, qint32* stage)
{
    *code = data.size() == kReplySize ? qFromLittleEndian<qint32>(data.constData()) : -1;
    *stage = data.size() == kReplySize ? qFromLittleEndian<qint32>(data.constData() + 4) : -1;
}

} // namespace TransferMessages
