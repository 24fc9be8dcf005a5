/*
 * Draws a header band with a bottom line, a title and a detail. titleRect() and detailRect() work
 * out the places from the current size on each call, and paintEvent() draws into them, so a resize
 * needs no stored layout. An empty rectangle is the sign that a text is not drawn.
 */
#include "toolkit/controls/SectionHeaderView.h"

#include "toolkit/Function.h"

#include <QFontMetricsF>
#include <QPainter>

SectionHeaderView::SectionHeaderView(int viewMode, const QString& title, const QString& detail, int /*extraInfo*/,
                                     const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , viewMode_(viewMode)
{
    setGeometry(frame);
    // In any other mode both texts stay empty, and only the band and its line are painted.
    if (viewMode >= 1 && viewMode <= 5) {
        strTitle_ = title;
        strDetail_ = detail;
    }
}

QRectF SectionHeaderView::titleRect() const
{
    if (strTitle_.isEmpty())
        return {};
    if (viewMode_ == 5)
        return QRectF(10, 5, width() - 20, 20);
    // Stops where the detail begins: at width 320 the title spans 10..210 and the detail 210..310.
    return QRectF(10, 5, width() - 120, height() - 8);
}

QRectF SectionHeaderView::detailRect() const
{
    if (strDetail_.isEmpty())
        return {};
    if (viewMode_ == 5) {
        const double titleW = strTitle_.isEmpty()
                                  ? 0.0
                                  : QFontMetricsF(FunctionAppearance::defaultFontWithSize(11)).horizontalAdvance(strTitle_);
        // A title 50 wide puts the detail at 66; without a title it starts at 10. The font
        // measured here must stay the one paintEvent() uses for the title.
        const double x = titleW + 10 + (titleW != 0 ? 6 : 0);
        return QRectF(x, 5, width() - 20, 20);
    }
    return QRectF(width() - 110, height() / 2.0 - 7, 100, 16);
}

void SectionHeaderView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.98f, 0.98f, 0.98f));
    // Without antialiasing the thin line is not smeared over two pixel rows.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(230, 230, 230), 0.5));
    p.drawLine(QPointF(0, height() - 1), QPointF(width(), height() - 1));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const QColor gray = gFunction ? gFunction->grayColor : QColor(127, 127, 127);
    const QColor darkGray = gFunction ? gFunction->darkGrayColor : QColor(90, 90, 90);
    auto drawText = [&](const QRectF& r, const QString& text, const QFont& font, const QColor& color, int align) {
        // Also skips a title whose width has gone negative in a view narrower than 120.
        if (r.isEmpty())
            return;
        p.setFont(font);
        p.setPen(color);
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width());
        p.drawText(r, align | Qt::TextSingleLine, shown);
    };
    const QFont font11 = FunctionAppearance::defaultFontWithSize(11);
    drawText(titleRect(), strTitle_, font11, gray, Qt::AlignLeft | Qt::AlignTop);
    // The upper case exists only in the drawing; strDetail() keeps the text as given.
    if (viewMode_ == 5)
        drawText(detailRect(), strDetail_.toUpper(), font11, darkGray, Qt::AlignLeft | Qt::AlignTop);
    else
        drawText(detailRect(), strDetail_, FunctionAppearance::defaultLightFontWithSize(11), gray,
                 Qt::AlignRight | Qt::AlignTop);
}
