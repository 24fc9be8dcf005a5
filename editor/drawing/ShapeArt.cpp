#include "ShapeArt.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>

namespace ShapeArt {

QString shapeName(int idx) {
    static const char* names[14] = {"r1", "r2", "r3", "c1", "c2", "c3", "c4",
                                    "l1", "l2", "g1", "g2", "g3", "b1", "b2"};
    if (idx < 0 || idx >= 14) return {};
    return QStringLiteral("drawing_shape_%1.png").arg(QLatin1String(names[idx]));
}

QImage shape(int idx) {
    const QString name = shapeName(idx);
    if (name.isEmpty()) return {};
    if (ImageCatalog::hasArt(name)) return ImageCatalog::image(name);
    QImage img(600, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 3));
    const QRectF box(20, 20, 560, 560);
    switch (idx) {
    case 0: p.drawRect(box); break;
    case 1: p.drawRoundedRect(box, 40, 40); break;
    case 2: p.drawRect(QRectF(20, 150, 560, 300)); break;
    case 3: p.drawEllipse(box); break;
    case 4: p.drawEllipse(QRectF(20, 150, 560, 300)); break;
    case 5: p.drawEllipse(QRectF(150, 20, 300, 560)); break;
    case 6: p.drawEllipse(box); p.drawEllipse(box.adjusted(140, 140, -140, -140)); break;
    case 7: for (int y = 60; y < 600; y += 60) p.drawLine(20, y, 580, y); break;
    case 8: for (int y = 40; y < 600; y += 40) p.drawLine(20, y, 580, y); break;
    case 9: case 10: case 11: {
        const int step = idx == 9 ? 100 : idx == 10 ? 60 : 30;
        for (int v = 20; v <= 580; v += step) { p.drawLine(v, 20, v, 580); p.drawLine(20, v, 580, v); }
        break;
    }
    case 12: p.drawRect(QRectF(20, 20, 270, 560)); p.drawRect(QRectF(310, 20, 270, 560)); break;
    default: for (int r = 0; r < 2; ++r) for (int c = 0; c < 2; ++c)
                 p.drawRect(QRectF(20 + c * 290, 20 + r * 290, 270, 270));
    }
    p.end();
    return img;
}

} // namespace ShapeArt
