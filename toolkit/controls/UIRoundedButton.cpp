/*
 * Paints a button whose frame and fill follow a corner style, a colour style and the pressed or
 * selected state. setButtonStyle() stores both styles, and paintBackground() builds the shape with
 * outline() and picks stroke and fill. outline() is static and depends only on its arguments, so
 * other controls can draw the same shape.
 */
#include "toolkit/controls/UIRoundedButton.h"

#include "toolkit/Function.h"

#include <QPainter>

UIRoundedButton::UIRoundedButton(QWidget* parent)
    : DrawnButton(parent)
{
    setTitleFont(FunctionAppearance::defaultFontWithSize(13));
    setAdjustsFontSizeToFitWidth(true);
    setTitleColor(QColor(80, 80, 80), Normal);
    setTitleColor(tintColor(), Highlighted);
    setTitleColor(tintColor(), Selected);
}

void UIRoundedButton::setButtonStyle(int cornerStyle, int colorStyle)
{
    buttonType_ = cornerStyle;
    buttonColor_ = colorStyle;
    if (colorStyle == 1 || colorStyle == 2) {
        setTitleColor(tintColor(), Normal);
        setTitleColor(tintColor(), Highlighted);
        setTitleColor(Qt::white, Selected);
    }
    update();
}

QPainterPath UIRoundedButton::outline(const QRectF& r, int cornerStyle)
{
    if (cornerStyle < 0 || cornerStyle > 3)
        return {};
    // Style 1 gives left = 4 and right = 0: the left corners become arcs, the right ones plain
    // points.
    const double left = (cornerStyle == 0 || cornerStyle == 1) ? 4.0 : 0.0;
    const double right = (cornerStyle == 0 || cornerStyle == 2) ? 4.0 : 0.0;
    const double x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    // A corner of radius 0 is a plain corner point (an arc of an empty rectangle draws nothing).
    auto corner = [](QPainterPath& path, const QRectF& box, double start, const QPointF& point) {
        if (box.width() > 0)
            path.arcTo(box, start, -90);
        else
            path.lineTo(point);
    };
    QPainterPath path;
    // Starting in the middle of the edge lets the first arc and closeSubpath() draw the left side,
    // because arcTo() first joins the current point to the start of its arc with a line.
    path.moveTo(x0, r.center().y());
    // Clockwise from the middle of the left edge: top-left, top-right, bottom-right, bottom-left.
    corner(path, QRectF(x0, y0, 2 * left, 2 * left), 180, QPointF(x0, y0));
    path.lineTo(x1 - right, y0);
    corner(path, QRectF(x1 - 2 * right, y0, 2 * right, 2 * right), 90, QPointF(x1, y0));
    path.lineTo(x1, y1 - right);
    corner(path, QRectF(x1 - 2 * right, y1 - 2 * right, 2 * right, 2 * right), 0, QPointF(x1, y1));
    path.lineTo(x0 + left, y1);
    corner(path, QRectF(x0, y1 - 2 * left, 2 * left, 2 * left), 270, QPointF(x0, y1));
    path.closeSubpath();
    return path;
}

void UIRoundedButton::paintBackground(QPainter& p)
{
    // One point inside the widget, so that the pen, 1 wide, is not cut off at the edges. A corner
    // style outside 0..3 gives an empty path and no background.
    const QPainterPath path = outline(QRectF(rect()).adjusted(1, 1, -1, -1), buttonType_);
    if (path.isEmpty())
        return;
    const bool active = isDown() || isSelected();
    QColor stroke, fill = Qt::transparent;
    if (active) {
        stroke = fill = tintColor();
    } else if (buttonColor_ == 0) {
        stroke = QColor::fromRgbF(0.635f, 0.635f, 0.635f, 0.3f);
    } else {
        stroke = tintColor();
        if (buttonColor_ == 2)
            fill = Qt::white;
    }
    p.save();
    p.setPen(QPen(stroke, 1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}
