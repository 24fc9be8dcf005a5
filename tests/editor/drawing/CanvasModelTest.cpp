/*
 * Checks the pen tables, the sampling of stroke paths, and how the canvas paints strokes and steps
 * through its history. The canvas tests commit whole strokes, then read single pixels of the
 * image, which has two pixels for each canvas point, so canvas (50, 50) is pixel (100, 100). Two
 * history tests also collect the codes the canvas sends to its handler and empty that list between
 * steps, so that a check sees just the codes of the step before it.
 */
#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/PenStyle.h"
#include "editor/drawing/StrokePath.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace {

// From (10, 50) to (90, 50) the length is 80, so 40 points follow the three starting ones. A list
// of one corner gives just those three, which is a tap. The list must not be empty, since its
// first point is read without a check.
PointArray stroke(int style, float size, QColor c, std::initializer_list<QPointF> pts) {
    PointArray a;
    a.style = style;
    a.size = size;
    a.red = c.red(); a.green = c.green(); a.blue = c.blue();
    // The highlighter's 0.4 is 102 of 255, the alpha the highlighter test expects where a stroke
    // lies alone.
    a.alpha = style == 1 ? 1.0f : style == 2 ? 0.4f : 0.1f;
    QList<QPointF> list(pts);
    // A touch stroke starts with its first point three times; between the given
    // corners the finger reports a point every 2 points, as a real drag does.
    a.addPoint(list.first()); a.addPoint(list.first()); a.addPoint(list.first());
    for (int i = 1; i < list.size(); ++i) {
        const QPointF d = list[i] - list[i - 1];
        // At least one step, so that corners less than 2 points apart still add the second corner
        // and j / n never divides by zero.
        const int n = std::max(1, int(std::hypot(d.x(), d.y()) / 2));
        for (int j = 1; j <= n; ++j) a.addPoint(list[i - 1] + d * (qreal(j) / n));
    }
    return a;
}

QRgb px(const CanvasModel& m, int x, int y) { return m.image().pixel(x, y); }

} // namespace

TEST(PenStyleTest, TablesAndFallbacks) {
    // The last two rows use indexes outside the tables. For style 2 the width then falls to 1
    // although its entry 0 is 4, so a bad index is not simply read as index 0.
    struct Case { int style, size, color; float width; QColor rgb; };
    const Case cases[] = {
        {1, 0, 0, 1, QColor(0, 0, 0)},       {1, 4, 17, 8, QColor(195, 44, 213)},
        {2, 0, 7, 4, QColor(153, 255, 51)},  {2, 4, 16, 20, QColor(255, 0, 255)},
        {1, 5, 18, 1, QColor(0, 0, 0)},      {2, -1, 99, 1, QColor(224, 224, 224)},
    };
    for (const Case& c : cases) {
        const PenInfo i = PenStyle::getPenInfo(c.style, c.size, c.color);
        EXPECT_FLOAT_EQ(i.size, c.width) << c.style << "/" << c.size;
        EXPECT_EQ(QColor(int(i.red), int(i.green), int(i.blue)), c.rgb) << c.style << "/" << c.color;
    }
    // An unknown style comes back as style 0, the one the eraser strokes use, and not as the 7
    // asked for.
    const PenInfo bad = PenStyle::getPenInfo(7, 3, 3);
    EXPECT_EQ(bad.style, 0);
    EXPECT_FLOAT_EQ(bad.size, 1.0f);
    EXPECT_EQ(PenStyle::getPenColor(1, 11), QColor(255, 0, 0));
}

TEST(StrokePathTest, SamplesFirstHalfOfEachSegment) {
    // Start (0,0), control (10,0), end (10,10): N = ceil(14.14) = 15, samples i = 0..6.
    const QList<QPointF> s = StrokePath::segmentSamples({0, 0}, {10, 0}, {10, 10});
    // The count is the whole-number half of 15, so t = 7/15 is left out although it is still below
    // one half.
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[0], QPointF(0, 0));
    // The quadratic curve at t = 0.4: x = 4.8 + 1.6 = 6.4 and y = 1.6. The start point adds
    // nothing because it is the origin.
    const qreal t = 6.0 / 15, u = 1 - t;
    EXPECT_NEAR(s[6].x(), 2 * t * u * 10 + t * t * 10, 1e-9);
    EXPECT_NEAR(s[6].y(), t * t * 10, 1e-9);
    // Three equal points make one sample: a dot.
    EXPECT_EQ(StrokePath::segmentSamples({5, 5}, {5, 5}, {5, 5}), QList<QPointF>{QPointF(5, 5)});
    // A stroke chains the segments: each starts where the previous one stopped.
    const QList<QPointF> pts{{0, 0}, {0, 0}, {0, 0}, {8, 0}, {16, 0}};
    const QList<QPointF> all = StrokePath::strokeSamples(pts);
    // k=0: dot at 0; k=1: (0,0)->(8,0) N=8, 4 samples; k=2: from (3.5ish) to (16,0).
    ASSERT_GE(all.size(), 6);
    // The origin comes twice: once as the dot of the three equal points, once as the first sample
    // of the segment that starts there.
    EXPECT_EQ(all[0], QPointF(0, 0));
    EXPECT_EQ(all[1], QPointF(0, 0));
    EXPECT_LT(all.last().x(), 16.0);   // never reaches the last point: only the first halves
}

TEST(CanvasModelTest, TapLeavesRoundDot) {
    // The arguments are the size in points, whether the canvas lies over a picture, whether a save
    // crops to the ink, and the background colour. Without a colour, pixels no stroke has touched
    // stay transparent.
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.commitStroke(stroke(1, 8, Qt::black, {{50, 50}}));   // four equal points
    EXPECT_EQ(qAlpha(px(m, 100, 100)), 255);                // centre at scale 2
    EXPECT_EQ(qAlpha(px(m, 100 + 6, 100)), 255);             // within radius 8 px
    // This pixel is about 8.5 px from the centre, past the radius of 8, but a square dot 16 px
    // wide would cover it.
    EXPECT_EQ(qAlpha(px(m, 100 + 6, 100 + 6)), 0);           // outside the circle's corner
    EXPECT_EQ(qAlpha(px(m, 100 + 10, 100)), 0);
}

TEST(CanvasModelTest, UndoAfterClearAndRedoClearsAgain) {
    std::vector<int> codes;
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.setCodeHandler([&](int c) { codes.push_back(c); });
    m.commitStroke(stroke(1, 4, Qt::black, {{10, 50}, {90, 50}}));
    EXPECT_EQ(codes, (std::vector<int>{3, 0}));
    // Clearing is a step of the history like a stroke, so the undo below takes back the clear and
    // not the stroke before it.
    m.clear();
    EXPECT_EQ(qAlpha(px(m, 60, 100)), 255);
    EXPECT_EQ(px(m, 60, 100), qRgba(255, 255, 255, 255));   // cleared to white
    codes.clear();
    m.undo();
    EXPECT_EQ(codes, (std::vector<int>{2, 0}));
    EXPECT_EQ(px(m, 60, 100), qRgba(0, 0, 0, 255));          // the stroke is back
    m.redo();
    EXPECT_EQ(px(m, 60, 100), qRgba(255, 255, 255, 255));
    EXPECT_TRUE(m.isChange());
}

TEST(CanvasModelTest, DrawingAfterUndoEndsRedo) {
    std::vector<int> codes;
    CanvasModel m({100, 100}, false, true, std::nullopt);
    m.setCodeHandler([&](int c) { codes.push_back(c); });
    m.commitStroke(stroke(1, 2, Qt::black, {{10, 10}, {90, 10}}));
    m.commitStroke(stroke(1, 2, Qt::black, {{10, 30}, {90, 30}}));
    m.undo();
    EXPECT_TRUE(m.canRedo());
    codes.clear();
    m.commitStroke(stroke(1, 2, Qt::black, {{10, 60}, {90, 60}}));
    EXPECT_EQ(codes, (std::vector<int>{3, 0}));
    // The first stroke and the new one; the undone second stroke no longer counts.
    EXPECT_EQ(m.history().size(), 2);
    // Row 60 is y = 30, the line of the undone stroke. The new stroke lies on row 120.
    EXPECT_EQ(qAlpha(px(m, 100, 60)), 0);   // the undone stroke is gone for good
}

TEST(CanvasModelTest, HighlighterOneEvenAlphaOverlapsDarker) {
    const QColor c(0, 0, 255);
    CanvasModel self({200, 200}, false, true, std::nullopt);
    // Crosses itself around (100, 100).
    self.commitStroke(stroke(2, 12, c, {{20, 20}, {60, 60}, {100, 100}, {140, 140}, {180, 180},
                                        {180, 20}, {140, 60}, {100, 100}, {60, 140}, {20, 180}}));
    const int crossAlpha = qAlpha(px(self, 200, 200));
    const int armAlpha = qAlpha(px(self, 80, 80));
    EXPECT_NEAR(armAlpha, 102, 2);
    // The stroke has to be laid on the page as a whole: blending it piece by piece would darken
    // the place where it crosses itself.
    EXPECT_EQ(crossAlpha, armAlpha);

    CanvasModel two({200, 200}, false, true, std::nullopt);
    two.commitStroke(stroke(2, 12, c, {{20, 100}, {100, 100}, {180, 100}}));
    two.commitStroke(stroke(2, 12, c, {{100, 20}, {100, 100}, {100, 180}}));
    // Two layers of 0.4 cover 1 - 0.6 * 0.6 = 0.64, about 163 of 255, against 102 for one, so a
    // margin of 40 leaves room for rounding.
    EXPECT_GT(qAlpha(px(two, 200, 200)), qAlpha(px(two, 100, 200)) + 40);
}

TEST(CanvasModelTest, EraserPaintsBackgroundOrClearsInOverlay) {
    CanvasModel plain({100, 100}, false, true, QColor(255, 0, 0));
    plain.commitStroke(stroke(1, 8, Qt::black, {{10, 50}, {90, 50}}));
    // The eraser's own colour is a near black that must not show up. Its width of 30 covers x from
    // 35 to 65, so the check at pixel 40, which is x = 20, still finds ink.
    plain.commitStroke(stroke(0, 30, QColor(1, 1, 1), {{50, 10}, {50, 90}}));
    EXPECT_EQ(plain.image().pixel(100, 100), qRgba(255, 0, 0, 255));
    EXPECT_EQ(plain.image().pixel(40, 100), qRgba(0, 0, 0, 255));

    CanvasModel over({100, 100}, true, false, std::nullopt);
    over.commitStroke(stroke(1, 8, Qt::black, {{10, 50}, {90, 50}}));
    over.commitStroke(stroke(0, 30, QColor(1, 1, 1), {{50, 10}, {50, 90}}));
    EXPECT_EQ(qAlpha(over.image().pixel(100, 100)), 0);   // the picture shows through
    EXPECT_EQ(qAlpha(over.image().pixel(40, 100)), 255);
}

TEST(CanvasModelTest, ShapeBackgroundDrawsCentredShape) {
    CanvasModel m({100, 100}, false, true, std::nullopt);
    // Just index 3 gives a red picture, so red on the canvas proves that the index reached the
    // provider.
    m.setShapeProvider([](int idx) {
        QImage s(10, 10, QImage::Format_ARGB32_Premultiplied);
        s.fill(idx == 3 ? Qt::red : Qt::transparent);
        return s;
    });
    m.setShape(3);
    EXPECT_EQ(m.image().pixel(100, 100), qRgba(255, 0, 0, 255));   // 20 x 20 px centred
    // The shape spans pixels 90 to 110, so 85 lies outside it and shows the white page.
    EXPECT_EQ(m.image().pixel(85, 100), qRgba(255, 255, 255, 255));
    EXPECT_EQ(m.history().last().style, PointArray::ShapeBackground);
}
