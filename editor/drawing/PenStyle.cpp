/*
 * Looks up pen and highlighter widths and colours in fixed tables, where style 1 reads the pen
 * tables and style 2 the highlighter ones. Indexes are checked before a table is read, so a bad
 * one gives a fallback value instead.
 */
#include "PenStyle.h"

namespace {

const float kPenSizes[PenStyle::kSizeCount] = {1, 2, 4, 6, 8};
const float kHighSizes[PenStyle::kSizeCount] = {4, 8, 12, 16, 20};

struct Rgb { int r, g, b; };
const Rgb kPenColors[PenStyle::kColorCount] = {
    {0, 0, 0}, {51, 51, 51}, {102, 102, 102}, {163, 163, 163}, {214, 214, 214},
    {147, 88, 30}, {0, 86, 0}, {114, 180, 61}, {153, 255, 51}, {255, 255, 0},
    {255, 124, 36}, {255, 0, 0}, {29, 49, 143}, {0, 140, 208}, {0, 204, 255},
    {185, 238, 255}, {255, 133, 185}, {195, 44, 213}};
const Rgb kHighColors[PenStyle::kColorCount] = {
    {224, 224, 224}, {125, 125, 125}, {0, 0, 0}, {255, 228, 134}, {255, 172, 153},
    {187, 112, 38}, {43, 139, 0}, {153, 255, 51}, {232, 255, 115}, {255, 255, 0},
    {255, 153, 0}, {255, 0, 0}, {0, 0, 255}, {0, 174, 240}, {0, 255, 255},
    {185, 238, 255}, {255, 0, 255}, {153, 51, 255}};

// Null means no such colour: getPenColor turns it into black, and getPenInfo leaves its red, green
// and blue at 0.
const Rgb* colorOf(int style, int idx) {
    if (idx < 0 || idx >= PenStyle::kColorCount) return nullptr;
    if (style == 1) return &kPenColors[idx];
    if (style == 2) return &kHighColors[idx];
    return nullptr;
}

} // namespace

namespace PenStyle {

float getPenSize(int style, int idx) {
    if (idx < 0 || idx >= kSizeCount) return 1.0f;
    if (style == 1) return kPenSizes[idx];
    if (style == 2) return kHighSizes[idx];
    return 1.0f;
}

QColor getPenColor(int style, int idx) {
    const Rgb* c = colorOf(style, idx);
    return c ? QColor(c->r, c->g, c->b) : QColor(Qt::black);
}

PenInfo getPenInfo(int style, int sizeIdx, int colorIdx) {
    PenInfo info;
    if (style > 2 || style < 0) style = 0;
    // A bad colour index becomes 0 here, not black: getPenInfo(2, 0, 99) gives size 4 and 224,
    // 224, 224, while getPenColor(2, 99) gives black.
    if (colorIdx < 0 || colorIdx >= kColorCount) colorIdx = 0;
    info.style = style;
    info.size = getPenSize(style, sizeIdx);
    if (const Rgb* c = colorOf(style, colorIdx)) {
        info.red = float(c->r); info.green = float(c->g); info.blue = float(c->b);
    }
    return info;
}

} // namespace PenStyle
