#include "ImageNames.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

bool hasVisiblePixel(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(ImageCatalogTest, EveryScreenPictureResolvesToAVisibleImage)
{
    for (const char* name : kScreenImageNames) {
        const QString n = QString::fromLatin1(name);
        const QImage img = ImageCatalog::image(n);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), ImageCatalog::pointSize(n)) << name;
        EXPECT_TRUE(hasVisiblePixel(img)) << name;
    }
}

TEST(ImageCatalogTest, MenuPicturesHaveOwnArt)
{
    for (const char* name : {"icon_sort_date_e.png", "icon_view_tile.png", "icon_m_camera.png", "type_m_event.png",
                             "todo_icon_next.png", "check_alarm_waiting.png"})
        EXPECT_TRUE(ImageCatalog::hasArt(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(ImageCatalog::hasArt(QStringLiteral("no_such_picture.png")));
    EXPECT_FALSE(ImageCatalog::image(QStringLiteral("no_such_picture.png")).isNull());
}

// Pictures drawn ahead on another thread are the ones the main thread would
// draw; each is taken once, and later asks draw afresh.
TEST(ImageCatalogTest, PicturesPreparedOnAnotherThreadAreTheSameAndTakenOnce)
{
    const QStringList names = {
        QStringLiteral("m_add_camera.png"),     // a glyph of the icon set
        QStringLiteral("icon_sort_date_e.png"), // art of our own
        QStringLiteral("main_folder_basic.png"),
        QStringLiteral("popup_msg2.png"),       // drawn in code
        QStringLiteral("folder_allnote.png"),
    };
    QList<QImage> drawnHere;
    for (const QString& n : names)
        drawnHere << ImageCatalog::render(n);
    std::thread([&names] { ImageCatalog::prepare(names); }).join();
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(qPrintable(names[i]));
        const QImage taken = ImageCatalog::render(names[i]);
        EXPECT_EQ(taken, drawnHere[i]);
        QImage again = ImageCatalog::render(names[i]);
        EXPECT_EQ(again, drawnHere[i]);
        EXPECT_NE(again.constBits(), taken.constBits());   // drawn afresh, not kept
    }
    // A name listed twice is taken twice; what is left is dropped.
    ImageCatalog::prepare({QStringLiteral("list.png"), QStringLiteral("list.png"), QStringLiteral("m_add.png")});
    const QImage first = ImageCatalog::render(QStringLiteral("list.png"));
    const QImage second = ImageCatalog::render(QStringLiteral("list.png"));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.constBits(), second.constBits());
    ImageCatalog::dropPrepared();
    EXPECT_FALSE(ImageCatalog::render(QStringLiteral("m_add.png")).isNull());
}

// A planned picture asked for before its turn is drawn by the asker and
// leaves the plan: the preparing thread draws only what is still ahead.
TEST(ImageCatalogTest, APlannedPictureAskedForFirstIsNotDrawnAgainAhead)
{
    const QStringList names = {QStringLiteral("m_add.png"), QStringLiteral("list.png"), QStringLiteral("icon_sync.png"),
                               QStringLiteral("list.png")};
    const QImage list = ImageCatalog::render(QStringLiteral("list.png"));
    ImageCatalog::plan(names);
    // Asked for here first: drawn here, once of its two listings withdrawn.
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("list.png")), list);
    int drawnAhead = -1;
    std::thread([&drawnAhead] { drawnAhead = ImageCatalog::drawPlanned(); }).join();
    EXPECT_EQ(drawnAhead, 3);
    // What was drawn ahead is taken once each, the same pixels.
    const QImage taken = ImageCatalog::render(QStringLiteral("list.png"));
    EXPECT_EQ(taken, list);
    EXPECT_NE(ImageCatalog::render(QStringLiteral("list.png")).constBits(), taken.constBits());
    ImageCatalog::dropPrepared();

    // Dropping forgets the plan as well: nothing is drawn ahead after it.
    ImageCatalog::plan(names);
    ImageCatalog::dropPrepared();
    EXPECT_EQ(ImageCatalog::drawPlanned(), 0);
    // A name asked for with nothing planned or prepared changes nothing.
    EXPECT_FALSE(ImageCatalog::render(QStringLiteral("m_add.png")).isNull());
    EXPECT_EQ(ImageCatalog::drawPlanned(), 0);
}

// Pictures an earlier run drew stand in for planned ones: taken once per
// listing, the rest of the plan still drawn ahead, names not planned ignored.
TEST(ImageCatalogTest, PicturesDrawnEarlierServeThePlanInsteadOfDrawingIt)
{
    QImage red(30, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage blue = red.copy();
    blue.fill(Qt::blue);
    const QImage sync = ImageCatalog::drawFresh(QStringLiteral("icon_sync.png"));
    ImageCatalog::plan({QStringLiteral("m_add.png"), QStringLiteral("icon_sync.png"), QStringLiteral("m_add.png")});
    EXPECT_FALSE(ImageCatalog::adoptPlanned({{QStringLiteral("m_add"), red}, {QStringLiteral("list"), blue}}));
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("m_add.png")), red);
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("m_add.png")), red);
    EXPECT_NE(ImageCatalog::render(QStringLiteral("m_add.png")), red);   // both listings taken: drawn now
    EXPECT_NE(ImageCatalog::render(QStringLiteral("list.png")), blue);   // never planned
    EXPECT_EQ(ImageCatalog::drawPlanned(), 1);
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("icon_sync.png")), sync);

    // Everything planned found: nothing is left to draw.
    ImageCatalog::plan({QStringLiteral("icon_sync.png")});
    EXPECT_TRUE(ImageCatalog::adoptPlanned({{QStringLiteral("icon_sync"), blue}}));
    EXPECT_EQ(ImageCatalog::drawPlanned(), 0);
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("icon_sync.png")), blue);
    // A picture drawn fresh ignores what is prepared.
    ImageCatalog::plan({QStringLiteral("icon_sync.png")});
    EXPECT_TRUE(ImageCatalog::adoptPlanned({{QStringLiteral("icon_sync"), blue}}));
    EXPECT_EQ(ImageCatalog::drawFresh(QStringLiteral("icon_sync.png")), sync);
    ImageCatalog::dropPrepared();
}

// Drawings outside the catalog (the panels' plates) are made ahead the same
// way: the same pixels as one drawn here, taken once per preparation, and
// a key never taken for a catalog name.
TEST(ImageCatalogTest, DrawingsPreparedOnAnotherThreadAreTheSameAndTakenOnce)
{
    const QSize size(134, 139);
    const QImage drawnHere = ImageTools::plate(size);
    ASSERT_EQ(drawnHere.size(), size);
    std::thread([size] { ImageTools::preparePlate(size); }).join();
    const QImage taken = ImageTools::plate(size);
    EXPECT_EQ(taken, drawnHere);
    EXPECT_NE(ImageTools::plate(size).constBits(), taken.constBits());   // drawn afresh once taken

    int drawsHere = 0;
    auto count = [&drawsHere] { ++drawsHere; return QImage(4, 4, QImage::Format_ARGB32_Premultiplied); };
    ImageCatalog::prepareDrawing(QStringLiteral("list"), [] { return QImage(2, 2, QImage::Format_ARGB32_Premultiplied); });
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("list.png")), ImageCatalog::image(QStringLiteral("list.png")));
    EXPECT_EQ(ImageCatalog::drawn(QStringLiteral("list"), count).size(), QSize(2, 2));
    EXPECT_EQ(drawsHere, 0);
    EXPECT_EQ(ImageCatalog::drawn(QStringLiteral("list"), count).size(), QSize(4, 4));
    EXPECT_EQ(drawsHere, 1);
    ImageCatalog::prepareDrawing(QStringLiteral("list"), count);
    ImageCatalog::dropPrepared();
    ImageCatalog::drawn(QStringLiteral("list"), count);
    EXPECT_EQ(drawsHere, 3);   // the preparation and the drawing after the drop
}

TEST(ImageCatalogTest, BaseNames)
{
    EXPECT_EQ(ImageCatalog::baseName(QStringLiteral("icon_up.png")), QStringLiteral("icon_up"));
    EXPECT_EQ(ImageCatalog::baseName(QStringLiteral("a/b/icon_up@2x.png")), QStringLiteral("icon_up"));
    EXPECT_EQ(ImageCatalog::baseName(QStringLiteral("icon_up")), QStringLiteral("icon_up"));
}

TEST(ImageToolsTest, OverlayKeepsTheTransparentBackground)
{
    QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            icon.setPixelColor(x, y, QColor(10, 20, 30));
    const QImage white = ImageTools::imageWithOverlayColor(icon, Qt::white);
    EXPECT_EQ(white.size(), icon.size());
    EXPECT_EQ(qAlpha(white.pixel(1, 1)), 0);
    EXPECT_EQ(white.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_TRUE(ImageTools::imageWithOverlayColor(QImage(), Qt::white).isNull());
}

TEST(ImageToolsTest, BoxIsFilledCompletely)
{
    const QImage box = ImageTools::imageBoxWithColor(QColor(1, 2, 3), QSize(4, 3));
    EXPECT_EQ(box.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(box.pixelColor(x, y), QColor(1, 2, 3));
}

} // namespace
