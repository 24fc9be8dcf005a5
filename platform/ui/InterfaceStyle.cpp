#include "platform/ui/InterfaceStyle.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// A double chevron, pointing right or down, in the text colour.
QIcon chevrons(bool down, const QColor& colour)
{
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, side / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (down)
            p.translate(side, 0), p.rotate(90);
        const double s = side;
        for (double x : {0.28 * s, 0.52 * s})
            p.drawPolyline(QPolygonF({QPointF(x, 0.3 * s), QPointF(x + 0.2 * s, 0.5 * s), QPointF(x, 0.7 * s)}));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QIcon InterfaceStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
        const QColor colour = widget ? widget->palette().color(QPalette::ButtonText)
                                     : QApplication::palette().color(QPalette::ButtonText);
        return chevrons(which == SP_ToolBarVerticalExtensionButton, colour);
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

void InterfaceStyle::install()
{
    QApplication::setStyle(new InterfaceStyle);
}
