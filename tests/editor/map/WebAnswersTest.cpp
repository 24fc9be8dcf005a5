// Readers of the web service's answers and the map info text.

#include "TempHome.h"
#include "editor/map/MapInfo.h"
#include "editor/map/WebGeocodeAnswers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Two results both carry a formatted address; the one that comes first in the document wins. An
// answer with no such element gives an empty string rather than an error.
TEST(WebAnswersTest, TheFirstFormattedAddressCounts)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<GeocodeResponse><status>OK</status>
 <result><type>street_address</type><formatted_address>110 Sejong-daero, Jung-gu, Seoul</formatted_address></result>
 <result><formatted_address>Jung-gu, Seoul</formatted_address></result>
</GeocodeResponse>)";
    EXPECT_EQ(webgeo::firstFormattedAddress(xml), "110 Sejong-daero, Jung-gu, Seoul");
    EXPECT_EQ(webgeo::firstFormattedAddress("<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>"), "");
}

TEST(WebAnswersTest, UnsafeOrOversizedXmlIsNoAnswer)
{
    // Entity b stands for eight copies of a, so expanding it would give an address of 80 letters.
    // The expected answer is empty, not the expanded text.
    const QByteArray entities = R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>
<r><formatted_address>&b;</formatted_address></r>)";
    EXPECT_EQ(webgeo::firstFormattedAddress(entities), "");
    const QByteArray external = R"(<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r><formatted_address>&x;</formatted_address></r>)";
    EXPECT_EQ(webgeo::firstFormattedAddress(external), "");
    // This XML is well formed and holds a readable address. The padding alone is kMaxAnswerBytes
    // long, so the tags push the total over the limit and size is the reason for the empty result.
    QByteArray huge = "<r><formatted_address>x</formatted_address>";
    huge += QByteArray(webgeo::kMaxAnswerBytes, ' ') + "</r>";
    EXPECT_EQ(webgeo::firstFormattedAddress(huge), "");
    // The forward reader reports the same input as no value at all, which differs from a parsed
    // answer with an empty result list.
    EXPECT_FALSE(webgeo::parseForwardXml(entities).has_value());
}

TEST(WebAnswersTest, CsvAnswers)
{
    struct Case {
        QByteArray text;
        QString address;
    };
    // The address runs from the opening quote to the closing one, or to the end when that is
    // missing, and a comma inside it is kept. The 602 row has a quoted text too, but its status
    // rules it out.
    for (const Case& c : QList<Case>{{"200,8,\"Jongno-gu, Seoul\"", "Jongno-gu, Seoul"},
                                     {"200,8,\"Unclosed, Seoul", "Unclosed, Seoul"},
                                     {"200,8,no quotes", ""},
                                     {"602,0,\"Somewhere\"", ""},
                                     {"", ""}})
        EXPECT_EQ(webgeo::csvAddress(c.text), c.address) << c.text.constData();
}

TEST(WebAnswersTest, ForwardResultsSitAtTheirViewportCentre)
{
    // A has both a location (1, 2) and a viewport, and the viewport wins: (10 + 12) / 2 = 11 and
    // (20 + 24) / 2 = 22. B has no viewport, so its location is used.
    const QByteArray xml = R"(<GeocodeResponse><status>OK</status>
<result><formatted_address>A</formatted_address><geometry><location><lat>1</lat><lng>2</lng></location>
 <viewport><southwest><lat>10</lat><lng>20</lng></southwest><northeast><lat>12</lat><lng>24</lng></northeast></viewport></geometry></result>
<result><formatted_address>B</formatted_address><geometry><location><lat>37.5</lat><lng>127.25</lng></location></geometry></result>
</GeocodeResponse>)";
    const auto a = webgeo::parseForwardXml(xml);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->status, 200);
    ASSERT_EQ(a->results.size(), 2);
    EXPECT_EQ(a->results.at(0), GeoAddress("A", 11, 22));
    EXPECT_EQ(a->results.at(1), GeoAddress("B", 37.5, 127.25));
    // A refusal is still a parsed answer, with status 610, so callers can tell it from XML that
    // could not be read.
    EXPECT_EQ(webgeo::parseForwardXml("<GeocodeResponse><status>REQUEST_DENIED</status></GeocodeResponse>")->status, 610);
}

TEST(MapInfoTest, ReadsPositionsAsDoubles)
{
    struct Case {
        QString info;
        std::optional<mapinfo::Position> pos;
    };
    // Address and file name may be missing, but both numbers must be there. 95 is a number, yet no
    // latitude goes beyond 90.
    const QList<Case> cases = {
        {"37.566535|126.977969||map_1.jpg", mapinfo::Position{37.566535, 126.977969}},
        {"37.1234567891|127.9876543219|Old address|m.jpg", mapinfo::Position{37.1234567891, 127.9876543219}},
        {"37.5|127", mapinfo::Position{37.5, 127}},
        {"37.5", std::nullopt},
        {"", std::nullopt},
        {"north|127||m.jpg", std::nullopt},
        {"95|127||m.jpg", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = mapinfo::parse(c.info);
        // Must stop the test on a mismatch, since c.pos is dereferenced below whenever got has a
        // value.
        ASSERT_EQ(got.has_value(), c.pos.has_value()) << c.info.toStdString();
        if (got) {
            EXPECT_EQ(got->latitude, c.pos->latitude);  // exactly: no single precision on the way
            EXPECT_EQ(got->longitude, c.pos->longitude);
        }
    }
}

TEST(MapInfoTest, WritesSixDecimalsAndAnEmptyAddress)
{
    EXPECT_EQ(mapinfo::format(37.5, 127, "map_1.jpg"), "37.500000|127.000000||map_1.jpg");
    // The seventh decimal is rounded, not cut: 33.8688197 becomes 33.868820, with its last zero
    // kept. The empty address leaves two bars together, so the file name stays the fourth field.
    EXPECT_EQ(mapinfo::format(-33.8688197, 151.2092956, "m.jpg"), "-33.868820|151.209296||m.jpg");
}

TEST(MapInfoTest, NewNamesTakeTheFirstFreeCounter)
{
    TempHome home;
    const QString dir = home.path();
    EXPECT_EQ(mapinfo::newFileName(dir, 1700000000), "map_1700000000.jpg");
    // Empty files are enough, as only the names count. With the bare name, _1 and _2 taken, the
    // next free one is _3.
    for (const char* taken : {"map_1700000000.jpg", "map_1700000000_1.jpg", "map_1700000000_2.jpg"}) {
        QFile f(dir + "/" + taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(mapinfo::newFileName(dir, 1700000000), "map_1700000000_3.jpg");
    for (auto [name, plain] : std::vector<std::pair<QString, bool>>{
             {"map_1.jpg", true}, {"../map_1.jpg", false}, {"a/b.jpg", false}, {"..", false}, {"", false}})
        EXPECT_EQ(mapinfo::isPlainFileName(name), plain) << name.toStdString();
}

} // namespace
