/*
 * Places the image above the wrapped title and centres the two as one block, using the button's
 * current size and state.
 */
#include "toolkit/controls/UIVerticalButton.h"

#include <QFontMetricsF>

UIVerticalButton::UIVerticalButton(QWidget* parent)
    : DrawnButton(parent)
{
}

void UIVerticalButton::layoutContent(QRectF* imageRect, QRectF* titleRect) const
{
    const QRectF bounds = rect();
    QSizeF titleSize;
    if (!text().isEmpty()) {
        const QFontMetricsF fm(fittedFont(bounds.width()));
        titleSize = fm.boundingRect(QRectF(0, 0, bounds.width(), 1e6), Qt::TextWordWrap, text()).size();
        titleSize.setWidth(qMin(titleSize.width(), bounds.width()));
    }
    const QImage img = image(currentState());
    const QSizeF imgSize = img.isNull() ? QSizeF() : QSizeF(img.size()) / img.devicePixelRatio();
    // In a button 100 high, an image of 40, a padding of 6 and a title of 20 make 66, so the image
    // starts at 17 and the title at 63. The padding counts even without a title.
    const double blockH = imgSize.height() + textTopPadding_ + titleSize.height();
    const double top = (bounds.height() - blockH) / 2;
    *imageRect = QRectF(QPointF((bounds.width() - imgSize.width()) / 2, top), imgSize);
    *titleRect = QRectF(QPointF((bounds.width() - titleSize.width()) / 2, top + imgSize.height() + textTopPadding_),
                        titleSize);
}
