#include "app/DesktopPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

QImage DesktopPictures::picture(int value, const QSize& size)
{
    struct Colours { QColor top, bottom, glow; };
    static const Colours kTable[kCount] = {
        {QColor(58, 72, 96), QColor(22, 28, 40), QColor(120, 140, 180)},
        {QColor(236, 228, 212), QColor(196, 182, 160), QColor(255, 250, 240)},
        {QColor(64, 104, 88), QColor(24, 44, 40), QColor(140, 190, 160)},
        {QColor(120, 70, 80), QColor(44, 24, 32), QColor(220, 150, 160)},
        {QColor(210, 222, 236), QColor(150, 172, 200), QColor(255, 255, 255)},
        {QColor(48, 48, 52), QColor(12, 12, 14), QColor(110, 110, 120)},
    };
    if (value < 0 || value >= kCount || size.isEmpty())
        return {};
    const Colours& c = kTable[value];
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient base(0, 0, 0, size.height());
    base.setColorAt(0, c.top);
    base.setColorAt(1, c.bottom);
    p.fillRect(img.rect(), base);
    QRadialGradient glow(QPointF(size.width() * 0.3, size.height() * 0.25), size.width() * 0.7);
    QColor g = c.glow;
    g.setAlpha(90);
    glow.setColorAt(0, g);
    g.setAlpha(0);
    glow.setColorAt(1, g);
    p.fillRect(img.rect(), glow);
    return img;
}
