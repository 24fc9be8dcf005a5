/*
 * Turns bytes into Base64 text and back. Encoding walks the input three bytes at a time and looks
 * up four characters per step; decoding maps each character to six bits and collects them until a
 * whole byte can be taken out.
 */
#include "toolkit/controls/services/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

namespace Base64 {

QString encode(const QByteArray& data)
{
    return encodeWithLineLength(data, 0);
}

QString encodeWithLineLength(const QByteArray& data, int lineLength)
{
    QString out;
    // Groups are rounded up, so 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4 + (lineLength > 0 ? data.size() / qMax(1, lineLength) + 1 : 0));
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    int sinceBreak = 0;
    for (qsizetype i = 0; i < n; i += 3) {
        // Tested before a group is written, so the text never ends in a break and groups stay
        // whole: a lineLength of 10 breaks after 12 characters.
        if (lineLength > 0 && sinceBreak >= lineLength) {
            out += QLatin1Char('\n');
            sinceBreak = 0;
        }
        const unsigned b0 = in[i];
        const unsigned b1 = i + 1 < n ? in[i + 1] : 0;
        const unsigned b2 = i + 2 < n ? in[i + 2] : 0;
        out += QLatin1Char(kAlphabet[b0 >> 2]);
        out += QLatin1Char(kAlphabet[((b0 & 0x3) << 4) | (b1 >> 4)]);
        out += i + 1 < n ? QLatin1Char(kAlphabet[((b1 & 0xF) << 2) | (b2 >> 6)]) : QLatin1Char('=');
        out += i + 2 < n ? QLatin1Char(kAlphabet[b2 & 0x3F]) : QLatin1Char('=');
        sinceBreak += 4;
    }
    return out;
}

QByteArray decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('='))
            break;
        const int v = sextet(ch.unicode());
        if (v < 0)
            continue;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        // For "TQ" acc is 19 * 64 + 16 = 1232 with 12 bits; shifting by 4 gives 77, 'M', and the
        // four bits left over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace Base64
