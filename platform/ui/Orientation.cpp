/*
 * Finds the scale that shrinks an interface into the available space, keeping its proportions and
 * never enlarging it.
 */
#include "platform/ui/Orientation.h"

#include <algorithm>

double Orientation::scaleToFit(const QSize& size, const QSize& available)
{
    if (size.isEmpty() || available.isEmpty())
        return 1.0;
    const double sx = double(available.width()) / size.width();
    const double sy = double(available.height()) / size.height();
    return std::min({1.0, sx, sy});
}
