// Both geocoding chains against fake services on 127.0.0.1: the platform
// geocoder (a fake Nominatim) and the map web service (XML and CSV).

#include "FakeHttpServer.h"
#include "TempHome.h"
#include "editor/map/GeocodeManager.h"
#include "platform/core/Strings.h"
#include "platform/geocoder/Geocoder.h"

#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives a real GeocodeManager against two loopback HTTP servers and checks which of them is
// asked, in what order, and which single answer comes back. The fixture writes the server
// addresses and the key to services.ini in a temporary home, the manager sends its requests from
// there, and its answers land in a recorder that the tests poll while the event loop runs. A
// reverse look-up tries the platform geocoder, then the web service's XML, then its CSV; a forward
// look-up tries the web XML first and the platform geocoder second. Settings may be rewritten
// between two requests, and the next request follows them.
struct Recorder : GeocodeManagerDelegate {
    struct Reverse {
        int code;
        std::optional<GeoAddress> info;
        QString extra;
    };
    struct Forward {
        int code;
        std::optional<QList<GeoAddress>> info;
        QString extra;
    };
    QList<Reverse> reverse;
    QList<Forward> forward;
    void Response_reverseGeocode(int code, const std::optional<GeoAddress>& info, const QString& extra) override
    {
        reverse.append({code, info, extra});
    }
    void Response_forwardGeocode(int code, const std::optional<QList<GeoAddress>>& info, const QString& extra) override
    {
        forward.append({code, info, extra});
    }
};

// The web service: answers the XML and CSV look-ups from what the test set.
struct FakeWebService : FakeHttpServer {
    // The default answers arrive with HTTP 200 but carry no place, so a test that sets nothing
    // sees the chain pass through this service. The last field, when true, leaves the request
    // unanswered, as the silent server further down uses it.
    FakeResponse xml{200, "<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>", "text/xml", false};
    FakeResponse csv{200, "602,0,0,0", "text/plain", false};
    FakeResponse forwardXml{200, "<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>", "text/xml", false};
    FakeWebService()
    {
        // The handler reads the members at each request, so a test changes the next answer by
        // assigning xml, csv or forwardXml, without a new handler.
        setHandler([this](const FakeRequest& r) {
            // Both directions share the XML path; only a reverse look-up carries latlng.
            if (r.path == "/maps/api/geocode/xml")
                return r.query.hasQueryItem("latlng") ? xml : forwardXml;
            if (r.path == "/maps/geo")
                return csv;
            return FakeResponse{404, "", "text/plain", false};
        });
    }
};

// A port nobody listens on.
QString closedUrl()
{
    QTcpServer s;
    // Port 0 lets the system pick a free port. Once the socket is closed again, a connection to
    // that port is refused at once instead of timing out.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

class GeocodeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A table of one entry makes the text of a failed reverse look-up known: it comes back as
        // the answer's extra.
        Strings::loadFrom("36_02 = No address here\n");
        // The interval is static and would space out the many requests of one test; TearDown has
        // to put it back for the tests that follow.
        HttpGeocoder::setMinimumIntervalMs(0);
        nominatim.setMinimumIntervalMs(0);
        nominatim.addPlace({"Seoul City Hall, Seoul, South Korea", 37.5663, 126.9779,
                            QJsonObject{{"road", "Sejong-daero"}, {"house_number", "110"}, {"city", "Seoul"},
                                        {"country", "South Korea"}}});
        nominatim.addPlace({"Busan Station, Busan, South Korea", 35.1151, 129.0415,
                            QJsonObject{{"road", "Jungang-daero"}, {"city", "Busan"}, {"country", "South Korea"}}});
        configure(nominatim.baseUrl(), web.baseUrl(), "k-123_abc");
        manager = std::make_unique<GeocodeManager>(&geocoder);
        manager->setDelegate(&rec);
        // Three reverse steps of at most 3 s each make 9 s, which still fits the 10 s that
        // waitReverse allows.
        manager->setStepTimeoutMs(3000);
    }
    void TearDown() override
    {
        HttpGeocoder::setMinimumIntervalMs(1000);
        Strings::loadDefault();
    }
    // The local QSettings writes its changes to disk when it is destroyed at the end of this
    // method, so the file is complete before the next request.
    void configure(const QString& geocoderUrl, const QString& webUrl, const QString& key)
    {
        QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
        ini.setValue("geocoder/url", geocoderUrl);
        ini.setValue("geocoder/web_url", webUrl);
        ini.setValue("geocoder/csv_key", key);
    }
    // n is the total since the start of the test, not the number of new answers, because the
    // recorder is not emptied in between. A failed ASSERT leaves this helper only; the test itself
    // runs on.
    void waitReverse(int n = 1)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec.reverse.size() >= n; }, 10000));
        // Gives a surplus second answer time to arrive, so that the exact comparison below can
        // catch it.
        QTest::qWait(50);
        ASSERT_EQ(rec.reverse.size(), n) << "exactly one answer per request";
    }
    void waitForward(int n = 1)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec.forward.size() >= n; }, 10000));
        QTest::qWait(50);
        ASSERT_EQ(rec.forward.size(), n) << "exactly one answer per request";
    }

    // Members are built in this order and destroyed in reverse: the home exists before the
    // servers, and the manager goes before the geocoder and the recorder it points to.
    TempHome home;
    FakeNominatim nominatim;
    FakeWebService web;
    HttpGeocoder geocoder;
    Recorder rec;
    std::unique_ptr<GeocodeManager> manager;
};

TEST_F(GeocodeManagerTest, ThePlatformGeocoderAnswersFirstOnOneLineWithoutTheCountry)
{
    // The position lies slightly off the stored 37.5663, 126.9779, so the test can tell the asked
    // position from the place's own.
    manager->performReverseGeocode(37.56631, 126.97791);
    waitReverse();
    EXPECT_EQ(rec.reverse[0].code, 1);
    ASSERT_TRUE(rec.reverse[0].info);
    // House number, road and city are joined by spaces; the country is dropped.
    EXPECT_EQ(rec.reverse[0].info->address, "110 Sejong-daero Seoul");
    // the position asked, not the place's own
    EXPECT_EQ(rec.reverse[0].info->latitude, 37.56631);
    EXPECT_EQ(rec.reverse[0].info->longitude, 126.97791);
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(GeocodeManagerTest, TheReverseChainGoesOnInOrder)
{
    struct Case {
        const char* name;
        FakeResponse xml;
        FakeResponse csv;
        int code;
        QString text;
        QStringList webPaths;
    };
    // Two results: the first is taken, and the CSV step is not reached although it would have an
    // answer.
    const FakeResponse severalXml{200, R"(<?xml version="1.0"?><GeocodeResponse><status>OK</status>
        <result><formatted_address>First, Ocean</formatted_address></result>
        <result><formatted_address>Second, Ocean</formatted_address></result></GeocodeResponse>)", "text/xml", false};
    const FakeResponse noneXml{200, "<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>", "text/xml", false};
    const FakeResponse errorXml{500, "oops", "text/plain", false};
    // Expanded, this document would yield the address "x". The chain has to treat it as no answer
    // instead.
    const FakeResponse entityXml{200, R"(<!DOCTYPE r [<!ENTITY a "x">]><r><formatted_address>&a;</formatted_address></r>)", "text/xml", false};
    // The address is what stands between the quotes, so the comma inside it does not cut it short.
    const FakeResponse goodCsv{200, "200,6,\"Quoted Place, Sea\"", "text/plain", false};
    // The HTTP status is 200 here, but the first CSV field is not, and that field decides.
    const FakeResponse badStatusCsv{200, "620,0,\"Quoted\"", "text/plain", false};
    const FakeResponse noQuoteCsv{200, "200,6,Unquoted", "text/plain", false};
    const QStringList both = {"/maps/api/geocode/xml", "/maps/geo"};
    const QList<Case> cases = {
        {"several formatted_address: the first", severalXml, goodCsv, 1, "First, Ocean", {"/maps/api/geocode/xml"}},
        {"none: on to CSV", noneXml, goodCsv, 1, "Quoted Place, Sea", both},
        {"error status: on to CSV", errorXml, goodCsv, 1, "Quoted Place, Sea", both},
        {"entities refused: on to CSV", entityXml, goodCsv, 1, "Quoted Place, Sea", both},
        {"CSV not 200", noneXml, badStatusCsv, 0, "No address here", both},
        {"CSV without quotes", noneXml, noQuoteCsv, 0, "No address here", both},
    };
    // Answers pile up over the cases, so the expected total grows by one with each.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web.xml = c.xml;
        web.csv = c.csv;
        // The path lists compared below must hold this case's requests alone.
        web.clear();
        nominatim.clear();
        manager->performReverseGeocode(10.0, -30.0);  // open sea: the platform geocoder finds nothing
        waitReverse(++n);
        const auto& got = rec.reverse.last();
        EXPECT_EQ(got.code, c.code);
        if (c.code == 1)
            EXPECT_EQ(got.info->address, c.text);
        else
            EXPECT_EQ(got.extra, c.text);
        EXPECT_EQ(nominatim.paths(), QStringList{"/reverse"});
        EXPECT_EQ(web.paths(), c.webPaths);
    }
    // The look-ups carry the position with six decimals and the key last.
    const FakeRequest csv = web.requests().last();
    EXPECT_EQ(csv.query.queryItemValue("q"), "10.000000,-30.000000");
    EXPECT_EQ(csv.query.toString().section('&', -1), "key=k-123_abc");
}

TEST_F(GeocodeManagerTest, UnreachableServicesPassOnAndAnEmptyKeySkipsTheCsvStep)
{
    // The key is set so that the CSV step is tried too; with each connection refused, the chain
    // ends in the localized text.
    configure(closedUrl(), closedUrl(), "key");
    manager->performReverseGeocode(37.5663, 126.9779);
    waitReverse(1);
    EXPECT_EQ(rec.reverse[0].code, 0);
    EXPECT_EQ(rec.reverse[0].extra, "No address here");

    configure(nominatim.baseUrl(), web.baseUrl(), "");
    web.clear();
    manager->performReverseGeocode(10.0, -30.0);
    waitReverse(2);
    EXPECT_EQ(rec.reverse[1].code, 0);
    // The XML look-up is logged and no CSV request follows it.
    EXPECT_EQ(web.paths(), QStringList{"/maps/api/geocode/xml"});
}

TEST_F(GeocodeManagerTest, AServerThatNeverAnswersTimesOutAndPassesOnWhileTheUiThreadRuns)
{
    FakeHttpServer silent([](const FakeRequest&) { return FakeResponse{200, "", "", true}; });
    configure(silent.baseUrl(), web.baseUrl(), "key");
    // The platform geocoder runs into its timeout, the XML keeps its default of no results, and
    // this CSV line gives the address.
    web.csv = {200, "200,1,\"After The Wait\"", "text/plain", false};
    manager->setStepTimeoutMs(400);
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    manager->performReverseGeocode(37.5663, 126.9779);
    waitReverse();
    EXPECT_EQ(rec.reverse[0].code, 1);
    EXPECT_EQ(rec.reverse[0].info->address, "After The Wait");
    EXPECT_EQ(silent.requests().size(), 1);
    // 400 ms at 20 ms a tick allows about 20 ticks; asking for 10 leaves room for a slow machine,
    // yet fails if the wait blocks the thread.
    EXPECT_GE(ticks, 10);  // 0.4 s of waiting, and the timer kept firing
}

TEST_F(GeocodeManagerTest, ForwardUsesTheWebComponentFirst)
{
    web.forwardXml = {200, R"(<GeocodeResponse><status>OK</status>
<result><formatted_address>Seoul, South Korea</formatted_address><geometry><location><lat>37.56</lat><lng>126.97</lng></location>
<viewport><southwest><lat>37.4</lat><lng>126.7</lng></southwest><northeast><lat>37.7</lat><lng>127.2</lng></northeast></viewport></geometry></result>
<result><formatted_address>Seoul Forest</formatted_address><geometry><location><lat>37.544</lat><lng>127.037</lng></location></geometry></result>
</GeocodeResponse>)", "text/xml", false};
    manager->performForwardGeocode("Seoul");
    waitForward();
    EXPECT_EQ(rec.forward[0].code, 1);
    ASSERT_TRUE(rec.forward[0].info);
    ASSERT_EQ(rec.forward[0].info->size(), 2);
    // With a viewport the position is the middle of its corners, not the location element: (37.4 +
    // 37.7) / 2 = 37.55 and (126.7 + 127.2) / 2 = 126.95. The tolerance absorbs the rounding.
    EXPECT_NEAR(rec.forward[0].info->at(0).latitude, 37.55, 1e-12);
    EXPECT_NEAR(rec.forward[0].info->at(0).longitude, 126.95, 1e-12);
    EXPECT_EQ(rec.forward[0].info->at(1).address, "Seoul Forest");
    EXPECT_TRUE(nominatim.requests().isEmpty());
    EXPECT_EQ(web.requests().first().query.queryItemValue("address"), "Seoul");

    web.forwardXml = {200, "<GeocodeResponse><status>OK</status></GeocodeResponse>", "text/xml", false};
    manager->performForwardGeocode("Atlantis");
    waitForward(2);
    EXPECT_EQ(rec.forward[1].code, 1);
    // Status OK without a result is a success that carries no list, and it is not passed on to the
    // platform geocoder as a failure.
    EXPECT_FALSE(rec.forward[1].info.has_value());
}

TEST_F(GeocodeManagerTest, AStatusOtherThan200GoesToThePlatformGeocoder)
{
    // The HTTP request succeeds; the status inside the document sends the chain on.
    web.forwardXml = {200, "<GeocodeResponse><status>REQUEST_DENIED</status></GeocodeResponse>", "text/xml", false};
    manager->performForwardGeocode("Busan");
    waitForward();
    EXPECT_EQ(rec.forward[0].code, 1);
    ASSERT_TRUE(rec.forward[0].info);
    ASSERT_EQ(rec.forward[0].info->size(), 1);
    // A forward answer keeps road and city on separate lines, unlike the reverse answer, which is
    // put on one.
    EXPECT_EQ(rec.forward[0].info->first().address, "Jungang-daero\nBusan");  // lines kept
    EXPECT_EQ(rec.forward[0].info->first().latitude, 35.1151);
    EXPECT_EQ(nominatim.paths(), QStringList{"/search"});
}

TEST_F(GeocodeManagerTest, PlatformErrorsGiveTheirTexts)
{
    web.forwardXml = {200, "<GeocodeResponse><status>OVER_QUERY_LIMIT</status></GeocodeResponse>", "text/xml", false};
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
    };
    // The order matters: the cancelled case replaces the fake's handler for good, so it has to
    // stay last.
    const QList<Case> cases = {
        {"no result", [] {}, "kCLErrorGeocodeFoundNoResult"},
        {"partial", [&] { nominatim.failNextSearch(206, "[]"); }, "kCLErrorGeocodeFoundNoResult"},
        {"cancelled", [&] {
             // The request stays unanswered, so it is still pending when the cancel comes after
             // 300 ms, well before the 3 s step timeout.
             nominatim.setHandler([](const FakeRequest&) { return FakeResponse{200, "", "", true}; });
             QTimer::singleShot(300, [&] { geocoder.cancel(); });
         }, "kCLErrorGeocodeCanceled"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        manager->performForwardGeocode("Nowhere at all");
        waitForward(++n);
        EXPECT_EQ(rec.forward.last().code, 0);
        EXPECT_EQ(rec.forward.last().extra, c.text);
    }
}

TEST_F(GeocodeManagerTest, AnswersForAClosedDialogAreDropped)
{
    manager->performReverseGeocode(10.0, -30.0);
    manager->performForwardGeocode("Seoul");
    // Destroys the manager with both requests under way, while the recorder lives on and would
    // show a late answer.
    manager.reset();
    // Long enough for the loopback servers to answer, so the empty lists mean dropped answers and
    // not slow ones.
    QTest::qWait(500);
    EXPECT_TRUE(rec.reverse.isEmpty());
    EXPECT_TRUE(rec.forward.isEmpty());
}

} // namespace
