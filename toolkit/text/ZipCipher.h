#pragma once
// The zip format's traditional (PKWARE) encryption: three 32-bit keys stirred
// by the password and by every plain byte. Weak by today's measure, but it is
// what `zip -P` and `unzip -P` speak, and archives must open with both.
//
// An encrypted entry's data is a 12-byte header (11 random bytes and a check
// byte) followed by the compressed bytes, all through the same key stream.

#include <QByteArray>

#include <cstdint>

class ZipCipher {
public:
    static constexpr int kHeaderSize = 12;

    // Keys set up from the password's bytes (ASCII for our archives).
    explicit ZipCipher(const QByteArray& password);

    // In place; the key stream moves on by n bytes either way.
    void encrypt(char* data, qsizetype n);
    void decrypt(char* data, qsizetype n);

    // The 12-byte header of a new entry: 11 random bytes from the system's
    // source and the check byte, already encrypted.
    QByteArray makeHeader(uint8_t checkByte);

    // The check byte a reader compares with the last decrypted header byte:
    // the CRC's high byte, or, for an entry whose sizes and CRC follow its
    // data (general purpose bit 3, as `zip -P` writes), the high byte of the
    // DOS modification time.
    static uint8_t checkByte(uint32_t crc, uint16_t dosTime, bool dataDescriptor)
    {
        return dataDescriptor ? uint8_t(dosTime >> 8) : uint8_t(crc >> 24);
    }

private:
    void update(uint8_t plain);
    uint8_t streamByte() const
    {
        const uint32_t t = (k2_ | 2) & 0xffff;
        return uint8_t((t * (t ^ 1)) >> 8);
    }

    uint32_t k0_ = 0x12345678;
    uint32_t k1_ = 0x23456789;
    uint32_t k2_ = 0x34567890;
};
