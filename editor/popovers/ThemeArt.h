#pragma once
// The picture of a note theme (paper 0..17) as the popovers show it.
#include <QColor>
#include <QImage>

namespace ThemeArt {

// The tone of a note paper (0..17) where its art is missing: the editor's
// paper and the swatches picked from are drawn in this one colour.
QColor paperTone(int theme);

// "note_cell%d.png" of the theme, or a ruled swatch of the paper itself.
QImage themePicture(int theme);

} // namespace ThemeArt
