/*
 * Measures the title in the given font and elides it to width.
 */
#include "toolkit/controls/ButtonTitle.h"

#include <QFontMetricsF>

namespace ButtonTitle {

QString shown(const QString& title, const QFont& font, double width)
{
    return QFontMetricsF(font).elidedText(title, Qt::ElideRight, width);
}

} // namespace ButtonTitle
