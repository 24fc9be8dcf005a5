#include "editor/screen/EditorTheme.h"

#include "toolkit/appearance/PaperTones.h"

#include <algorithm>
#include <cmath>

namespace EditorTheme {

namespace {
QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
const QColor kBlack40(0, 0, 0, 102);
const QColor kWhite40(255, 255, 255, 102);
} // namespace

Colors colorsForBackground(int bg)
{
    switch (bg) {
    case 1: return {kBlack40, rgb(55, 55, 55), rgb(55, 55, 55)};
    case 2: return {kBlack40, rgb(40, 40, 40), rgb(220, 220, 220)};
    case 3: return {kBlack40, rgb(60, 60, 60), rgb(50, 50, 50)};
    case 4: return {kBlack40, rgb(50, 50, 69), rgb(40, 40, 59)};
    case 5: return {kBlack40, rgb(79, 57, 52), rgb(79, 37, 52)};
    case 6: return {kBlack40, rgb(80, 66, 58), rgb(80, 66, 58)};
    case 7: return {kWhite40, rgb(230, 230, 230), rgb(240, 240, 240)};
    case 8: return {kBlack40, rgb(80, 66, 58), rgb(80, 66, 58)};
    case 9: return {kWhite40, rgb(190, 190, 190), rgb(210, 210, 210)};
    case 10: return {kWhite40, rgb(200, 200, 200), rgb(210, 210, 210)};
    case 11: return {kWhite40, rgb(230, 225, 212), rgb(230, 225, 212)};
    case 12: return {kBlack40, rgb(78, 79, 69), rgb(78, 79, 69)};
    case 13: return {kBlack40, rgb(68, 76, 80), rgb(68, 76, 80)};
    case 14: return {kBlack40, rgb(81, 77, 51), rgb(235, 231, 224)};
    case 15: return {rgb(66, 108, 141), rgb(207, 226, 240), rgb(255, 255, 255)};
    case 16: return {rgb(146, 148, 149), rgb(102, 109, 111), rgb(118, 127, 129)};
    case 17: return {rgb(172, 172, 172), rgb(115, 114, 109), rgb(115, 114, 109)};
    default: return {kBlack40, rgb(90, 76, 68), rgb(70, 56, 48)};
    }
}

namespace {

double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour at alpha a drawn over the ground.
QColor over(const QColor& c, double a, const QColor& ground)
{
    const auto mix = [a](int top, int under) { return int(std::lround(top * a + under * (1 - a))); };
    return QColor(mix(c.red(), ground.red()), mix(c.green(), ground.green()), mix(c.blue(), ground.blue()));
}

// The title is large text: 3 to 1 against the paper reads; its automatic
// (hint) form may be paler, down to 2.5 to 1.
constexpr double kTitleContrast = 3.0;
constexpr double kHintContrast = 2.5;

} // namespace

TitleColors titleColors(int bg, bool onEditingField)
{
    if (onEditingField)
        return {rgb(50, 50, 50), rgb(160, 160, 160)};
    // The paper is drawn as its flat tone, where a light title colour made for
    // a darker band nearly vanishes (the yellow paper's): such a title takes
    // the body's colour, which reads on that paper.
    const QColor paper = PaperTones::tone(bg);
    QColor text = colorsForBackground(bg).title;
    if (contrast(text, paper) < kTitleContrast)
        text = colorsForBackground(bg).body;
    // The automatic title is paler than a typed one, yet still reads.
    double alpha = 0.55;
    while (alpha < 1.0 && contrast(over(text, alpha, paper), paper) < kHintContrast)
        alpha = std::min(1.0, alpha + 0.05);
    QColor hint = text;
    hint.setAlphaF(alpha);
    return {text, hint};
}

bool isDark(int bg) { return bg == 7 || bg == 9 || bg == 10 || bg == 11 || bg == 15; }

} // namespace EditorTheme
