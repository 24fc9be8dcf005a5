/*
 * Takes the fake mDNS network through the life of a service: publish, browse, find, withdraw, and
 * failure when the daemon is switched off. A FakeMdns hands out publishers and browsers that meet
 * through it, and the tests collect their callbacks in a Seen. Some state changes show as soon as
 * a call returns, while others come later and are waited for. The callbacks are tied to a context
 * object, and the last test destroys it early.
 */
#include "platform/mdns/FakeMdns.h"

#include "Eventually.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

MdnsService httpService(const QString& name, quint16 port)
{
    MdnsService s;
    s.name = name;
    s.type = QStringLiteral("_http._tcp");
    s.port = port;
    s.txt = {{"path", "/"}};
    return s;
}

// Everything one browser reported, in order of arrival. Failures are counted rather than flagged,
// so a repeated one would show.
struct Seen {
    QList<MdnsFound> found;
    QStringList lost;
    int failed = 0;
};

// The tests call this before browse(), so that no report comes before its callback is in place.
void listen(MdnsBrowser& b, QObject* context, Seen& seen)
{
    b.onFound(context, [&seen](const MdnsFound& f) { seen.found << f; });
    b.onLost(context, [&seen](const QString& n) { seen.lost << n; });
    b.onFailed(context, [&seen] { ++seen.failed; });
}

} // namespace

TEST(FakeMdnsTest, APublishedServiceIsFoundResolvedAndLostWhenWithdrawn)
{
    FakeMdns net;
    QObject context;
    // Taken from MdnsBackend::current() instead of net, so this test also relies on the fake being
    // the current backend while net exists.
    auto pub = MdnsBackend::current().makePublisher();
    QList<MdnsState> states;
    pub->onStateChanged(&context, [&](MdnsState s) { states << s; });
    pub->publish(httpService(QStringLiteral("Desk"), 8080));
    ASSERT_EVENTUALLY(pub->state() == MdnsState::Established);
    EXPECT_EQ(states, (QList<MdnsState>{MdnsState::Registering, MdnsState::Established}));
    EXPECT_EQ(pub->publishedName(), QStringLiteral("Desk"));

    auto browser = MdnsBackend::current().makeBrowser();
    Seen seen;
    listen(*browser, &context, seen);
    browser->browse(QStringLiteral("_http._tcp."));   // the trailing dot names the same type
    ASSERT_EVENTUALLY_EQ(seen.found.size(), 1);
    EXPECT_EQ(seen.found[0].name, QStringLiteral("Desk"));
    EXPECT_EQ(seen.found[0].port, 8080);
    EXPECT_EQ(seen.found[0].addresses, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(mdnsTxtStrings(seen.found[0].txt), QStringList{QStringLiteral("path=/")});

    pub->withdraw();
    // The publisher is Idle as soon as withdraw() returns, but the browser hears of the loss
    // later, hence the wait on the next line.
    EXPECT_EQ(pub->state(), MdnsState::Idle);
    ASSERT_EVENTUALLY_EQ(seen.lost, QStringList{QStringLiteral("Desk")});
    EXPECT_TRUE(net.announced().empty());
}

TEST(FakeMdnsTest, ANameClashTakesTheNextNameAndOtherTypesAreNotReported)
{
    FakeMdns net;
    QObject context;
    auto first = net.makePublisher();
    auto second = net.makePublisher();
    first->publish(httpService(QStringLiteral("Desk"), 8080));
    second->publish(httpService(QStringLiteral("Desk"), 8081));
    ASSERT_EVENTUALLY(second->state() == MdnsState::Established);
    EXPECT_EQ(first->publishedName(), QStringLiteral("Desk"));
    // Both asked for "Desk": the first to publish keeps it, and the second must read its real name
    // back from publishedName().
    EXPECT_EQ(second->publishedName(), QStringLiteral("Desk #2"));

    MdnsFound other;
    other.name = QStringLiteral("Printer");
    other.type = QStringLiteral("_ipp._tcp");
    net.addRemote(other);
    auto browser = net.makeBrowser();
    Seen seen;
    listen(*browser, &context, seen);
    browser->browse(QStringLiteral("_http._tcp"));
    // The two are "Desk" and "Desk #2"; "Printer" is announced under another type.
    ASSERT_EVENTUALLY_EQ(seen.found.size(), 2);
    first.reset();   // destruction withdraws
    ASSERT_EVENTUALLY_EQ(seen.lost, QStringList{QStringLiteral("Desk")});
}

TEST(FakeMdnsTest, WithoutADaemonPublishingAndBrowsingFailWithAReason)
{
    FakeMdns net;
    net.setDaemonRunning(false);
    QObject context;
    auto pub = net.makePublisher();
    pub->publish(httpService(QStringLiteral("Desk"), 8080));
    ASSERT_EVENTUALLY(pub->state() == MdnsState::Failed);
    EXPECT_TRUE(pub->error().contains(QStringLiteral("not reachable")));
    EXPECT_TRUE(net.announced().empty());
    EXPECT_EQ(net.publishRequests().size(), 1u);   // what was asked is still recorded

    auto browser = net.makeBrowser();
    Seen seen;
    listen(*browser, &context, seen);
    browser->browse(QStringLiteral("_http._tcp"));
    ASSERT_EVENTUALLY_EQ(seen.failed, 1);
    EXPECT_FALSE(browser->error().isEmpty());
}

TEST(FakeMdnsTest, NoCallbackRunsOnceItsContextIsGone)
{
    FakeMdns net;
    // Held by pointer so that it can be destroyed while the publisher lives on.
    auto context = std::make_unique<QObject>();
    auto pub = net.makePublisher();
    int calls = 0;
    pub->onStateChanged(context.get(), [&](MdnsState) { ++calls; });
    pub->publish(httpService(QStringLiteral("Desk"), 8080));
    EXPECT_EQ(calls, 1);   // Registering, at once
    context.reset();
    // Publishing goes on without the context: the state still reaches Established, but the count
    // stays at the 1 from Registering.
    ASSERT_EVENTUALLY(pub->state() == MdnsState::Established);
    EXPECT_EQ(calls, 1);
}
