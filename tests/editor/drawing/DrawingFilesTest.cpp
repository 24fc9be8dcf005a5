/*
 * Checks how a canvas becomes a JPEG file: composing it with the picture beneath, cropping to the
 * ink, choosing a name, and reporting a write that fails. The tests commit strokes to a canvas,
 * then either render it in memory and compare pixels, or save it and look at the folder. The
 * underlay carries state between saves: its path is empty for a new drawing, a successful save
 * fills it in, and the next save then goes to that same file.
 */
#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/DrawingFiles.h"

#include "platform/core/Clock.h"
#include "DiskFull.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <unistd.h>

namespace {

// There are 50 even steps whatever the length, and the last lands exactly on b. From (10, 10) to
// (90, 90) each step moves 1.6 points along both axes.
PointArray line(QPointF a, QPointF b, float size = 4) {
    PointArray s;
    s.style = PointArray::Pen;
    s.size = size;
    for (QPointF p : {a, a, a}) s.addPoint(p);
    for (int j = 1; j <= 50; ++j) s.addPoint(a + (b - a) * (j / 50.0));
    return s;
}

// A file that cannot be opened gives an empty result, which differs from the digest of an existing
// file, so a file that vanished would fail the comparison too.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// A picture that compresses badly: a small one stays in the file's buffer
// (refused at the commit), a large one is refused while written.
QImage noise(int side) {
    QImage img(side, side, QImage::Format_RGB32);
    // The seed is fixed, so each run gets the same picture. It must not be zero, because the
    // shifts and XORs below would then give zero for ever.
    quint32 x = 2463534242u;
    for (int y = 0; y < side; ++y)
        for (int i = 0; i < side; ++i) {
            x ^= x << 13; x ^= x >> 17; x ^= x << 5;
            // The top byte is set so that the pixel is opaque; the noise is in the three colour
            // bytes.
            img.setPixel(i, y, x | 0xff000000u);
        }
    return img;
}

// The home must stay above the folder: members are set up in this order, and the folder's path is
// asked for once the home is in place.
struct DrawingFilesTest : ::testing::Test {
    TempHome home;
    QString folder = DrawingFiles::drawFolder();
    // The .7 shows that file names cut the time to whole seconds: the tests expect 1700000000,
    // where rounding would give 1700000001.
    void SetUp() override { QDir().mkpath(folder); Clock::setFixed(1700000000.7); }
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST_F(DrawingFilesTest, CropKeepsInkRowsPlusTwenty) {
    CanvasModel m({200, 300}, false, true, std::nullopt);
    m.commitStroke(line({20, 100}, {180, 100}, 2));   // rows 198..201 at scale 2
    const QImage out = DrawingFiles::render(m, {});
    EXPECT_EQ(out.width(), 400);
    // Rows 198 to 201 are 4 rows, and 20 more on each side make 44. The tolerance leaves room for
    // soft edges of the line.
    EXPECT_NEAR(out.height(), 4 + 40 + 1, 3);
}

// What a save writes, the plain way: the whole page painted over white, every
// row scanned for anything but opaque white, the kept rows copied.
QImage paintedAndScanned(const CanvasModel& m, bool crops) {
    // This is the reference the render is measured against, so it shares no code with
    // DrawingFiles. The white fill comes first because the canvas image may be transparent where
    // nothing was drawn.
    QImage page(m.pixelSize(), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 0, m.image());
    p.end();
    if (!crops) return page;
    const QImage img = page.convertToFormat(QImage::Format_ARGB32);
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != 0xffffffffu) {
                // The top is set once, at the first row with ink, while the bottom moves down with
                // each later one. One such pixel is enough to keep a row, so the scan of that row
                // stops there.
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    // A page with no ink has no rows to keep and becomes a white square of 80 by 80.
    if (top < 0) {
        QImage sq(80, 80, QImage::Format_ARGB32_Premultiplied);
        sq.fill(Qt::white);
        return sq;
    }
    // The end row is exclusive, hence 21 for a margin of 20: ink on rows 198 to 201 keeps 178 up
    // to 222, which is 44 rows. Ink at the page's edges is held to the page, so a top of 0 gives 0
    // and not -20.
    const int y0 = std::max(0, top - 20), y1 = std::min(img.height(), bottom + 21);
    return page.copy(0, y0, page.width(), y1 - y0);
}

TEST_F(DrawingFilesTest, SaveComposesOnlyKeptRowsWithTheSamePixels) {
    PointArray high = line({30, 150}, {170, 40}, 12);
    high.style = PointArray::Highlighter;
    high.red = 250; high.green = 200; high.blue = 30;
    // It is longer and wider than the ink line it is paired with at y = 140, so it covers that ink
    // completely and leaves a page without ink although strokes were made.
    PointArray eraser = line({10, 140}, {190, 140}, 10);
    eraser.style = PointArray::Eraser;
    PointArray faint = line({40, 20}, {60, 20}, 1);
    faint.red = faint.green = faint.blue = 254;   // almost white ink still counts
    struct Case {
        const char* what;
        QList<PointArray> strokes;
        std::optional<QColor> bg;
        bool crops;
    } cases[] = {
        {"pen", {line({20, 100}, {180, 110}, 2)}, std::nullopt, true},
        {"highlighter over pen", {line({20, 60}, {180, 160}, 3), high}, std::nullopt, true},
        {"white eraser over ink", {line({20, 140}, {180, 140}, 4), eraser}, std::nullopt, true},
        {"coloured eraser", {eraser}, QColor(200, 220, 255), true},
        {"near-white ink", {faint}, std::nullopt, true},
        {"ink at the edges", {line({0, 0}, {200, 0}, 6), line({0, 300}, {200, 300}, 6)}, std::nullopt, true},
        {"nothing", {}, std::nullopt, true},
        {"no crop", {line({20, 100}, {180, 110}, 2), high}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        CanvasModel m({200, 300}, false, c.crops, c.bg);
        for (const PointArray& s : c.strokes) m.commitStroke(s);
        const QImage expected = paintedAndScanned(m, c.crops);
        const QImage out = DrawingFiles::render(m, {});
        // The sizes are checked first and stop the test, since a wrong crop would make the pixel
        // comparison below say little.
        ASSERT_EQ(out.size(), expected.size()) << c.what;
        // Both pictures are brought to one format, because images of different formats do not
        // compare equal even when they look the same.
        EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32)) << c.what;
        // The crop of a page painted the slow way agrees too.
        if (c.crops && !c.strokes.isEmpty()) {
            // This goes the long way, composing the full page and then cropping it, and must meet
            // the same reference as the direct render.
            EXPECT_EQ(DrawingFiles::cropToInk(DrawingFiles::compose(m, {})).convertToFormat(QImage::Format_RGB32),
                      expected.convertToFormat(QImage::Format_RGB32)) << c.what;
        }
    }
}

TEST_F(DrawingFilesTest, EmptyDrawingBecomesWhiteSquare) {
    CanvasModel m({200, 300}, false, true, std::nullopt);
    // The clear paints the page white, and white does not count as ink.
    m.clear();
    const QImage out = DrawingFiles::render(m, {});
    ASSERT_EQ(out.size(), QSize(80, 80));
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 80; x += 7) ASSERT_EQ(out.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(DrawingFilesTest, NewNamesWithinOneSecond) {
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(line({10, 10}, {90, 90}));
    // Two empty underlays make the one canvas count as two new drawings. The clock stands still,
    // so the second name is already taken and gets the suffix _1.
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
    // The first save put its path into u1, so this one reuses that file. Had it looked for a new
    // name, _2 would have been the next one free.
    EXPECT_EQ(again.fileName, "draw_1700000000.jpg");
    EXPECT_FALSE(QFile::exists(folder + "/draw_1700000000_2.jpg"));
}

TEST_F(DrawingFilesTest, SaveRemovesStaleThumbnail) {
    const QString path = folder + "/draw_5.jpg";
    QImage(10, 10, QImage::Format_RGB32).save(path);
    // An empty file will do, since only its name matters: the picture's file name with thumb_ in
    // front.
    QFile t(folder + "/thumb_draw_5.jpg");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.close();
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(line({10, 10}, {90, 90}));
    // The path makes the save replace draw_5.jpg, and with the picture changed its old thumbnail
    // would show the wrong content.
    DrawingFiles::Underlay u{path, QImage(path)};
    ASSERT_TRUE(DrawingFiles::saveImage(m, u, folder).ok);
    EXPECT_FALSE(QFile::exists(folder + "/thumb_draw_5.jpg"));
}

TEST_F(DrawingFilesTest, OverlayKeepsPictureSizeAndUnreadablePictureKeepsInk) {
    const QString photo = folder + "/photo.jpg";
    QImage pic(300, 120, QImage::Format_RGB32);
    pic.fill(Qt::green);
    ASSERT_TRUE(pic.save(photo));
    // At two pixels per point, 150 by 60 matches the 300 by 120 photo, so the render needs no
    // scaling.
    CanvasModel m({150, 60}, true, false, std::nullopt);
    m.commitStroke(line({10, 30}, {140, 30}));
    DrawingFiles::Underlay u{photo, QImage(photo)};
    const QImage out = DrawingFiles::render(m, u);
    EXPECT_EQ(out.size(), QSize(300, 120));

    // A path with a null image stands for a picture that could not be read.
    DrawingFiles::Underlay broken{folder + "/missing.jpg", QImage()};
    const QImage ink = DrawingFiles::render(m, broken);
    EXPECT_EQ(ink.size(), QSize(300, 120));   // the canvas's own size: the ink is kept
    // Pixel (150, 60) is canvas (75, 30), in the middle of the line, so a red value of 0 means
    // that the black ink is there.
    EXPECT_EQ(qRed(ink.pixel(150, 60)), 0);
}

TEST_F(DrawingFilesTest, UnderlayFileUnchangedUntilSave) {
    const QString photo = folder + "/big.jpg";
    QImage pic(500, 500, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(pic.save(photo));
    const QByteArray before = digest(photo);
    CanvasModel m({250, 250}, true, false, std::nullopt);
    // The copy in memory is twice the size of the file, so a write by mistake would change the
    // file's digest.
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
    // Success with an empty name means there was nothing to save, which is how a caller can tell
    // it from a written file.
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
    // The path stays empty after the failure, so a later save still counts as that of a new
    // drawing.
    EXPECT_TRUE(u.path.isEmpty());
    const auto n = DrawingFiles::saveImageAsNewName(m, u, folder + "/blocker/draw");
    EXPECT_FALSE(n.ok);
    // Over an existing file in a missing folder: nothing is claimed as saved.
    DrawingFiles::Underlay gone{folder + "/nowhere/draw_1.jpg", QImage()};
    // The underlay's own path decides where the save goes. The folder passed here exists, yet the
    // save must fail.
    EXPECT_FALSE(DrawingFiles::saveImage(m, gone, folder).ok);
}

// A full disk is told as the file's refusal, never as the image writer's
// "Unknown error", and leaves no file.
TEST_F(DrawingFilesTest, AFullDiskIsToldAsTheFilesRefusal) {
    for (int side : {8, 1200}) {
        const QString path = folder + "/full.jpg";
        // Declared outside the inner block, so the result outlives the full disk, which ends
        // before the checks look at the file system.
        DrawingFiles::WriteResult r;
        {
            DiskFull full;
            r = DrawingFiles::writeJpeg(noise(side), path);
        }
        EXPECT_FALSE(r.ok) << side;
        // EFBIG is the system's error for a file growing past its allowed size. Its text must come
        // through unchanged, whether the write itself or the final commit was refused.
        EXPECT_EQ(r.error.toStdString(), std::string(std::strerror(EFBIG))) << side;
        // Both rounds use the same path, so a leftover of the small picture would also be in the
        // way of the large one.
        EXPECT_FALSE(QFile::exists(path)) << side;
    }
}
