/*
 * Returns a theme's picture from the image catalog, or paints one in the paper's tone when the
 * catalog has none.
 */
#include "editor/popovers/ThemeArt.h"

#include "toolkit/appearance/PaperTones.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>

namespace ThemeArt {

QColor paperTone(int theme) { return PaperTones::tone(theme); }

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
    // The rules turn white on a dark paper, where black ones would hardly show.
    const bool dark = paper.lightness() < 128;
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(paper);
    // The half pixel inset keeps the 1 wide outline inside the image: its centre runs from 0.5 to
    // 97.5 of 98.
    p.drawRoundedRect(QRectF(0.5, 0.5, 97, 118), 4, 4);
    p.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
    // Six rules, at 30, 44 and so on to 100; the next, 114, is past the limit.
    for (int y = 30; y < 112; y += 14)
        p.drawLine(QPointF(10, y), QPointF(88, y));
    return img;
}

} // namespace ThemeArt
