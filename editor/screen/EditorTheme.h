#pragma once
// The colours of the editor on each paper background (0 to 17).

#include <QColor>

namespace EditorTheme {

struct Colors {
    QColor buttonTitle;   // date and folder buttons
    QColor body;          // body text
    QColor title;         // title field text
};

Colors colorsForBackground(int bgidx);

// The title field's text and hint colours. While the note is edited the title
// sits on a white field, so it is dark there whatever the paper; otherwise it
// takes the paper's title colour (the body's where that would not read on the
// paper), the hint (an automatic title) a paler one that still reads.
struct TitleColors {
    QColor text;
    QColor hint;
};
TitleColors titleColors(int bgidx, bool onEditingField);
// Backgrounds 7, 9, 10, 11 and 15 are dark.
bool isDark(int bgidx);

} // namespace EditorTheme
