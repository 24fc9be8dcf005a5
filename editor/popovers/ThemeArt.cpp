#include "editor/popovers/ThemeArt.h"

#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>

namespace ThemeArt {

// Without the theme art, a ruled paper swatch in the theme's colour stands in.
QImage themePicture(int theme)
{
    const QString name = QStringLiteral("note_cell%1.png").arg(theme);
    if (ImageCatalog::hasArt(name))
        return ImageCatalog::image(name);
    QImage img(98, 119, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = FunctionAppearance::getFolderThemeColor(theme);
    const QColor paper = theme % 2 ? base.lighter(175) : base.lighter(135);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(0.5, 0.5, 97, 118), 4, 4);
    p.setPen(QPen(base.darker(130), 1));
    for (int y = 30; y < 112; y += 14)
        p.drawLine(QPointF(10, y), QPointF(88, y));
    return img;
}

} // namespace ThemeArt
