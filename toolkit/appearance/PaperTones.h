#pragma once
// The colour of each note paper (0 to 17) where a picture is drawn without
// the paper's own art: the editor's paper, the theme swatches and the tiles
// of the note list all take it from here, so they always agree.

#include <QColor>

namespace PaperTones {

// Papers 7, 9, 10, 11 and 15 are dark; a paper outside 0..17 is paper 0.
QColor tone(int paper);

} // namespace PaperTones
