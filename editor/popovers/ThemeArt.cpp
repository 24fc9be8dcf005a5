#include "editor/popovers/ThemeArt.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>

namespace ThemeArt {

QColor paperTone(int theme)
{
    // Light papers, and the dark ones 7, 9, 10, 11 and 15.
    static const QColor tones[18] = {
        {250, 247, 240}, {246, 246, 246}, {236, 240, 244}, {250, 244, 226}, {232, 236, 246}, {248, 236, 234},
        {244, 238, 226}, {52, 56, 62},    {240, 232, 218}, {40, 44, 52},    {58, 52, 66},    {62, 52, 44},
        {238, 242, 230}, {230, 238, 242}, {244, 240, 214}, {24, 44, 66},    {236, 238, 239}, {228, 226, 222},
    };
    return tones[theme >= 0 && theme < 18 ? theme : 0];
}

// Without the theme art, a ruled swatch of the very paper the note gets.
QImage themePicture(int theme)
{
    const QString name = QStringLiteral("note_cell%1.png").arg(theme);
    if (ImageCatalog::hasArt(name))
        return ImageCatalog::image(name);
    QImage img(98, 119, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor paper = paperTone(theme);
    const bool dark = paper.lightness() < 128;
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(0.5, 0.5, 97, 118), 4, 4);
    p.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
    for (int y = 30; y < 112; y += 14)
        p.drawLine(QPointF(10, y), QPointF(88, y));
    return img;
}

} // namespace ThemeArt
