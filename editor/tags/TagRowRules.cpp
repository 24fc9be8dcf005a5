/*
 * Works out insets and scroll targets for the tag row from plain numbers, keeping no state.
 * direction compares two offsets, and snap uses its result to decide whether the body comes to
 * rest with the row in view or hidden above it.
 */
#include "editor/tags/TagRowRules.h"

#include <algorithm>

namespace TagRowRules {

int tagHeight(int fieldHeight) { return std::max(kMinHeight, fieldHeight); }

std::optional<Insets> resetInset(bool closing, bool bodyEditing, bool hasTags, int P, int L)
{
    if (closing || bodyEditing || hasTags)
        return std::nullopt;
    return Insets{P, 2 * L};
}

int direction(double lastY, double y) { return lastY < y ? 1 : 0; }

Snap snap(bool bodyEditing, double y, bool textTaller, int P, int T, int L, int dir)
{
    Snap s;
    if (bodyEditing)
        return s;
    if (textTaller) {
        s.insets = {P + T, 2 * L};
        s.setInsetsFirst = true;
        s.kind = Snap::Kind::SetInsets;
        // With P 100 and T 38, an offset of -60 is already past the row, so just the insets are
        // set; at -120 the text scrolls to -138 for direction 0 or to -100 for direction 1.
        if (y > -P || dir == kNoDirection)
            return s;
        s.kind = Snap::Kind::ScrollTo;
        s.animated = true;
        s.y = dir == 0 ? -(P + T) : -P;
        return s;
    }
    if (dir == kNoDirection)
        return s;
    // Shorter text changes its top inset instead of scrolling. An offset under -(P + T) falls
    // through: direction 0 still sets the row's inset, direction 1 changes nothing.
    if (y >= -(P + T)) {
        s.kind = Snap::Kind::SetInsets;
        s.insets = {dir == 0 ? P + T : P, 2 * L};
        s.animated = true;
        return s;
    }
    if (dir == 0) {
        s.kind = Snap::Kind::SetInsets;
        s.insets = {P + T, 2 * L};
        s.animated = true;
    }
    return s;
}

} // namespace TagRowRules
