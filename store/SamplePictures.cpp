/*
 * Paints three fixed 640 by 480 scenes with QPainter and saves them, with two reduced copies, as
 * JPEG files. Within a scene the order of painting is the depth: later shapes cover earlier ones,
 * so moving a block changes what shows. writeAll renders all three scenes before it looks at the
 * disk, then skips the paths that exist.
 */
#include "store/SamplePictures.h"

#include <QFile>
#include <cmath>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace SamplePictures {

QImage photo()
{
    // A landscape at dusk: sky, sun, two hills and a lake.
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(40, 70, 140));
    sky.setColorAt(0.7, QColor(240, 150, 90));
    sky.setColorAt(1, QColor(250, 200, 120));
    p.fillRect(img.rect(), sky);
    QRadialGradient sun(430, 250, 60);
    sun.setColorAt(0, QColor(255, 240, 190));
    sun.setColorAt(1, QColor(255, 170, 80, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(430, 250), 60, 60);
    // The ridge crosses x 430 near y 269, so painting it after the sun hides the lower part of the
    // disc, which reaches down to y 310.
    QPainterPath far;
    far.moveTo(0, 300);
    far.cubicTo(150, 200, 300, 320, 640, 240);
    far.lineTo(640, 480);
    far.lineTo(0, 480);
    p.setBrush(QColor(70, 90, 110));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 360);
    near.cubicTo(200, 290, 420, 400, 640, 330);
    near.lineTo(640, 480);
    near.lineTo(0, 480);
    p.setBrush(QColor(40, 80, 50));
    p.drawPath(near);
    QLinearGradient lake(0, 400, 0, 480);
    lake.setColorAt(0, QColor(90, 120, 170));
    lake.setColorAt(1, QColor(30, 50, 90));
    p.setBrush(lake);
    // The ellipse reaches y 520, past the image's edge at 480, so only its upper part shows.
    p.drawEllipse(QRectF(120, 400, 420, 120));
    return img;
}

QImage drawing()
{
    // Pen strokes on white paper: a house, a tree and a spiral.
    QImage img(640, 480, QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels, so the paper has to be filled before drawing.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 60, 160), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRect(QRectF(80, 220, 180, 160));
    p.drawPolyline(QPolygonF({QPointF(60, 230), QPointF(170, 120), QPointF(280, 230)}));
    p.drawRect(QRectF(150, 300, 40, 80));
    p.setPen(QPen(QColor(20, 130, 60), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(400, 380), QPointF(400, 260));
    p.drawEllipse(QPointF(400, 220), 60, 55);
    p.setPen(QPen(QColor(200, 50, 50), 4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath spiral;
    spiral.moveTo(560, 120);
    for (int i = 1; i <= 60; ++i) {
        // Angle and radius both grow with i: the last step, 60, lies at 21 radians and radius 54,
        // a little over three turns.
        const double a = i * 0.35;
        spiral.lineTo(560 + std::cos(a) * i * 0.9, 120 + std::sin(a) * i * 0.9);
    }
    p.drawPath(spiral);
    return img;
}

QImage map()
{
    // A street map with a river, a park and a pin.
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(236, 232, 222));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(380, 60, 160, 120), QColor(190, 220, 170));
    QPainterPath river;
    river.moveTo(0, 330);
    river.cubicTo(200, 280, 380, 420, 640, 360);
    p.setPen(QPen(QColor(150, 190, 230), 28));
    p.drawPath(river);
    p.setPen(QPen(Qt::white, 10));
    // Streets at x 60, 180, 300, 420 and 540, painted after the river so that they cross over it.
    for (int x = 60; x < 640; x += 120)
        p.drawLine(x, 0, x, 480);
    for (int y = 40; y < 480; y += 100)
        p.drawLine(0, y, 640, y);
    p.setPen(QPen(QColor(250, 210, 110), 16));
    p.drawLine(0, 480, 640, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 50, 40));
    QPainterPath pin;
    pin.moveTo(320, 250);
    pin.cubicTo(300, 215, 290, 200, 290, 185);
    // Half a turn clockwise, from (290, 185) over the top to (350, 185), where the last curve
    // starts back to the tip.
    pin.arcTo(QRectF(290, 155, 60, 60), 180, -180);
    pin.cubicTo(350, 200, 340, 215, 320, 250);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(320, 185), 10, 10);
    return img;
}

QImage thumbnail(const QImage& picture)
{
    // Fits the picture within 160 by 120: the 640 by 480 scenes fill it exactly, while 640 by 320
    // would become 160 by 80.
    return picture.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int writeAll(const QString& quiloFolder)
{
    const QImage pictures[] = {photo(), drawing(), map()};
    struct File { const char* path; QImage image; };
    const File files[] = {
        {"image/img_1.jpg", pictures[0]},
        {"image/thumb_img_1.jpg", thumbnail(pictures[0])},
        {"map/map_1.jpg", pictures[2]},
        {"draw/draw_1.jpg", pictures[1]},
        {"draw/thumb_draw_1.jpg", thumbnail(pictures[1])},
    };
    int written = 0;
    for (const File& f : files) {
        const QString path = quiloFolder + QLatin1Char('/') + QLatin1String(f.path);
        if (QFile::exists(path))
            continue;
        // A failed save, for instance into a folder that does not exist, is passed over uncounted,
        // so a result below five can mean existing or failed files.
        if (f.image.save(path, "JPEG", 85))
            ++written;
    }
    return written;
}

} // namespace SamplePictures
