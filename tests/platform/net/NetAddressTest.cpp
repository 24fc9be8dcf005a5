/*
 * Pins down how address texts are sorted into IPv4, IPv6 or neither, and which count as loopback
 * or link-local. Those checks use fixed texts, while the host name and interface tests read the
 * running machine and so expect only what holds on any normal one. The interface test also passes
 * the listed addresses back through the classifier.
 */
#include "platform/net/NetAddress.h"
#include "platform/net/NetInterfaces.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    NetAddress::Family family;
    bool loopback;
    bool linkLocal;
};

const AddressCase kAddresses[] = {
    {"127.0.0.1", NetAddress::Family::IPv4, true, false},
    {"127.200.3.4", NetAddress::Family::IPv4, true, false},
    {"::1", NetAddress::Family::IPv6, true, false},
    {"::ffff:127.0.0.1", NetAddress::Family::IPv6, true, false},
    {"192.168.1.20", NetAddress::Family::IPv4, false, false},
    {"169.254.10.1", NetAddress::Family::IPv4, false, true},
    {"fe80::1%eth0", NetAddress::Family::IPv6, false, true},
    {"febf::1", NetAddress::Family::IPv6, false, true},
    {"fec0::1", NetAddress::Family::IPv6, false, false},
    {"2001:db8::5", NetAddress::Family::IPv6, false, false},
    {"::", NetAddress::Family::IPv6, false, false},
    {"localhost", NetAddress::Family::None, false, false},
    {"127.0.0.1.example.org", NetAddress::Family::None, false, false},
    {"127.1", NetAddress::Family::None, false, false},
    {"", NetAddress::Family::None, false, false},
    {"1.2.3.4/8", NetAddress::Family::None, false, false},
    {"::1 ", NetAddress::Family::None, false, false},
};

TEST(NetAddress, NumericAddressesAreClassified)
{
    for (const AddressCase& c : kAddresses) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(NetAddress::family(text), c.family) << c.text;
        EXPECT_EQ(NetAddress::isLoopback(text), c.loopback) << c.text;
        EXPECT_EQ(NetAddress::isLinkLocal(text), c.linkLocal) << c.text;
    }
}

TEST(NetAddress, LoopbackHostsAreLocalhostAndLoopbackAddressesOnly)
{
    EXPECT_TRUE(NetAddress::isLoopbackHost(QStringLiteral("localhost")));
    EXPECT_TRUE(NetAddress::isLoopbackHost(QStringLiteral("LocalHost")));
    EXPECT_TRUE(NetAddress::isLoopbackHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(NetAddress::isLoopbackHost(QStringLiteral("::1")));
    // The whole name must match; a test for the prefix alone would take this remote host for the
    // local one.
    EXPECT_FALSE(NetAddress::isLoopbackHost(QStringLiteral("localhost.example.org")));
    EXPECT_FALSE(NetAddress::isLoopbackHost(QStringLiteral("10.0.0.1")));
    EXPECT_FALSE(NetAddress::isLoopbackHost(QString()));
}

TEST(NetAddress, TheHostNameIsTheKernels)
{
    EXPECT_FALSE(NetAddress::localHostName().isEmpty());
}

TEST(NetInterfaces, TheLoopbackInterfaceIsListedWithItsAddress)
{
    const QList<NetInterface> all = NetInterfaces::all();
    // Points into the list above, which stays unchanged until the test ends.
    const NetInterface* lo = nullptr;
    for (const NetInterface& i : all)
        if (i.loopback)
            lo = &i;
    // Stops here if no loopback interface was found, before the pointer is used.
    ASSERT_NE(lo, nullptr);
    EXPECT_TRUE(lo->up);
    EXPECT_TRUE(lo->ipv4.contains(QStringLiteral("127.0.0.1")));
    for (const NetInterface& i : all) {
        for (const QString& a : i.ipv4)
            EXPECT_EQ(NetAddress::family(a), NetAddress::Family::IPv4) << qPrintable(a);
        for (const QString& a : i.ipv6)
            EXPECT_EQ(NetAddress::family(a), NetAddress::Family::IPv6) << qPrintable(a);
    }
}

} // namespace
