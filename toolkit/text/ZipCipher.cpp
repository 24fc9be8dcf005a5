#include "toolkit/text/ZipCipher.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace {

const z_crc_t* crcTable()
{
    static const z_crc_t* table = get_crc_table();
    return table;
}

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

void ZipCipher::encrypt(char* data, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t plain = uint8_t(data[i]);
        data[i] = char(plain ^ streamByte());
        update(plain);
    }
}

void ZipCipher::decrypt(char* data, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t plain = uint8_t(data[i]) ^ streamByte();
        data[i] = char(plain);
        update(plain);
    }
}

QByteArray ZipCipher::makeHeader(uint8_t checkByte)
{
    QByteArray header(kHeaderSize, '\0');
    QRandomGenerator* rng = QRandomGenerator::system();
    for (int i = 0; i < kHeaderSize - 1; ++i)
        header[i] = char(rng->bounded(256));
    header[kHeaderSize - 1] = char(checkByte);
    encrypt(header.data(), header.size());
    return header;
}
