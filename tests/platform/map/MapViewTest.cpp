// The map widget over a file:// tile tree: projection, the tiles a region
// needs, where they are drawn, pins and the rendered picture.

#include "TempHome.h"
#include "TileTree.h"
#include "platform/map/MapView.h"

#include <QSettings>
#include <QTest>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace {

using mapgeo::Coordinate;

constexpr double kPi = 3.14159265358979323846;

// The textbook slippy-map tile of a position (independent of the widget's code).
std::pair<double, double> tileXY(double lat, double lon, int z)
{
    // 2^z tiles span the world each way. The result is fractional: the whole part names the tile,
    // the rest is the place inside it. Latitude 0, longitude 0 at zoom 1 gives (1, 1), the corner
    // where the four tiles meet.
    const double n = std::pow(2.0, z);
    const double r = lat * kPi / 180;
    return {(lon + 180.0) / 360.0 * n, (1.0 - std::asinh(std::tan(r)) / kPi) / 2.0 * n};
}

TEST(MapGeometryTest, ProjectionRoundTripsAndKnownPoints)
{
    struct Case {
        Coordinate c;
        double zoom;
    };
    for (const Case& k : {Case{{0, 0}, 0}, Case{{37.5665, 126.978}, 15}, Case{{-33.86, 151.21}, 10.5}, Case{{64.1, -21.9}, 3}}) {
        const QPointF w = mapgeo::project(k.c, k.zoom);
        const Coordinate back = mapgeo::unproject(w, k.zoom);
        EXPECT_NEAR(back.latitude, k.c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, k.c.longitude, 1e-9);
        // At zoom 0 the world is one tile of 256 pixels, so the tile fraction times 256 has to
        // equal the projected point.
        const auto [tx, ty] = tileXY(k.c.latitude, k.c.longitude, 0);
        EXPECT_NEAR(mapgeo::project(k.c, 0).x(), tx * 256, 1e-6);
        EXPECT_NEAR(mapgeo::project(k.c, 0).y(), ty * 256, 1e-6);
    }
    // Zoom 1 makes the world 512 pixels wide, which puts its middle at 256.
    EXPECT_EQ(mapgeo::project({0, 0}, 1), QPointF(256, 256));
}

TEST(MapGeometryTest, TheZoomShowsAtLeastTheAskedSpan)
{
    const QSizeF view(690, 544);
    for (double span : {0.01, 0.1, 1.0, 20.0}) {
        const mapgeo::Region asked{{37.5665, 126.978}, span, span};
        const double zoom = mapgeo::zoomForRegion(asked, view);
        const mapgeo::Region shown = mapgeo::regionAt(asked.center, zoom, view);
        // The view may show more than asked, never less; the factor leaves room for rounding.
        EXPECT_GE(shown.latitudeDelta, span * 0.999) << span;
        EXPECT_GE(shown.longitudeDelta, span * 0.999) << span;
        // and, for the small spans of a city map, one of the two fits (Mercator stretches big ones)
        if (span <= 1.0) {
            EXPECT_TRUE(std::abs(shown.latitudeDelta - span) < span * 1e-3 || std::abs(shown.longitudeDelta - span) < span * 1e-3)
                << span << ": " << shown.latitudeDelta << " x " << shown.longitudeDelta;
        }
    }
}

TEST(MapGeometryTest, TileTemplatesMustBeSafe)
{
    // Plain http passes for the loopback address but not for a named host, and ftp not at all.
    for (auto [t, ok] : std::vector<std::pair<QString, bool>>{{"https://tile.example.org/{z}/{x}/{y}.png", true},
                                                               {"file:///tmp/tiles/{z}/{x}/{y}.png", true},
                                                               {"http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
                                                               {"http://tile.example.org/{z}/{x}/{y}.png", false},
                                                               {"ftp://tile.example.org/{z}/{x}/{y}.png", false}})
        EXPECT_EQ(isAllowedTileTemplate(t), ok) << t.toStdString();
    EXPECT_EQ(tileUrl("https://t/{z}/{x}/{y}.png", {15, 27942, 12711}), "https://t/15/27942/12711.png");
}

// Gives each test its own tile folder and settings. home is declared before view, so it exists
// first and goes last. A region must be set before load(), since it decides which tiles are asked
// for.
class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = home.file("tiles");
        QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
        ini.setValue("map/tile_standard", tileTemplate(root));
        ini.sync();
        view.resize(690, 544);
    }
    // Rendering is what asks for tiles, so one picture is drawn and dropped, and the wait lasts
    // until none is pending. The next render can then show them.
    void load()
    {
        (void)view.renderImage(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.tiles().pendingCount() == 0; }, 5000));
    }
    TempHome home;
    QString root;
    MapView view;
};

TEST_F(MapViewTest, ASpanOfOneHundredthDegreeDrawsTheRightTiles)
{
    const Coordinate seoul{37.5665, 126.978};
    const auto [cx, cy] = tileXY(seoul.latitude, seoul.longitude, 15);
    writeTilesAround(root, 15, int(cx), int(cy), 3);
    view.setRegion({seoul, 0.01, 0.01}, false);
    EXPECT_EQ(view.centerCoordinate(), seoul);
    // The height decides here: 0.01 degrees of latitude over 544 pixels needs a zoom of about
    // 15.89, so level 15 tiles are used, enlarged.
    EXPECT_EQ(int(std::floor(view.zoom())), 15);
    load();

    // Exactly the tiles that meet the view: from the view's corners, by the textbook formula.
    const double scale = std::pow(2.0, view.zoom() - 15);
    std::set<QString> expected;
    // scale is about 1.85, so a tile is drawn some 474 pixels wide; half the view, 345 pixels, is
    // then about 0.73 tiles to each side of the centre.
    const double x0 = cx - 345 / scale / 256, x1 = cx + 345 / scale / 256;
    const double y0 = cy - 272 / scale / 256, y1 = cy + 272 / scale / 256;
    for (int x = int(std::floor(x0)); x <= int(std::floor(x1)); ++x)
        for (int y = int(std::floor(y0)); y <= int(std::floor(y1)); ++y)
            expected.insert(tileUrl(tileTemplate(root), {15, x, y}));
    const std::set<QString> got(view.tiles().requested().begin(), view.tiles().requested().end());
    EXPECT_EQ(got, expected);

    // Each tile is drawn where it belongs: sample inside every tile seen.
    const QImage img = view.renderImage(1).convertToFormat(QImage::Format_RGB32);
    int sampled = 0;
    // The grid has 12 by 9 = 108 points; those near a tile's edge or label are skipped, and the
    // count below makes sure enough are left for the check to mean something.
    for (int px = 20; px < 690; px += 60) {
        for (int py = 20; py < 544; py += 60) {
            const double wx = cx + (px - 345) / scale / 256, wy = cy + (py - 272) / scale / 256;
            const double fx = wx - std::floor(wx), fy = wy - std::floor(wy);
            if (fx < 0.1 || fx > 0.9 || fy < 0.15 || fy > 0.9)
                continue;  // away from the border and the label
            EXPECT_EQ(QColor(img.pixel(px, py)).rgb(), tileColor(int(std::floor(wx)), int(std::floor(wy))).rgb()) << px << "," << py;
            ++sampled;
        }
    }
    EXPECT_GT(sampled, 20);
    img.save(testOutputDir("map") + "/map-view-tiles.png");
}

TEST_F(MapViewTest, PinsAndTheUserMarkerAreDrawnAndScaleDoubles)
{
    const Coordinate c{37.5665, 126.978};
    const auto [cx, cy] = tileXY(c.latitude, c.longitude, 15);
    writeTilesAround(root, 15, int(cx), int(cy), 3);
    view.setRegion({c, 0.01, 0.01}, false);
    view.addPin({c, "Location", {}, 1.0, true});
    view.setShowsUserLocation(true);
    // Put south-east of the centre, about 129 pixels right and 109 down, so the pin does not cover
    // it.
    view.setUserLocation(Coordinate{c.latitude - 0.002, c.longitude + 0.003});
    load();
    const QImage one = view.renderImage(1);
    EXPECT_EQ(one.size(), QSize(690, 544));
    const QImage two = view.renderImage(2);
    EXPECT_EQ(two.size(), QSize(1380, 1088));
    // The pin points at the view's middle, (345, 272), so 28 pixels above it lies its red head.
    const QColor head(one.pixel(345, 272 - 28));
    EXPECT_GT(head.red(), 150);
    EXPECT_LT(head.green(), 120);
    const QPointF user = view.pointFor(*view.userLocation());
    const QColor dot(one.pixel(user.toPoint()));
    EXPECT_GT(dot.blue(), 200);
    EXPECT_LT(dot.red(), 60);
    two.save(testOutputDir("map") + "/map-view-pins@2x.png");
}

TEST_F(MapViewTest, AnimatedMovesEndExactlyOnTheTarget)
{
    view.show();
    view.setRegion({{37.5, 127.0}, 0.01, 0.01}, false);
    const Coordinate target{37.51234567, 127.0456789};
    view.setCenter(target, true);
    EXPECT_TRUE(view.isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isAnimating(); }, 2000));
    // Compared with the target itself, so the last step has to set that position, not a value
    // worked out on the way.
    EXPECT_EQ(view.centerCoordinate(), target);
}

TEST_F(MapViewTest, HybridDrawsTheLabelLayerOverSatellite)
{
    QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
    // These folders hold no tiles. The test looks at what is asked for, and load() still ends once
    // the failed reads are no longer pending.
    ini.setValue("map/tile_satellite", "file://" + root + "/sat/{z}/{x}/{y}.png");
    ini.setValue("map/tile_labels", "file://" + root + "/labels/{z}/{x}/{y}.png");
    ini.sync();
    view.setMapType(MapType::Hybrid);
    view.setRegion({{37.5, 127.0}, 0.01, 0.01}, false);
    load();
    const QStringList asked = view.tiles().requested();
    ASSERT_FALSE(asked.isEmpty());
    // Each satellite tile needs its label tile, so both layers ask for the same number.
    EXPECT_EQ(asked.filter("/sat/").size(), asked.filter("/labels/").size());
    EXPECT_TRUE(asked.first().contains("/sat/"));  // the bottom layer first
}

TEST_F(MapViewTest, MissingTypesDrawNoTiles)
{
    // SetUp() fills in the standard template alone, which must not be used in its place.
    view.setMapType(MapType::Satellite);  // no template set: nothing is fetched
    view.setRegion({{37.5, 127.0}, 0.01, 0.01}, false);
    (void)view.renderImage(1);
    EXPECT_TRUE(view.tiles().requested().isEmpty());
}

} // namespace
