// Finding each other: two directories on the fake DNS-SD network see each
// other and never themselves; the real Avahi client against a daemon when
// one answers on the system bus.

#include "platform/mdns/AvahiMdns.h"
#include "platform/mdns/FakeMdns.h"
#include "platform/peer/PeerDirectory.h"

#include "Eventually.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

QStringList names(const QList<PeerEntry>& peers)
{
    QStringList out;
    for (const PeerEntry& p : peers)
        out << p.name;
    // Peers turn up in no fixed order; sorting lets a test compare whole lists.
    out.sort();
    return out;
}

TEST(PeerDirectoryTest, DirectoriesFindEachOtherAndNeverThemselves)
{
    // Declared before the directories, so it is destroyed after them.
    FakeMdns mdns;
    MdnsPeerDirectory a, b;
    a.publish("Desk A", 4001);
    b.publish("Desk B", 4002);
    a.browse();
    b.browse();
    // Exactly one peer each: a directory that listed itself would show two here.
    ASSERT_EVENTUALLY(a.peers().size() == 1 && b.peers().size() == 1);
    EXPECT_EQ(names(a.peers()), QStringList({"Desk B"}));
    EXPECT_EQ(a.peers()[0].port, 4002);
    EXPECT_EQ(a.peers()[0].host, "127.0.0.1");
    EXPECT_EQ(names(b.peers()), QStringList({"Desk A"}));
    ASSERT_EQ(mdns.announced().size(), 2u);
    EXPECT_EQ(mdns.announced()[0].type, "_vqtransfer._tcp");

    b.unpublish();
    ASSERT_EVENTUALLY(a.peers().isEmpty());
}

TEST(PeerDirectoryTest, WithoutADaemonNothingIsFoundAndTheReasonIsKept)
{
    FakeMdns mdns;
    mdns.setDaemonRunning(false);
    MdnsPeerDirectory a;
    a.publish("Desk A", 4001);
    a.browse();
    ASSERT_EVENTUALLY(!a.error().isEmpty());
    EXPECT_TRUE(a.peers().isEmpty());
}

TEST(PeerDirectoryTest, TheAvahiPublisherIsFoundByBrowsingWhenADaemonAnswers)
{
    MdnsBackend& avahi = avahiMdns();
    MdnsBackend::setCurrent(&avahi);
    // Puts the default backend back on each way out, including the early return of GTEST_SKIP. It
    // is declared before the two directories, so they are destroyed while the Avahi backend is
    // still current.
    struct Restore {
        ~Restore() { MdnsBackend::setCurrent(nullptr); }
    } restore;
    // Eight random hex digits keep this announcement apart from others on the network, such as a
    // second run of the test.
    const QString name = QStringLiteral("vq-peer-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    MdnsPeerDirectory mine, other;
    mine.publish(name, 4555);
    other.browse();
    // Waits for either outcome, so a machine with no daemon skips the test instead of failing it.
    ASSERT_EVENTUALLY(!mine.publishedName().isEmpty() || !mine.error().isEmpty());
    if (mine.publishedName().isEmpty())
        GTEST_SKIP() << "no avahi-daemon answers on the system bus (" << mine.error().toStdString()
                     << "): announcement not checked";
    // Looks for the one name rather than comparing lists, because a real network may hold other
    // peers.
    ASSERT_EVENTUALLY(names(other.peers()).contains(name));
    for (const PeerEntry& p : other.peers()) {
        if (p.name == name) {
            EXPECT_EQ(p.port, 4555);
        }
    }
    mine.unpublish();
    ASSERT_EVENTUALLY(!names(other.peers()).contains(name));
}

} // namespace
