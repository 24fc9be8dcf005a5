/*
 * Keeps title colours, pictures and backgrounds in arrays indexed by state, and picks from them at
 * paint time. currentState() reduces the button's flags to one state, the getters fall back to the
 * normal entry, and layoutContent() places picture and title for that state. Painting goes from
 * background picture to paintBackground(), then picture, then title, so a subclass can draw
 * beneath the content or move it by overriding the two virtual methods.
 */
#include "toolkit/controls/DrawnButton.h"

#include "toolkit/Function.h"
#include "toolkit/controls/ButtonTitle.h"

#include <QFontMetricsF>
#include <QPainter>

DrawnButton::DrawnButton(QWidget* parent)
    : QAbstractButton(parent)
    , titleFont_(FunctionAppearance::defaultFontWithSize(15))
    , tint_(255, 170, 0)
{
    // The appearance object may not exist yet; the fixed colour then stays.
    if (gFunction)
        tint_ = gFunction->defaultTintColor;
    setFocusPolicy(Qt::NoFocus);
}

void DrawnButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

DrawnButton::State DrawnButton::currentState() const
{
    // The order decides when several apply: a selected button shows as highlighted while pressed,
    // and a disabled one shows neither.
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Highlighted;
    if (selected_)
        return Selected;
    return Normal;
}

void DrawnButton::setTitleColor(const QColor& color, State state)
{
    titleColors_[state] = color;
    update();
}

QColor DrawnButton::titleColor(State state) const
{
    if (titleColors_[state].isValid())
        return titleColors_[state];
    if (titleColors_[Normal].isValid())
        return titleColors_[Normal];
    return tint_;
}

void DrawnButton::setImage(const QImage& image, State state)
{
    images_[state] = image;
    update();
}

QImage DrawnButton::image(State state) const
{
    return images_[state].isNull() ? images_[Normal] : images_[state];
}

void DrawnButton::setBackgroundImage(const QImage& image, State state)
{
    backgrounds_[state] = image;
    update();
}

QImage DrawnButton::backgroundImage(State state) const
{
    return backgrounds_[state].isNull() ? backgrounds_[Normal] : backgrounds_[state];
}

QFont DrawnButton::fittedFont(double width) const
{
    QFont font = titleFont_;
    if (!shrinkToFit_ || text().isEmpty() || width <= 0)
        return font;
    // pixelSize() is -1 for a font set in points, so 15 stands in. From 15 the sizes tried run
    // down to 7; if none fits, the last one stays and the title is elided when drawn.
    const int full = font.pixelSize() > 0 ? font.pixelSize() : 15;
    for (int px = full; px >= qMax(1, full / 2); --px) {
        font.setPixelSize(px);
        if (QFontMetricsF(font).horizontalAdvance(text()) <= width)
            break;
    }
    return font;
}

void DrawnButton::layoutContent(QRectF* imageRect, QRectF* titleRect) const
{
    const QImage img = image(currentState());
    // Divided by the pixel ratio: a picture 40 pixels wide at ratio 2 takes 20 points.
    const QSizeF imgSize = img.isNull() ? QSizeF() : QSizeF(img.size()) / img.devicePixelRatio();
    const QRectF bounds = rect();
    if (leftAligned_) {
        // The vertical insets shift the picture from the middle: a top inset of 4 moves it down by
        // 4. The right inset has no effect here.
        const double ix = imageInsets_.left();
        *imageRect = QRectF(QPointF(ix, (bounds.height() - imgSize.height()) / 2 + imageInsets_.top()
                                            - imageInsets_.bottom()),
                            imgSize);
        const double tx = imgSize.width() + titleInsets_.left();
        *titleRect = QRectF(tx, titleInsets_.top(), qMax(0.0, bounds.width() - tx - titleInsets_.right()),
                            bounds.height() - titleInsets_.top() - titleInsets_.bottom());
        return;
    }
    const double titleW = text().isEmpty() ? 0 : QFontMetricsF(fittedFont(bounds.width() - imgSize.width()))
                                                     .horizontalAdvance(text());
    // In a width of 100, a picture of 20 and a title of 50 make 70, so the picture starts at 15
    // and the title at 35. A longer title is capped at the 80 left beside the picture.
    const double total = imgSize.width() + qMin(titleW, bounds.width() - imgSize.width());
    const double x = (bounds.width() - total) / 2;
    *imageRect = QRectF(QPointF(x, (bounds.height() - imgSize.height()) / 2), imgSize);
    *titleRect = QRectF(x + imgSize.width(), 0, total - imgSize.width(), bounds.height());
    if (text().isEmpty())
        *titleRect = QRectF();
    else if (imgSize.isEmpty())
        *titleRect = QRectF(bounds);
}

QSize DrawnButton::sizeHint() const
{
    // Measured with the unshrunk font and the normal picture, so a change of state does not change
    // the hint.
    const QFontMetricsF fm(titleFont_);
    const QImage img = image(Normal);
    return QSize(int(fm.horizontalAdvance(text()) + img.width() + 16), int(qMax<double>(fm.height(), img.height()) + 8));
}

void DrawnButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const State state = currentState();
    const QImage bg = backgroundImage(state);
    if (!bg.isNull())
        p.drawImage(QRectF(rect()), bg);
    paintBackground(p);

    QRectF imageRect, titleRect;
    layoutContent(&imageRect, &titleRect);
    const QImage img = image(state);
    if (!img.isNull()) {
        p.save();
        // Looks at the state's own entry, not at image(), which would hide the fallback: a picture
        // set for this very state is drawn at full strength.
        const bool dim = dimWhenDisabled_ && images_[state].isNull()
                         && (state == Disabled || state == Highlighted);
        if (dim)
            p.setOpacity(state == Disabled ? 0.4 : 0.6);
        p.drawImage(imageRect, img);
        p.restore();
    }
    if (!text().isEmpty() && !titleRect.isEmpty()) {
        // Fitted again to the final title rectangle, whose width can differ from the one used in
        // the layout.
        p.setFont(fittedFont(titleRect.width()));
        p.setPen(titleColor(state));
        // A disabled title without a colour of its own fades like the image,
        // so a button that does nothing does not look as if it did.
        if (state == Disabled && dimWhenDisabled_ && !titleColors_[Disabled].isValid())
            p.setOpacity(0.4);
        // Beside a picture the title starts at its rectangle's left edge, next to the picture;
        // alone it is centred.
        const bool left = leftAligned_ || !img.isNull();
        const int align = left ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
        p.drawText(titleRect, align | Qt::TextSingleLine, ButtonTitle::shown(text(), p.font(), titleRect.width()));
    }
}
