/*
 * Looks up fixed tool bar rectangles for each orientation and works out the two pen width bars,
 * which grow upwards from a shared bottom edge.
 */
#include "DrawDlgLayout.h"

#include <cmath>

namespace DrawDlgLayout {

QRect frame(Control c, bool portrait) {
    // Rows follow the order of Control, so both tables change with it.
    static const QRect kPortrait[ControlCount] = {
        {0, 962, 768, 42}, {0, 962, 72, 42},  {90, 962, 50, 42},  {160, 964, 50, 42}, {220, 964, 50, 42},
        {340, 962, 50, 42}, {400, 962, 50, 42}, {460, 962, 50, 42}, {600, 962, 50, 42}, {696, 962, 72, 42}};
    static const QRect kLandscape[ControlCount] = {
        {0, 706, 1024, 42}, {0, 706, 72, 42},  {90, 706, 50, 42},  {210, 708, 50, 42}, {270, 708, 50, 42},
        {480, 706, 50, 42}, {540, 706, 50, 42}, {600, 706, 50, 42}, {830, 706, 50, 42}, {952, 706, 72, 42}};
    return portrait ? kPortrait[c] : kLandscape[c];
}

QRect penBar(float w, bool portrait) {
    const int h = int(std::lround(w + 1));
    return QRect(portrait ? 348 : 488, 29 - h, 14, h);
}

QRect highPenBar(float w, bool portrait) {
    // A thin pen keeps a visible bar: w 0.5 rounds to 0 and is raised to 1.
    const int h = std::max(1, int(std::lround(w / 2)));
    return QRect(portrait ? 409 : 549, 29 - h, 14, h);
}

} // namespace DrawDlgLayout
