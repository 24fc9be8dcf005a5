/*
 * Supplies one half of a two-part button for each mix of selected and side, from the art when
 * there is some and otherwise drawn here. prepare() leaves drawings with ImageCatalog under
 * drawingKey(); picture() asks for the same key, so it can pick them up, and then keeps the
 * result.
 */
#include "list/view/SegmentHalves.h"

#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace SegmentHalves {

namespace {

struct Look {
    const char* name;
    bool on;
    bool left;
};

// The names the header asks for, by look.
constexpr Look kLooks[] = {
    {"list_allnotes_btn_left.png", false, true},
    {"list_allnotes_btn_left_on.png", true, true},
    {"list_allnotes_btn_right.png", false, false},
    {"list_allnotes_btn_right_on.png", true, false},
};

// Packs the look into two bits, selected as 2 and left as 1: selected right gives 2, plain left 1,
// so the four looks never clash.
int lookKey(bool on, bool left)
{
    return (on ? 2 : 0) | (left ? 1 : 0);
}

} // namespace

QString drawingKey(bool on, bool left)
{
    return QStringLiteral("segment half %1").arg(lookKey(on, left));
}

QImage draw(bool on, bool left)
{
    QImage img(140, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainterPath path;
    const QRectF r(0.5, 4.5, 139, 31);
    path.addRoundedRect(r, 8, 8);
    // Square the inner edge so the two halves meet.
    path.addRect(left ? QRectF(120, 4.5, 20, 31) : QRectF(0.5, 4.5, 20, 31));
    // The square overlaps the rounded shape. The default odd-even rule would make the overlap a
    // hole, so this must come before simplified() merges the two.
    path.setFillRule(Qt::WindingFill);
    const QPainterPath outline = path.simplified();
    ImageTools::paintInBands(img, [&outline, on](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline, on ? QColor(86, 60, 21, 200) : QColor(255, 255, 255, 170));
        p.setPen(QPen(QColor(86, 60, 21, 120), 1));
        p.drawPath(outline);
    });
    return img;
}

QImage picture(const QString& name, bool on, bool left)
{
    // Kept by look: each look has one name.
    static QHash<int, QImage> made;
    // The name is not part of the key, and art is looked for only on a look's first call.
    const int key = lookKey(on, left);
    auto it = made.constFind(key);
    if (it == made.constEnd()) {
        QImage img = ImageCatalog::hasArt(name)
                         ? ImageCatalog::image(name)
                         : ImageCatalog::drawn(drawingKey(on, left), [on, left] { return draw(on, left); });
        it = made.insert(key, std::move(img));
    }
    return *it;
}

void prepare()
{
    for (const Look& l : kLooks) {
        if (ImageCatalog::hasArt(QLatin1String(l.name)))
            continue;
        const bool on = l.on, left = l.left;
        ImageCatalog::prepareDrawing(drawingKey(on, left), [on, left] { return draw(on, left); });
    }
}

} // namespace SegmentHalves
