/*
 * Builds the ready-styled labels, buttons and pictures that the backup screens place at fixed
 * frames. Each builder creates a child of the given parent, which owns and deletes it, and hands
 * back a plain pointer. Text and later changes are left to the caller, except for a button's
 * title.
 */
#include "backup/screens/BackupScreenParts.h"

#include "platform/core/Strings.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

namespace BackupScreenParts {

QColor background()
{
    return QColor(239, 239, 244);
}

void FilledArea::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background());
}

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

QLabel* label(QWidget* parent, const QRect& frame, const QFont& font, Qt::Alignment alignment, const QColor& color,
              bool shadow)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setFont(font);
    l->setAlignment(alignment);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TranslucentBackground);
    // The palette is copied, changed and set back, so that only the text colour differs from what
    // the label already had.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    if (shadow) {
        auto* effect = new QGraphicsDropShadowEffect(l);
        // With no blur the shadow is a crisp copy of the text, one unit right and down, in white
        // at 60% (153 of 255).
        effect->setOffset(1, 1);
        effect->setBlurRadius(0);
        effect->setColor(QColor(255, 255, 255, 153));
        l->setGraphicsEffect(effect);
    }
    return l;
}

namespace {
// The picture stretched to size, its 15-point edges kept.
QImage stretched(const QImage& art, const QSize& size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Without a picture the result is a fully transparent image of the asked size, so the button
    // still gets a background to draw.
    if (art.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The cap is limited to half the picture, or the opposite edges would overlap: a picture 20
    // high gets caps of 10.
    const int c = std::min({15, art.width() / 2, art.height() / 2});
    const int w = art.width(), h = art.height();
    const int W = size.width(), H = size.height();
    // Source and target are cut into three columns and three rows at these positions. For a
    // picture 40 wide drawn 200 wide, the columns 0-15, 15-25 and 25-40 land on 0-15, 15-185 and
    // 185-200, so corners keep their size and only the middle grows. The target must be at least
    // two caps wide and high.
    const int xs[4] = {0, c, w - c, w}, ys[4] = {0, c, h - c, h};
    const int Xs[4] = {0, c, W - c, W}, Ys[4] = {0, c, H - c, H};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            p.drawImage(QRect(Xs[col], Ys[r], Xs[col + 1] - Xs[col], Ys[r + 1] - Ys[r]), art,
                        QRect(xs[col], ys[r], xs[col + 1] - xs[col], ys[r + 1] - ys[r]));
    return out;
}
} // namespace

DrawnButton* longButton(QWidget* parent, const QRect& frame, const QString& title)
{
    auto* b = new DrawnButton(parent);
    b->setGeometry(frame);
    b->setText(title);
    b->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(16));
    b->setAdjustsFontSizeToFitWidth(true);
    b->setTitleColor(Qt::black, DrawnButton::Normal);
    b->setTitleColor(QColor(0, 0, 0, 110), DrawnButton::Highlighted);
    const QImage art = ImageCatalog::image(QStringLiteral("btn_long.png"));
    b->setBackgroundImage(stretched(art, frame.size()), DrawnButton::Normal);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* picture(QWidget* parent, const QRect& frame, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    const QImage art = ImageCatalog::image(name);
    // The shape is kept: a 200 by 100 picture in a 100 by 100 frame becomes 100 by 50, centred by
    // the label's alignment.
    l->setPixmap(QPixmap::fromImage(art.scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return l;
}

} // namespace BackupScreenParts
