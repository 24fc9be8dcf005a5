#pragma once
// The fixed tables of pen and highlighter widths and colours, addressed by index.

#include <QColor>

struct PenInfo {
    int style = 0;
    float alpha = 0;                 // not filled; opacity comes from the style
    float red = 0, green = 0, blue = 0;   // 0..255
    float size = 1.0f;
};

namespace PenStyle {

constexpr int kSizeCount = 5;
constexpr int kColorCount = 18;

// Style above 2 counts as 0 (width 1, no colours); a colour index outside 0..17 as 0.
PenInfo getPenInfo(int style, int sizeIdx, int colorIdx);
// Width in points; any other style or a size index outside 0..4 gives 1.0.
float getPenSize(int style, int penSizeIdx);
// Opaque colour of style 1 or 2 at 0..17; anything else gives black.
QColor getPenColor(int style, int penColorIdx);

} // namespace PenStyle
