#pragma once
// Where the tag row goes above the body, and when the body shows or hides it.
// P: the info panel's height (0 without one), T: the row's height, L: the
// body's line height. Offsets y are the text view's vertical offset, negative
// while the top inset is showing.

#include <optional>

namespace TagRowRules {

inline constexpr int kMinHeight = 38;
inline constexpr int kNoDirection = 255;

// The row's height for the field's fitted height: at least 38.
int tagHeight(int fieldHeight);

struct Insets {
    int top = 0;
    int bottom = 0;
    bool operator==(const Insets&) const = default;
};

// When a note is laid out: nothing while closing or while the body is being
// edited, nothing more when the note has tags (the row stays shown); without
// tags the insets (top P, bottom 2L) leave the row above the visible area.
std::optional<Insets> resetInset(bool closing, bool bodyEditing, bool hasTags, int P, int L);

// The scroll direction: 1 towards the end when the offset grew, else 0.
int direction(double lastY, double y);

struct Snap {
    enum class Kind { None, ScrollTo, SetInsets };
    Kind kind = Kind::None;
    double y = 0;            // ScrollTo
    Insets insets;           // SetInsets (also set before a ScrollTo of tall text)
    bool setInsetsFirst = false;
    bool animated = false;
};
// What the body does when the user lets go (or deceleration begins).
Snap snap(bool bodyEditing, double y, bool textTaller, int P, int T, int L, int direction);

} // namespace TagRowRules
