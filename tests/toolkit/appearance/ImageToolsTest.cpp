#include "toolkit/appearance/ImageTools.h"

#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

QImage onePass(const QSize& size, const std::function<void(QPainter&)>& paint)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p);
    return img;
}

QImage inBands(const QSize& size, const std::function<void(QPainter&)>& paint)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    ImageTools::paintInBands(img, paint);
    return img;
}

// Drawn in bands, the drawings the screens make in code have the pixels of
// one pass: antialiased edges, strokes over fills, odd heights.
TEST(ImageToolsTest, PaintingInBandsGivesThePixelsOfOnePass)
{
    const auto plate = [](const QSize& s) {
        return [s](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(255, 255, 255, 40));
            p.setBrush(QColor(0, 0, 0, 70));
            p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 8, 8);
        };
    };
    const auto half = [](QPainter& p) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 4.5, 139, 31), 8, 8);
        path.addRect(QRectF(120, 4.5, 20, 31));
        path.setFillRule(Qt::WindingFill);
        const QPainterPath outline = path.simplified();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline, QColor(86, 60, 21, 200));
        p.setPen(QPen(QColor(86, 60, 21, 120), 1));
        p.drawPath(outline);
    };
    const auto circle = [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 120, 200), 2.5));
        p.setBrush(QColor(255, 128, 0, 128));
        p.drawEllipse(QRectF(3.3, 2.7, 90.4, 120.9));
    };
    const struct {
        const char* name;
        QSize size;
        std::function<void(QPainter&)> paint;
    } cases[] = {
        {"tall plate", QSize(134, 139), plate(QSize(134, 139))},
        {"wide plate", QSize(304, 65), plate(QSize(304, 65))},
        {"segment half", QSize(140, 40), half},
        {"ellipse, odd height", QSize(97, 127), circle},
        {"one row", QSize(50, 1), plate(QSize(50, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage whole = onePass(c.size, c.paint);
        EXPECT_EQ(inBands(c.size, c.paint), whole);
    }
    EXPECT_EQ(ImageTools::plate(QSize(134, 139)), onePass(QSize(134, 139), plate(QSize(134, 139))));
}

// The point of the bands: a tall antialiased fill needs no thread of the
// global pool. With all of them held, the drawing still ends on this thread.
TEST(ImageToolsTest, PaintingInBandsNeedsNoPoolThread)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int n = pool->maxThreadCount();
    QSemaphore started, release;
    std::atomic<int> heldUntilPainted{0};
    std::atomic<bool> painted{false};
    for (int i = 0; i < n; ++i) {
        pool->start([&] {
            started.release();
            // Held until the drawing ended, or until a bound well past it.
            release.tryAcquire(1, 20000);
            if (painted)
                ++heldUntilPainted;
        });
    }
    started.acquire(n);
    const QSize size(300, 400);
    inBands(size, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(QRectF(0.5, 0.5, 299, 399), 30, 30);
    });
    painted = true;
    release.release(n);
    pool->waitForDone();
    EXPECT_EQ(heldUntilPainted, n);   // no thread had to let go for it
}

} // namespace
