/*
 * Replaces the two toolbar extension icons with chevrons drawn in code and passes other icons on
 * to the base style. The icon holds an engine that draws only when a pixmap or a paint is
 * requested, so making the icon costs almost nothing.
 */
#include "platform/ui/InterfaceStyle.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// A double chevron, pointing right or down, in the text colour.
QPixmap chevrons(bool down, const QColor& colour, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, side / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The turned axes map a point (x, y) to (side - y, x): the first tip, at (0.48, 0.5) of the
    // side, lands at (0.5, 0.48) and points down.
    if (down)
        p.translate(side, 0), p.rotate(90);
    const double s = side;
    for (double x : {0.28 * s, 0.52 * s})
        p.drawPolyline(QPolygonF({QPointF(x, 0.3 * s), QPointF(x + 0.2 * s, 0.5 * s), QPointF(x, 0.7 * s)}));
    return pm;
}

// Drawn when a size is asked for: the menu bar makes its overflow button, and
// so this icon, with the window, and shows it only when the menu does not fit.
class ChevronEngine : public QIconEngine {
public:
    ChevronEngine(bool down, const QColor& colour) : down_(down), colour_(colour) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // The drawing is square, so the shorter side decides: 40 x 24 gives 24. At least 1 keeps
        // the pixmap from being null, which could not be painted on.
        const QPixmap pm = chevrons(down_, colour_, std::max(1, std::min(size.width(), size.height())));
        if (mode != QIcon::Disabled)
            return pm;
        // The style greys the finished pixmap for the disabled look and takes its colours from the
        // palette in this option.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QIconEngine* clone() const override { return new ChevronEngine(down_, colour_); }

private:
    bool down_;
    QColor colour_;
};

} // namespace

QIcon InterfaceStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
        const QColor colour = widget ? widget->palette().color(QPalette::ButtonText)
                                     : QApplication::palette().color(QPalette::ButtonText);
        // The icon owns the engine. The colour is fixed here, so an icon already made keeps it
        // when the palette changes.
        return QIcon(new ChevronEngine(which == SP_ToolBarVerticalExtensionButton, colour));
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

void InterfaceStyle::install()
{
    QApplication::setStyle(new InterfaceStyle);
}
