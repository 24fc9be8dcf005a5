#pragma once
// The picture of a note theme (paper 0..17) as the popovers show it.
#include <QImage>

namespace ThemeArt {

// "note_cell%d.png" of the theme, or a ruled paper swatch in the theme's colour.
QImage themePicture(int theme);

} // namespace ThemeArt
