#pragma once
// The messages of a note transfer between two peers: the 288-byte header
// that announces a package, the 8-byte reply, and the package's blocks of at
// most 1024 bytes. Integers are little-endian.
//
// Header: kind (1 byte, 1 = a note package), the package's MD5 (16 bytes),
// the title (259 bytes, UTF-8 ended and padded with zero bytes), total
// length, block size and block count (int32 each).

#include <QByteArray>
#include <QString>

namespace TransferMessages {

inline constexpr int kHeaderSize = 288;
inline constexpr int kReplySize = 8;
inline constexpr int kBlockSize = 1024;
inline constexpr int kTitleField = 259;
// Title bytes a header carries at most (cut at a character boundary).
inline constexpr int kMaxTitleBytes = 120;
inline constexpr quint8 kKindNote = 1;

// Reply codes.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;        // wrong length where a header was expected, or a header that does not add up
inline constexpr int kUnknownKind = 2;
inline constexpr int kNotImported = 3;   // after the last block: digest mismatch or failed import

struct Header {
    quint8 kind = 0;
    QByteArray md5;          // 16 raw bytes
    QByteArray title;        // UTF-8, without the zero bytes
    qint32 total = 0;
    qint32 blockSize = 0;
    qint32 blockCount = 0;

    QString titleText() const { return QString::fromUtf8(title); }
};

// The header of a package with this title.
Header headerFor(const QByteArray& package, const QString& title);
// At most kMaxTitleBytes of the title's UTF-8, never half a character.
QByteArray titleBytes(const QString& title);
QByteArray encode(const Header& header);
// data must be kHeaderSize bytes. The title is read up to its first zero byte.
Header decodeHeader(const QByteArray& data);

// kOk when the receiver can take the header; kUnknownKind for a kind other
// than 1; kFailed when the total is not within 1..maxTotal or block size and
// count do not agree with it.
int check(const Header& header, qint64 maxTotal);

QByteArray reply(qint32 code, qint32 stage);
// data must be kReplySize bytes.
void decodeReply(const QByteArray& data, qint32* code, qint32* stage);

// The MD5 digest of the data (16 raw bytes).
QByteArray md5(const QByteArray& data);

} // namespace TransferMessages
