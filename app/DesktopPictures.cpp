#include "app/DesktopPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

QImage DesktopPictures::picture(int value, const QSize& size)
{
    struct Colours { QColor top, bottom, glow; };
    // Mid tones, so that the folder panel's white texts and its small
    // calendar's darkened digits both read; only picture 4 is dark (the small
    // calendar writes light digits over it).
    static const Colours kTable[kCount] = {
        {QColor(112, 134, 164), QColor(74, 94, 122), QColor(170, 190, 215)},
        {QColor(166, 134, 98), QColor(116, 88, 60), QColor(220, 190, 150)},
        {QColor(110, 144, 122), QColor(68, 98, 80), QColor(170, 205, 180)},
        {QColor(160, 110, 118), QColor(110, 70, 80), QColor(220, 170, 176)},
        {QColor(44, 48, 58), QColor(14, 15, 18), QColor(110, 118, 140)},
        {QColor(130, 130, 134), QColor(86, 86, 92), QColor(190, 190, 196)},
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
