// The map picture: its size at both scales, the bar and the elided address,
// the file it is written to, and a failed write.

#include "TempHome.h"
#include "editor/map/MapSnapshot.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage fakeMap(double scale)
{
    QImage img(QSize(690, 544) * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(QColor(120, 170, 120));
    return img;
}

TEST(MapSnapshotTest, SizeBarAndAddressAtBothScales)
{
    for (double scale : {1.0, 2.0}) {
        const QImage pic = mapsnapshot::compose(fakeMap(scale), "110 Sejong-daero Jung-gu Seoul");
        EXPECT_EQ(pic.size(), scale == 2 ? QSize(1380, 1088) : QSize(690, 544));
        EXPECT_EQ(pic.devicePixelRatio(), 1.0);
        // Above the bar: the map. In the bar, right of the text: white at 0.9 over the map.
        EXPECT_EQ(QColor(pic.pixel(QPoint(300, 400) * scale)), QColor(120, 170, 120));
        const QColor bar(pic.pixel(QPoint(660, 530) * scale));
        EXPECT_NEAR(bar.red(), 255 * 0.9 + 120 * 0.1, 2);
        EXPECT_NEAR(bar.green(), 255 * 0.9 + 170 * 0.1, 2);
        // The text is drawn inside (12, 517, 604, 20): some dark pixels there.
        int dark = 0;
        for (int x = 12; x < 616; ++x)
            for (int y = 517; y < 537; ++y)
                dark += QColor(pic.pixel(QPoint(x, y) * scale)).lightness() < 128;
        EXPECT_GT(dark, 20);
    }
}

TEST(MapSnapshotTest, ALongAddressEndsInAnEllipsis)
{
    const QString longAddress = QString("Very Long Road Name ").repeated(12).trimmed();
    const QString shown = mapsnapshot::elidedAddress(longAddress);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LT(shown.size(), longAddress.size());
    EXPECT_EQ(mapsnapshot::elidedAddress("Short"), "Short");
    const QImage pic = mapsnapshot::compose(fakeMap(1), longAddress);
    // nothing is written right of the rectangle's end
    for (int x = 620; x < 690; ++x)
        EXPECT_GT(QColor(pic.pixel(x, 527)).lightness(), 200) << x;
    pic.save(testOutputDir("map") + "/snapshot-elided.png");
}

TEST(MapSnapshotTest, WritesNewOrGivenNamesAndReportsFailures)
{
    TempHome home;
    const QString folder = home.file("map");
    const QImage pic = mapsnapshot::compose(fakeMap(1), "A");
    auto first = mapsnapshot::write(pic, folder, {}, 1700000000);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.fileName, "map_1700000000.jpg");
    EXPECT_EQ(QImageReader(folder + "/map_1700000000.jpg").size(), QSize(690, 544));
    EXPECT_EQ(QImageReader(folder + "/map_1700000000.jpg").format(), "jpeg");
    EXPECT_EQ(mapsnapshot::write(pic, folder, {}, 1700000000).fileName, "map_1700000000_1.jpg");
    EXPECT_EQ(mapsnapshot::write(pic, folder, "map_1700000000.jpg", 1700000099).fileName, "map_1700000000.jpg");
    // A name with a folder part is never followed.
    EXPECT_EQ(mapsnapshot::write(pic, folder, "../escape.jpg", 1700000000).fileName, "map_1700000000_2.jpg");
    EXPECT_FALSE(QFile::exists(home.path() + "/escape.jpg"));

    // A folder that cannot be written: an error, and no file.
    QFile blocker(home.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = mapsnapshot::write(pic, home.file("blocked"), {}, 1700000000);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
}

} // namespace
