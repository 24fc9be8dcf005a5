/*
 * Classifies numeric IP addresses from their bytes, with no name lookup. parse() turns the text
 * into a family and raw bytes, and the loopback and link-local tests look only at those. It treats
 * an IPv4-mapped IPv6 address as IPv4, while family() reports how the address was written. Text
 * that is not an address gives None or false, never an error.
 */
#include "platform/net/NetAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

// Bytes are in network order. IPv4 uses the first four; with family None they mean nothing.
struct Parsed {
    NetAddress::Family family = NetAddress::Family::None;
    unsigned char bytes[16] = {};
};

Parsed parse(const QString& text)
{
    Parsed p;
    QByteArray ascii = text.toLatin1();
    if (ascii.isEmpty() || ascii.size() > 100)
        return p;
    if (inet_pton(AF_INET, ascii.constData(), p.bytes) == 1) {
        p.family = NetAddress::Family::IPv4;
        return p;
    }
    const qsizetype zone = ascii.indexOf('%');
    // inet_pton() does not take a zone: "fe80::1%eth0" is cut to "fe80::1". A leading '%' is left
    // in and makes the text invalid.
    if (zone > 0)
        ascii.truncate(zone);
    if (inet_pton(AF_INET6, ascii.constData(), p.bytes) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(p.bytes, mapped, sizeof mapped) == 0) {
            // An IPv4 address in IPv6 clothes is judged as the IPv4 one.
            std::memmove(p.bytes, p.bytes + 12, 4);
            std::memset(p.bytes + 4, 0, 12);
            p.family = NetAddress::Family::IPv4;
            return p;
        }
        p.family = NetAddress::Family::IPv6;
    }
    return p;
}

} // namespace

namespace NetAddress {

Family family(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    unsigned char bytes[16];
    if (inet_pton(AF_INET, ascii.constData(), bytes) == 1)
        return Family::IPv4;
    return parse(text).family == Family::None ? Family::None : Family::IPv6;
}

bool isLoopback(const QString& text)
{
    const Parsed p = parse(text);
    if (p.family == Family::IPv4)
        return p.bytes[0] == 127;
    if (p.family == Family::IPv6) {
        static const unsigned char one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(p.bytes, one, sizeof one) == 0;
    }
    return false;
}

bool isLinkLocal(const QString& text)
{
    const Parsed p = parse(text);
    if (p.family == Family::IPv4)
        return p.bytes[0] == 169 && p.bytes[1] == 254;
    // Ten bits are fixed: all of the first byte and the top two of the second. So febf:: matches
    // (0xbf & 0xc0 is 0x80) and fec0:: does not.
    if (p.family == Family::IPv6)
        return p.bytes[0] == 0xfe && (p.bytes[1] & 0xc0) == 0x80;
    return false;
}

bool isLoopbackHost(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || isLoopback(host);
}

QString localHostName()
{
    // The zeroed extra byte is never offered to gethostname(), so the name is terminated even if
    // it was cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

} // namespace NetAddress
