// SVG art is drawn by a module loaded on first use; without it there is no
// drawing (callers fall back to their other art) and nothing breaks.

#include "toolkit/appearance/SvgDrawing.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SvgModule, AFileIsDrawnThroughTheModuleAndNothingWithoutIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("box.svg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="8">)"
            R"(<rect width="10" height="8" fill="#ff0000"/></svg>)");
    f.close();

    const std::unique_ptr<SvgDrawing> svg = SvgModule::load(path);
    ASSERT_NE(svg, nullptr);
    ASSERT_TRUE(svg->isValid());
    EXPECT_EQ(svg->defaultSize(), QSize(10, 8));
    QImage image(10, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg->render(&p, QRectF(0, 0, 10, 8));
    p.end();
    EXPECT_EQ(image.pixelColor(5, 4), QColor(255, 0, 0));

    const std::unique_ptr<SvgDrawing> missing = SvgModule::load(dir.filePath(QStringLiteral("none.svg")));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isValid());

    SvgModule::replaceForTesting(nullptr);
    EXPECT_EQ(SvgModule::load(path), nullptr);
    SvgModule::restore();
    EXPECT_NE(SvgModule::load(path), nullptr);
}

} // namespace
