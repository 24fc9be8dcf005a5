/*
 * Turns a password into three running keys, then XORs data in place with bytes drawn from them.
 * Each plain byte feeds back into the keys, so one object serves one entry, front to back: header
 * first, then the compressed bytes, in pieces of any size.
 */
#include "toolkit/text/ZipCipher.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace {

const z_crc_t* crcTable()
{
    static const z_crc_t* table = get_crc_table();
    return table;
}

// A bare CRC-32 table step, without the inversions before and after that zlib's crc32() applies.
inline uint32_t crcStep(uint32_t crc, uint8_t b)
{
    return uint32_t(crcTable()[(crc ^ b) & 0xff]) ^ (crc >> 8);
}

} // namespace

ZipCipher::ZipCipher(const QByteArray& password)
{
    for (char c : password)
        update(uint8_t(c));
}

void ZipCipher::update(uint8_t plain)
{
    k0_ = crcStep(k0_, plain);
    k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
    k2_ = crcStep(k2_, uint8_t(k1_ >> 24));
}

// Both loops keep the keys and the table in locals: the stream is byte-serial,
// so the per-byte cost is all there is to win.
void ZipCipher::encrypt(char* data, qsizetype n)
{
    const z_crc_t* table = crcTable();
    uint32_t k0 = k0_, k1 = k1_, k2 = k2_;
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t plain = uint8_t(data[i]);
        // The product cannot overflow: at most 65535 * 65534, just under 2^32. A k2 of 0x34567890
        // gives t = 0x7892 and stream byte 0xAB.
        const uint32_t t = (k2 | 2) & 0xffff;
        data[i] = char(plain ^ uint8_t((t * (t ^ 1)) >> 8));
        k0 = uint32_t(table[(k0 ^ plain) & 0xff]) ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = uint32_t(table[(k2 ^ (k1 >> 24)) & 0xff]) ^ (k2 >> 8);
    }
    k0_ = k0, k1_ = k1, k2_ = k2;
}

void ZipCipher::decrypt(char* data, qsizetype n)
{
    const z_crc_t* table = crcTable();
    uint32_t k0 = k0_, k1 = k1_, k2 = k2_;
    for (qsizetype i = 0; i < n; ++i) {
        const uint32_t t = (k2 | 2) & 0xffff;
        // The keys take the recovered plain byte, not the cipher byte, to stay in step with
        // encrypt.
        const uint8_t plain = uint8_t(data[i]) ^ uint8_t((t * (t ^ 1)) >> 8);
        data[i] = char(plain);
        k0 = uint32_t(table[(k0 ^ plain) & 0xff]) ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = uint32_t(table[(k2 ^ (k1 >> 24)) & 0xff]) ^ (k2 >> 8);
    }
    k0_ = k0, k1_ = k1, k2_ = k2;
}

QByteArray ZipCipher::makeHeader(uint8_t checkByte)
{
    QByteArray header(kHeaderSize, '\0');
    QRandomGenerator* rng = QRandomGenerator::system();
    for (int i = 0; i < kHeaderSize - 1; ++i)
        header[i] = char(rng->bounded(256));
    header[kHeaderSize - 1] = char(checkByte);
    // This moves the keys on 12 bytes, ready for the entry's data.
    encrypt(header.data(), header.size());
    return header;
}
