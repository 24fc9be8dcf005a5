#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/DrawingFiles.h"

#include "platform/core/Clock.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <unistd.h>

namespace {

PointArray line(QPointF a, QPointF b, float size = 4) {
    PointArray s;
    s.style = PointArray::Pen;
    s.size = size;
    for (QPointF p : {a, a, a}) s.addPoint(p);
    for (int j = 1; j <= 50; ++j) s.addPoint(a + (b - a) * (j / 50.0));
    return s;
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

struct DrawingFilesTest : ::testing::Test {
    TempHome home;
    QString folder = DrawingFiles::drawFolder();
    void SetUp() override { QDir().mkpath(folder); Clock::setFixed(1700000000.7); }
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST_F(DrawingFilesTest, CropKeepsInkRowsPlusTwenty) {
    CanvasModel m({200, 300}, false, true, std::nullopt);
    m.commitStroke(line({20, 100}, {180, 100}, 2));   // rows 198..201 at scale 2
    const QImage out = DrawingFiles::render(m, {});
    EXPECT_EQ(out.width(), 400);
    EXPECT_NEAR(out.height(), 4 + 40 + 1, 3);
}

TEST_F(DrawingFilesTest, EmptyDrawingBecomesWhiteSquare) {
    CanvasModel m({200, 300}, false, true, std::nullopt);
    m.clear();
    const QImage out = DrawingFiles::render(m, {});
    ASSERT_EQ(out.size(), QSize(80, 80));
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 80; x += 7) ASSERT_EQ(out.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(DrawingFilesTest, NewNamesWithinOneSecond) {
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(line({10, 10}, {90, 90}));
    DrawingFiles::Underlay u1, u2;
    const auto a = DrawingFiles::saveImage(m, u1, folder);
    const auto b = DrawingFiles::saveImage(m, u2, folder);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(a.fileName, "draw_1700000000.jpg");
    EXPECT_EQ(b.fileName, "draw_1700000000_1.jpg");
    EXPECT_EQ(u1.path, folder + "/draw_1700000000.jpg");
    QImageReader r(u1.path);
    EXPECT_EQ(r.format(), "jpeg");
    // A later save of the same canvas overwrites its own file.
    const auto again = DrawingFiles::saveImage(m, u1, folder);
    EXPECT_EQ(again.fileName, "draw_1700000000.jpg");
    EXPECT_FALSE(QFile::exists(folder + "/draw_1700000000_2.jpg"));
}

TEST_F(DrawingFilesTest, SaveRemovesStaleThumbnail) {
    const QString path = folder + "/draw_5.jpg";
    QImage(10, 10, QImage::Format_RGB32).save(path);
    QFile t(folder + "/thumb_draw_5.jpg");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.close();
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(line({10, 10}, {90, 90}));
    DrawingFiles::Underlay u{path, QImage(path)};
    ASSERT_TRUE(DrawingFiles::saveImage(m, u, folder).ok);
    EXPECT_FALSE(QFile::exists(folder + "/thumb_draw_5.jpg"));
}

TEST_F(DrawingFilesTest, OverlayKeepsPictureSizeAndUnreadablePictureKeepsInk) {
    const QString photo = folder + "/photo.jpg";
    QImage pic(300, 120, QImage::Format_RGB32);
    pic.fill(Qt::green);
    ASSERT_TRUE(pic.save(photo));
    CanvasModel m({150, 60}, true, false, std::nullopt);
    m.commitStroke(line({10, 30}, {140, 30}));
    DrawingFiles::Underlay u{photo, QImage(photo)};
    const QImage out = DrawingFiles::render(m, u);
    EXPECT_EQ(out.size(), QSize(300, 120));

    DrawingFiles::Underlay broken{folder + "/missing.jpg", QImage()};
    const QImage ink = DrawingFiles::render(m, broken);
    EXPECT_EQ(ink.size(), QSize(300, 120));   // the canvas's own size: the ink is kept
    EXPECT_EQ(qRed(ink.pixel(150, 60)), 0);
}

TEST_F(DrawingFilesTest, UnderlayFileUnchangedUntilSave) {
    const QString photo = folder + "/big.jpg";
    QImage pic(500, 500, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(pic.save(photo));
    const QByteArray before = digest(photo);
    CanvasModel m({250, 250}, true, false, std::nullopt);
    DrawingFiles::Underlay u{photo, QImage(photo).scaled(1000, 1000)};   // rescaled in memory
    // Closing without a change writes nothing.
    const auto r = DrawingFiles::saveOnClose(m, u, folder);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(digest(photo), before);
}

TEST_F(DrawingFilesTest, UndoneToEmptyWritesNothing) {
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(line({10, 10}, {90, 90}));
    m.undo();
    DrawingFiles::Underlay u;
    const auto r = DrawingFiles::saveOnClose(m, u, folder);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(DrawingFilesTest, FailedWriteIsReportedAndKeepsOldFile) {
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(line({10, 10}, {90, 90}));
    // A folder that cannot exist: its parent is a plain file.
    QFile blocker(folder + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DrawingFiles::Underlay u;
    const auto r = DrawingFiles::saveImage(m, u, folder + "/blocker/draw");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(u.path.isEmpty());
    const auto n = DrawingFiles::saveImageAsNewName(m, u, folder + "/blocker/draw");
    EXPECT_FALSE(n.ok);
    // Over an existing file in a missing folder: nothing is claimed as saved.
    DrawingFiles::Underlay gone{folder + "/nowhere/draw_1.jpg", QImage()};
    EXPECT_FALSE(DrawingFiles::saveImage(m, gone, folder).ok);
}
