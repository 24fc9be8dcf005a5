// The HTTP geocoder and the bounded fetch against fake servers on 127.0.0.1.

#include "FakeHttpServer.h"
#include "TempHome.h"
#include "platform/geocoder/Geocoder.h"
#include "platform/geocoder/HttpFetch.h"

#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Has more parts than a formatted address shows, so the tests can tell which ones are left out.
QJsonObject seoulAddress()
{
    return QJsonObject{{"road", "Sejong-daero"}, {"house_number", "110"}, {"suburb", "Jung-gu"},
                       {"city", "Seoul"}, {"postcode", "04524"}, {"country", "South Korea"},
                       {"country_code", "kr"}};
}

// What one completion delivered. The flag tells an answer with an empty list from no answer at
// all.
struct Answer {
    bool came = false;
    QList<Placemark> places;
    GeocoderError error;
};

// Points the geocoder at the fake server through the settings file in a temporary home. The
// geocoder member is built before SetUp writes that file, so these tests depend on the address
// being looked up after construction.
class GeocoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addPlace({"Seoul City Hall, Seoul, South Korea", 37.5663, 126.9779, seoulAddress()});
        server.addPlace({"Seoul Station, Seoul, South Korea", 37.5547, 126.9707,
                         QJsonObject{{"road", "Hangang-daero"}, {"city", "Seoul"}, {"country", "South Korea"}}});
        // Both sides are unthrottled: the server would otherwise refuse quick requests and the
        // client would space them out.
        server.setMinimumIntervalMs(0);
        HttpGeocoder::setMinimumIntervalMs(0);
        // A local object, so its destructor writes the file before the test body starts.
        QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
        ini.setValue("geocoder/url", server.baseUrl());
    }
    // The interval belongs to the class, not to one geocoder, and would otherwise carry over into
    // later tests.
    void TearDown() override { HttpGeocoder::setMinimumIntervalMs(1000); }

    // Starts one look-up and turns the event loop until its completion comes, for at most five
    // seconds. The callback refers to locals of this method, so it must not be called after the
    // return.
    Answer run(const std::function<void(HttpGeocoder&, GeocodeCompletion)>& call)
    {
        Answer a;
        int count = 0;
        call(geocoder, [&](const QList<Placemark>& p, const GeocoderError& e) {
            ++count;
            a.came = true;
            a.places = p;
            a.error = e;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return a.came; }, 5000));
        // Leaves time for a wrong second call of the completion, which the count would then show.
        QTest::qWait(20);
        EXPECT_EQ(count, 1);
        return a;
    }

    TempHome home;
    FakeNominatim server;
    HttpGeocoder geocoder;
};

TEST_F(GeocoderTest, ReverseFindsTheNearestPlaceAndFormatsItWithoutTheCountry)
{
    // The point is about 0.00014 degrees from the City Hall and 0.0136 from the Station. Both lie
    // within the server's radius of 0.05, so the nearer one has to win.
    const Answer a = run([&](HttpGeocoder& g, GeocodeCompletion done) { g.reverseGeocode(37.5662, 126.9780, nullptr, done); });
    ASSERT_FALSE(a.error.isError());
    ASSERT_EQ(a.places.size(), 1);
    EXPECT_EQ(addressLines(a.places.first()), QStringList({"110 Sejong-daero", "Jung-gu", "Seoul 04524"}));
    // The latitude is the place's own, not the 37.5662 that was asked for.
    EXPECT_DOUBLE_EQ(a.places.first().latitude, 37.5663);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/reverse");
    EXPECT_FALSE(server.requests().first().userAgent.isEmpty());
}

TEST_F(GeocoderTest, ErrorsCarryThePlatformCodes)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        int code;
    };
    // Each arrange step queues an answer for the next search only. The first row needs none, as no
    // place name contains "Nowhere" and the server returns an empty list. A 206 status and JSON
    // that breaks off both count as partial.
    const QList<Case> cases = {
        {"no place", [] {}, "Nowhere", GeocoderError::FoundNoResult},
        {"partial content", [&] { server.failNextSearch(206, "[]"); }, "Seoul", GeocoderError::FoundPartialResult},
        {"cut-off answer", [&] { server.failNextSearch(200, R"([{"lat":"37.5","lo)"); }, "Seoul", GeocoderError::FoundPartialResult},
        {"server error", [&] { server.failNextSearch(503, "busy"); }, "Seoul", GeocoderError::Network},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const Answer a = run([&](HttpGeocoder& g, GeocodeCompletion done) { g.geocodeAddressString(c.text, nullptr, done); });
        EXPECT_EQ(a.error.code, c.code);
        EXPECT_TRUE(a.places.isEmpty());
    }
}

TEST_F(GeocoderTest, ForwardListsMatchesInOrder)
{
    const Answer a = run([&](HttpGeocoder& g, GeocodeCompletion done) { g.geocodeAddressString("seoul", nullptr, done); });
    ASSERT_FALSE(a.error.isError());
    ASSERT_EQ(a.places.size(), 2);
    EXPECT_EQ(addressLines(a.places.at(1)), QStringList({"Hangang-daero", "Seoul"}));
    EXPECT_EQ(server.requests().first().query.queryItemValue("q"), "seoul");
}

TEST_F(GeocoderTest, CancelAnswersTheRunningRequestAsCancelled)
{
    // Replaces the place look-up with an answer that is never sent, so the request stays open.
    server.setHandler([](const FakeRequest&) { return FakeResponse{200, "", "", true}; });
    Answer a;
    geocoder.geocodeAddressString("Seoul", nullptr, [&](const QList<Placemark>&, const GeocoderError& e) {
        a.came = true;
        a.error = e;
    });
    // Waits until the request has arrived, so that cancel() meets a running one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    geocoder.cancel();
    // Checked without turning the event loop: the completion must have been called before cancel()
    // returned.
    EXPECT_TRUE(a.came);
    EXPECT_EQ(a.error.code, GeocoderError::Cancelled);
}

TEST_F(GeocoderTest, AnswersForAGoneContextAreDropped)
{
    bool came = false;
    {
        // Destroyed at the end of the block, before the event loop can deliver an answer.
        QObject context;
        geocoder.reverseGeocode(37.5663, 126.9779, &context, [&](auto&&...) { came = true; });
    }
    QTest::qWait(300);
    EXPECT_FALSE(came);
}

TEST_F(GeocoderTest, KeepsToOneRequestASecond)
{
    // Brings back the spacing that SetUp switched off, as it is what this test measures.
    HttpGeocoder::setMinimumIntervalMs(1000);
    // The server sees arrivals, which a loaded machine can bunch up a little.
    server.setMinimumIntervalMs(800);
    int answers = 0;
    for (int i = 0; i < 3; ++i)
        geocoder.reverseGeocode(37.5663, 126.9779, nullptr, [&](auto&&...) { ++answers; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 3; }, 8000));
    EXPECT_EQ(server.refusedForRate(), 0);
    ASSERT_EQ(server.requests().size(), 3);
    // Three requests have two gaps between them: 2000 ms as the client spaces them, of which 1600
    // are asked for to allow for bunched arrivals.
    EXPECT_GE(server.requests().at(2).atMs - server.requests().at(0).atMs, 1600);
}

TEST(HttpFetchTest, RefusesPlainHttpToOtherHostsAndBoundsTheAnswer)
{
    struct Case {
        QString url;
        bool allowed;
    };
    // Plain http passes for the loopback names only; schemes other than http and https are refused
    // even without a host.
    for (const Case& c : QList<Case>{{"https://example.org/x", true}, {"http://127.0.0.1:9/x", true},
                                     {"http://localhost/x", true}, {"http://example.org/x", false},
                                     {"ftp://example.org/x", false}, {"file:///etc/passwd", false}}) {
        EXPECT_EQ(isAllowedServiceUrl(QUrl(c.url)), c.allowed) << c.url.toStdString();
    }

    FakeHttpServer big([](const FakeRequest&) { return FakeResponse{200, QByteArray(5000, 'x'), "text/plain", false}; });
    HttpResult got;
    bool came = false;
    QObject ctx;
    // Allows 5000 ms but only 1000 bytes, a fifth of what the server sends.
    new HttpFetch(QUrl(big.baseUrl() + "/big"), 5000, 1000, &ctx, [&](const HttpResult& r) {
        got = r;
        came = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return came; }, 5000));
    EXPECT_EQ(got.outcome, HttpResult::Outcome::TooLarge);
    // The part that had arrived is not handed on.
    EXPECT_TRUE(got.body.isEmpty());
}

TEST(HttpFetchTest, ASilentServerTimesOutWhileTheUiThreadRuns)
{
    FakeHttpServer silent([](const FakeRequest&) { return FakeResponse{200, "", "", true}; });
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // In the 400 ms before the time-out about 20 ticks fit; asking for 5 leaves room for a slow
    // machine.
    ticker.start(20);
    HttpResult got;
    bool came = false;
    QObject ctx;
    new HttpFetch(QUrl(silent.baseUrl() + "/slow"), 400, 1000, &ctx, [&](const HttpResult& r) {
        got = r;
        came = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return came; }, 5000));
    EXPECT_EQ(got.outcome, HttpResult::Outcome::TimedOut);
    EXPECT_GE(ticks, 5);  // the event loop kept running while the request waited
}

} // namespace
