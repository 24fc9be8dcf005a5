/*
 * Sorts a tap into one action by rectangle tests alone, without keeping state, and works out where
 * the picture menu is anchored.
 */
#include "editor/body/TapRules.h"

namespace TapRules {

Action classify(const Tap& t)
{
    const QPointF p = t.point;
    if (t.checkbox) {
        if (p.x() < 10)
            return Action::Text;
        const QRectF hit(t.object.x() - 5, t.line.y() - 5, t.object.width() + 10, t.line.height() + 10);
        return hit.contains(p) ? Action::ToggleCheckbox : Action::Text;
    }
    const bool inSides = p.x() >= 40 && p.x() <= t.viewWidth - 40;
    if (!t.knownPicture)
        return inSides ? Action::Swallow : Action::Text;
    // Tested before the side margins: with the line's right end at 768 the corner spans 714 to
    // 768, mostly beyond the inner limit of 728.
    const QRectF corner(t.line.right() - 54, t.line.bottom() - 54, 54, 54);
    if (corner.contains(p))
        return Action::OpenMenu;
    if (!inSides || p.y() < t.line.top() + 40 || p.y() > t.line.bottom() - 30)
        return Action::Text;
    return Action::OpenPicture;
}

QRectF menuRect(const QRectF& line, double lineBottom, bool map)
{
    return QRectF(line.x() + 36, lineBottom - (map ? 172 : 128), line.width() - 18, 80);
}

} // namespace TapRules
