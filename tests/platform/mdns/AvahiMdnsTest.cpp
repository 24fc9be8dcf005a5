/*
 * Runs the real Avahi client against whatever the machine offers, and the replacement backend that
 * stands in when the module is absent. The first test publishes one service, waits for its state
 * to settle and then takes one of two paths: failure reporting that ends in a skip, or a round of
 * browse, find, withdraw and lose. The other two need no daemon: they compare backend objects and
 * check that the replacement fails inside the call itself.
 */
#include "platform/mdns/AvahiMdns.h"

#include "Eventually.h"

#include <QObject>
#include <QUuid>

#include <gtest/gtest.h>

// The real client. Without an avahi-daemon on the system bus it must fail
// cleanly (the server it would announce goes on without it); with one, what
// we announce is found by browsing.
TEST(AvahiMdnsTest, PublishesAndFindsItsOwnServiceOrFailsCleanlyWithoutADaemon)
{
    MdnsBackend& avahi = avahiMdns();
    QObject context;
    auto pub = avahi.makePublisher();
    MdnsService s;
    // Eight random hex digits keep this run apart from other services on the network, so the name
    // should be published unchanged and the filters below match this run only.
    s.name = QStringLiteral("vq-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    s.type = QStringLiteral("_http._tcp");
    s.port = 18080;
    s.txt = {{"path", "/"}};
    pub->publish(s);
    ASSERT_EVENTUALLY(pub->state() == MdnsState::Established || pub->state() == MdnsState::Failed);
    if (pub->state() == MdnsState::Failed) {
        EXPECT_FALSE(pub->error().isEmpty());
        auto browser = avahi.makeBrowser();
        bool failed = false;
        browser->onFailed(&context, [&] { failed = true; });
        browser->browse(s.type);
        ASSERT_EVENTUALLY(failed);
        // The skip returns from the test, so everything below runs only in the Established state.
        GTEST_SKIP() << "no avahi-daemon answers on the system bus (" << pub->error().toStdString()
                     << "): failure checked, announcement not";
    }
    EXPECT_EQ(pub->publishedName(), s.name);
    auto browser = avahi.makeBrowser();
    QList<MdnsFound> found;
    QStringList lost;
    // A browse for _http._tcp can also report unrelated web servers nearby, so both callbacks keep
    // only the name made above.
    browser->onFound(&context, [&](const MdnsFound& f) { if (f.name == s.name) found << f; });
    browser->onLost(&context, [&](const QString& n) { if (n == s.name) lost << n; });
    browser->browse(s.type);
    ASSERT_EVENTUALLY(!found.isEmpty());
    EXPECT_EQ(found.last().port, 18080);
    EXPECT_FALSE(found.last().addresses.isEmpty());
    EXPECT_TRUE(mdnsTxtStrings(found.last().txt).contains(QStringLiteral("path=/")));
    pub->withdraw();
    ASSERT_EVENTUALLY(!lost.isEmpty());
}

TEST(AvahiMdnsTest, TheClientComesFromItsModule)
{
    EXPECT_NE(&avahiMdns(), &unavailableMdns());
    EXPECT_EQ(&avahiMdns(), &avahiMdns());
}

// A missing module: nothing is announced or found, and the callers hear why
// at once, as they do when no daemon answers.
TEST(AvahiMdnsTest, WithoutItsModulePublishingAndBrowsingFailAtOnceWithTheReason)
{
    MdnsBackend& missing = unavailableMdns();
    QObject context;
    auto pub = missing.makePublisher();
    QList<MdnsState> states;
    pub->onStateChanged(&context, [&states](MdnsState s) { states << s; });
    MdnsService s;
    s.type = QStringLiteral("_http._tcp");
    s.port = 18080;
    pub->publish(s);
    EXPECT_EQ(pub->state(), MdnsState::Failed);
    // Compared right after publish() with no wait, so both changes must have been delivered during
    // that call.
    EXPECT_EQ(states, (QList<MdnsState>{MdnsState::Registering, MdnsState::Failed}));
    EXPECT_TRUE(pub->error().contains(QStringLiteral("libvq_mdns.so"))) << pub->error().toStdString();
    EXPECT_TRUE(pub->publishedName().isEmpty());
    pub->withdraw();
    EXPECT_EQ(pub->state(), MdnsState::Idle);

    auto browser = missing.makeBrowser();
    bool failed = false;
    // Set before browse(), because the failure is reported from inside it.
    browser->onFailed(&context, [&failed] { failed = true; });
    browser->browse(s.type);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(browser->error().isEmpty());
}
