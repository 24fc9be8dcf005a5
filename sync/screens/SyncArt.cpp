/*
 * Paints the pictures of the sync screens at run time. image() strips the name to its base, picks
 * a drawing helper and a default size for it, and falls back to the image catalog for other names.
 * longButton() stretches a catalog picture in nine parts, and makeLongButton() sets up a button
 * whose background the caller adds once its size is known.
 */
#include "sync/screens/SyncArt.h"

#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/IconSet.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kNoteGreen(45, 190, 96);
const QColor kDriveBlue(66, 133, 244);
const QColor kDriveYellow(251, 188, 5);

QImage canvas(const QSize& size)
{
    // A QImage made from a size has undefined pixels, so it must be filled before anything is
    // painted over part of it.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A service button: a rounded plate in the service's colour, its glyph and name.
QImage serviceButton(const QSize& size, const QColor& color, const QString& glyph, const QString& name)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, color.lighter(115));
    g.setColorAt(1, color.darker(110));
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(g);
    // The half-pixel inset puts the 1-wide outline on whole pixels: at 260 wide it is centred on
    // 0.5 and 259.5, so neither edge is cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 10, 10);
    // The glyph is a square with 8 free above and below. At 260 by 60, s is 44, the glyph covers x
    // 14 to 58, and the name starts at 68 with a width of 182, which leaves 10 at the right.
    const int s = size.height() - 16;
    p.drawImage(QPoint(14, 8), IconSet::render(glyph, QSize(s, s), Qt::white, 2));
    p.setPen(Qt::white);
    p.setFont(FunctionAppearance::defaultBoldFontWithSize(20));
    p.drawText(QRect(s + 24, 0, size.width() - s - 34, size.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    return img;
}

// A sign-in background: a pale field with the service's glyph large at the top.
QImage background(const QSize& size, const QColor& color, const QString& glyph, bool withLogoSpace)
{
    // No transparent fill is needed here, since the opaque gradient covers the whole picture
    // before the glyph is drawn.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(228, 230, 232));
    p.fillRect(img.rect(), g);
    const int s = withLogoSpace ? 150 : 200;
    p.setOpacity(0.9);
    // The glyph is centred across: at 540 wide, a 200 glyph starts at x 170 and a 150 one at 195.
    // The smaller one ends at y 220 and leaves the room below it for the logo.
    p.drawImage(QPoint((size.width() - s) / 2, withLogoSpace ? 70 : 90), IconSet::render(glyph, QSize(s, s), color, 4));
    return img;
}

QImage logo(const QSize& size, bool china)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(kNoteGreen.darker(120));
    QFont f = FunctionAppearance::defaultBoldFontWithSize(30);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, china ? QStringLiteral("印象笔记") : QStringLiteral("Evernote"));
    return img;
}

QImage check(const QSize& size, bool done)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is square and follows the height alone: 24 gives a side of 21, from 1.5 to 22.5. A
    // wider size only adds transparent space at the right.
    const QRectF box(1.5, 1.5, size.height() - 3, size.height() - 3);
    p.setPen(QPen(QColor(140, 140, 140), 1.5));
    p.setBrush(done ? kNoteGreen : QColor(255, 255, 255));
    p.drawRoundedRect(box, 4, 4);
    if (done) {
        QPainterPath tick;
        // The points are fractions of the box, so the tick scales with it.
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return img;
}

} // namespace

namespace SyncArt {

QImage image(const QString& name, const QSize& size)
{
    const QString b = ImageCatalog::baseName(name);
    // A default QSize is -1 by -1 and therefore invalid, which selects the drawing's own size; a
    // valid size from the caller wins.
    auto sized = [&](int w, int h) { return size.isValid() ? size : QSize(w, h); };
    if (b == QLatin1String("btn_evernote"))
        return serviceButton(sized(260, 60), kNoteGreen, QStringLiteral("view-pim-notes"), QStringLiteral("Evernote"));
    if (b == QLatin1String("btn_google"))
        return serviceButton(sized(260, 60), kDriveBlue, QStringLiteral("cloud-upload"), QStringLiteral("Google Drive"));
    if (b == QLatin1String("settings_bg_google"))
        return background(sized(540, 576), kDriveBlue, QStringLiteral("cloud-upload"), false);
    if (b == QLatin1String("settings_bg_evernote"))
        return background(sized(540, 576), kNoteGreen, QStringLiteral("view-pim-notes"), true);
    if (b == QLatin1String("settings_bg_evernote_logo_en"))
        return logo(sized(310, 75), false);
    if (b == QLatin1String("settings_bg_evernote_logo_china"))
        return logo(sized(310, 75), true);
    if (b == QLatin1String("check_sub_normal") || b == QLatin1String("check_sub_done"))
        return check(sized(24, 24), b == QLatin1String("check_sub_done"));
    if (b == QLatin1String("evernote_line")) {
        QImage img(sized(2, 40), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(190, 190, 190));
        return img;
    }
    const QImage art = ImageCatalog::image(name);
    // A given size stretches the catalog picture without keeping its proportions; without one it
    // keeps its natural size.
    return size.isValid() ? art.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : art;
}

QImage longButton(const QSize& size)
{
    const QImage art = ImageCatalog::image(QStringLiteral("btn_long.png"));
    QImage out = canvas(size);
    QPainter p(&out);
    // The corners keep their 15 by 15 size, the edges stretch one way and the centre both ways.
    // For 528 by 42 the target columns are cut at 0, 15, 513, 528 and the rows at 0, 15, 27, 42.
    // Both the source and the target must be larger than 30 each way for the middle parts to have
    // an extent.
    const int c = 15;
    const int w = art.width(), h = art.height();
    const int W = size.width(), H = size.height();
    const int xs[4] = {0, c, w - c, w}, ys[4] = {0, c, h - c, h};
    const int Xs[4] = {0, c, W - c, W}, Ys[4] = {0, c, H - c, H};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col)
            p.drawImage(QRect(Xs[col], Ys[r], Xs[col + 1] - Xs[col], Ys[r + 1] - Ys[r]), art,
                        QRect(xs[col], ys[r], xs[col + 1] - xs[col], ys[r + 1] - ys[r]));
    }
    return out;
}

QColor darkButtonText()
{
    // The fixed grey serves while the global toolkit object does not exist.
    return gFunction ? gFunction->blackButtonTextColor : QColor(51, 51, 51);
}

DrawnButton* makeLongButton(const QString& text, int pt, QWidget* parent)
{
    auto* b = new DrawnButton(parent);
    b->setText(text);
    b->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(pt));
    b->setAdjustsFontSizeToFitWidth(true);
    b->setTitleColor(darkButtonText(), DrawnButton::Normal);
    b->setAdjustsImageWhenDisabled(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace SyncArt
